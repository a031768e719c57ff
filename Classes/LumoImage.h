// Sprite wrapper of the Lumo kit: one call creates, places and attaches a
// sprite; the apply/fetch accessors shared by the kit's nodes are LumoNodeKit's.
//
// Factories build real LumoImage objects (a sprite subclass without data of its
// own), autoreleased: the caller holds no reference, the parent does once the
// sprite is attached.
#pragma once

#include "LumoNodeKit.h"
#include "engine/scene/Sprite.h"

class LumoImage : public LumoNodeKit<engine::Sprite> {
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

    void applyFlipX(bool flip);
    void applyFlipY(bool flip);
    void applyColor(int r, int g, int b);  // each kept as a byte
    // New picture through the texture cache; the texture rectangle is kept.
    void imageChange(const char* file);

protected:
    LumoImage() = default;
};
