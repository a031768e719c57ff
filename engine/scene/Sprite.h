// A node that draws a rectangle of a texture.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;
class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    // From a picture file through the texture cache. A missing file logs once
    // (in the cache) and gives a sprite with an empty picture.
    static Sprite* create(const std::string& fileName);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);  // nullptr for null frame
    static Sprite* createWithSpriteFrameName(const std::string& name);  // nullptr when absent
    Sprite();
    ~Sprite() override;
    bool initWithTexture(Texture* texture, const Rect& rectPixels);
    const char* className() const override { return "Sprite"; }

    // Swaps the picture; the texture rectangle stays as it was.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rectPixels);
    const Rect& getTextureRect() const { return textureRect_; }
    void setDisplayFrame(SpriteFrame* frame);
    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;

protected:
    Texture* texture_ = nullptr;
    Rect textureRect_;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace engine
