// Finding the labels a screen shows, by their text.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace test {

// Direct children of parent that are labels showing text.
inline std::vector<engine::Label*> labelsWith(engine::Node* parent, const std::string& text) {
    std::vector<engine::Label*> out;
    if (!parent) return out;
    for (engine::Node* child : parent->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == text) out.push_back(label);
    return out;
}

}  // namespace test
