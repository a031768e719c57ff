// Sprite frames: a rectangle of a texture, and the cache that names them.
#pragma once

#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture;

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rectPixels);
    SpriteFrame(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }

private:
    Texture* texture_;
    Rect rect_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    void addFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* find(const std::string& name) const;  // nullptr when absent
    void removeAll();

private:
    std::map<std::string, SpriteFrame*> frames_;
};

}  // namespace engine
