// Image menu item wrapper of the Lumo kit (normal, selected and optional
// disabled picture; target and selector). Factories return autoreleased items.
#pragma once

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"

class LumoButtonImage : public engine::MenuItemImage {
public:
    static LumoButtonImage* imageAdd(const char* normal, const char* selected);
    // Activation calls selector on target with the item as argument.
    static LumoButtonImage* imageAdd(const char* normal, const char* selected, engine::Ref* target,
                                     engine::SelectorMenu selector);
    // With a disabled picture; nullptr when the item cannot be initialised.
    static LumoButtonImage* imageAdd(const char* normal, const char* selected, const char* disabled);
    static LumoButtonImage* imageAdd(const char* normal, const char* selected, const char* disabled,
                                     engine::Ref* target, engine::SelectorMenu selector);

    void applyPosition(float x, float y);
    void applyPosition(engine::Node* node);  // takes the other node's position
    void applyPositionX(float x);
    void applyPositionY(float y);
    void applyScale(float s);
    void applyScaleX(float s);
    void applyScaleY(float s);
    void applyHidden(bool hidden);
    void applyAlpha(float alpha);  // truncated toward zero, low eight bits kept
    void applyTag(int tag);
    void applyAnchorPoint(float x, float y);
    void applyColor(float r, float g, float b);  // each truncated to a byte
    void applyIgnoreAnchorePoint(bool flag);     // see LumoImage
    void applyReorder(engine::Node* child, int z);
    void applyAction(engine::Action* action);
    void applyEnabled(bool enabled);
    void addObject(engine::Node* child);
    void changeNormalImage(const char* file);
    void changeSelectedImage(const char* file);

    engine::Point fetchPosition() const;
    float fetchPositionX() const;
    float fetchPositionY() const;
    float fetchScale() const;
    float fetchScaleX() const;
    float fetchScaleY() const;
    float fetchAlpha() const;
    int fetchTag() const;
    bool fetchHidden() const;
    bool fetchEnable() const;
    int fetchRunAction() const;
    float fetchWidth() const;
    float fetchHeight() const;
    bool fetchIgnoreAnchorePoint() const;

protected:
    LumoButtonImage() = default;
};
