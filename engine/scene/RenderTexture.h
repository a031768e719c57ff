// A node drawn into offscreen, and the capture of a tree into an image.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Texture;

class RenderTexture : public Node {
public:
    // Size in window points; the pixel size follows the surface scale.
    static RenderTexture* create(int widthPoints, int heightPoints);
    ~RenderTexture() override;
    const char* className() const override { return "RenderTexture"; }
    void begin();                          // clears to transparent
    void beginWithClear(Color4B color);
    void end();
    Texture* texture() const { return texture_; }
    Sprite* sprite() const { return sprite_; }  // shows the texture (flipped right)
    Image readPixels() const;              // rows top to bottom
    // Saves into the writable directory; true on success.
    bool saveToFile(const std::string& fileName) const;

private:
    Texture* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
};

// Draws the scene graph under root into a fresh image of the surface size,
// whatever the host's drawing switch says.
Image captureNode(Node* root);

}  // namespace engine
