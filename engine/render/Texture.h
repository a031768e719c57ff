// A picture a renderer made: its size, its backend handle, what its pixels
// come from.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/image/Image.h"

namespace engine {

class Renderer;

// A texture goes back to the renderer that made it when it is released,
// whichever renderer is current then; a renderer that goes first frees what
// it holds for its textures still alive and leaves them empty (no handle, no
// renderer), safe to keep, draw (nothing shows) and release.
class Texture : public Ref {
public:
    Texture(int width, int height) : width_(width), height_(height) {}
    ~Texture() override;
    int width() const { return width_; }   // pixels
    int height() const { return height_; }
    Size contentSize() const { return Size(float(width_), float(height_)); }
    // Bytes of decoded pixels this texture holds (0 while not decoded).
    size_t byteSize() const { return size_t(width_) * size_t(height_) * 4; }
    // Owned by the backend; released through its renderer's destroyTextureHandle.
    void* handle = nullptr;
    // The renderer that made it; nullptr for a texture made by hand or one
    // whose renderer is gone.
    Renderer* madeBy() const { return renderer_; }
    std::string key;           // cache key (file name) when cached
    // What the pixels come from, so a renderer can make them again (after a
    // GL context loss): the picture's asset name, or the text and its style.
    // Render targets and textures from an Image have none (their owners redraw).
    std::string sourceFile;
    std::string sourceText;
    TextStyle sourceStyle;
    bool isPlaceholder = false;  // made for a missing file

private:
    friend class Renderer;
    int width_, height_;
    Renderer* renderer_ = nullptr;
};

}  // namespace engine
