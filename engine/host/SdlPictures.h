// Pictures and text for the GL renderer taken from the SDL software path, so
// that both renderers of a host start from the same pixels: files decoded as
// the software renderer decodes them, text laid out and rasterised by it, PNG
// written by its writer.
#pragma once

#include <memory>

#include "engine/render/gles/GlesRenderer.h"

namespace engine {

class SdlRenderer;

class SdlPictures : public PictureSource {
public:
    // Text is rasterised at the pixels-per-point of a surface of this size.
    SdlPictures(int surfaceWidth, int surfaceHeight);
    ~SdlPictures() override;
    // The surface changed size: later text follows its scale.
    void setSurfacePixels(int width, int height);

    bool decodeFile(const std::string& path, Image& out) override;
    Size measureText(const std::string& text, const TextStyle& style) override;
    Image rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint) override;
    bool writePng(const Image& image, const std::string& path) override;

private:
    std::unique_ptr<SdlRenderer> sdl_;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
