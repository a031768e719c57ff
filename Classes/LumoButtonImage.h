// Image menu item wrapper of the Lumo kit (normal, selected and optional
// disabled picture; target and selector). Factories return autoreleased items.
#pragma once

#include "LumoNodeKit.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/scene/MenuItem.h"

class LumoButtonImage : public LumoNodeKit<engine::MenuItemImage> {
public:
    static LumoButtonImage* imageAdd(const char* normal, const char* selected);
    // Activation calls selector on target with the item as argument.
    static LumoButtonImage* imageAdd(const char* normal, const char* selected, engine::Ref* target,
                                     engine::SelectorMenu selector);
    // With a disabled picture; nullptr when the item cannot be initialised.
    static LumoButtonImage* imageAdd(const char* normal, const char* selected, const char* disabled);
    static LumoButtonImage* imageAdd(const char* normal, const char* selected, const char* disabled,
                                     engine::Ref* target, engine::SelectorMenu selector);

    void applyColor(float r, float g, float b);  // each truncated to a byte
    void applyEnabled(bool enabled);
    void changeNormalImage(const char* file);
    void changeSelectedImage(const char* file);

    bool fetchEnable() const;

protected:
    LumoButtonImage() = default;
};
