// A scene: the root of a tree the director runs, the size of the window.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

// A scene ignores the anchor point for positioning and is the window's size.
// Every scene constructed calls the construction hook (set through
// Director::setSceneConstructionHook).
class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
    const char* className() const override { return "Scene"; }
    // True for transition scenes.
    virtual bool isTransition() const { return false; }
    static void setConstructionHook(std::function<void(Scene*)> hook);
    static void runConstructionHook(Scene* scene);
};

}  // namespace engine
