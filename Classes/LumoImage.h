// Sprite wrapper of the Lumo kit: one call creates, places and attaches a
// sprite; accessors follow the kit's apply/fetch naming.
//
// Factories build real LumoImage objects (a sprite subclass without data of its
// own), autoreleased: the caller holds no reference, the parent does once the
// sprite is attached.
#pragma once

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"

class LumoImage : public engine::Sprite {
public:
    // Sprite from the picture file at (x, y) in the parent's space, added with
    // z-order 0 and no tag.
    static LumoImage* imageAdd(engine::Node* parent, const char* file, float x, float y);
    static LumoImage* imageAdd(engine::Node* parent, const char* file);  // at (0, 0)
    static LumoImage* imageAdd(const char* file);                        // not attached
    // nullptr for a null frame.
    static LumoImage* imageAddWithSpriteFrame(engine::SpriteFrame* frame);
    // nullptr (after an assertion) when the name is not in the sprite-frame cache.
    static LumoImage* imageAddWithSpriteFrameName(const char* name);

    void applyPosition(float x, float y);
    void applyPositionX(float x);
    void applyPositionY(float y);
    void applyRotation(float degrees);
    void applyScale(float s);
    void applyScaleX(float s);
    void applyScaleY(float s);
    void applyHidden(bool hidden);
    // Opacity from 0..255: truncated toward zero, low eight bits kept.
    void applyAlpha(float alpha);
    void applyTag(int tag);
    void applyFlipX(bool flip);
    void applyFlipY(bool flip);
    void applyAnchorPoint(float x, float y);
    void applyColor(int r, int g, int b);  // each kept as a byte
    // Sets the engine's ignore-anchor-point-for-position flag to flag;
    // fetchIgnoreAnchorePoint reads the same flag back (the same sense in the
    // three classes that have the pair).
    void applyIgnoreAnchorePoint(bool flag);
    void applyReorder(engine::Node* child, int z);
    void applyAction(engine::Action* action);
    void addObject(engine::Node* child);
    // New picture through the texture cache; the texture rectangle is kept.
    void imageChange(const char* file);

    engine::Point fetchPosition() const;
    float fetchPositionX() const;
    float fetchPositionY() const;
    float fetchScale() const;
    float fetchScaleX() const;
    float fetchScaleY() const;
    float fetchRotation() const;
    float fetchAlpha() const;
    int fetchTag() const;
    bool fetchHidden() const;
    int fetchRunAction() const;
    float fetchWidth() const;   // content size, unscaled
    float fetchHeight() const;
    bool fetchIgnoreAnchorePoint() const;

protected:
    LumoImage() = default;
};
