/*
 * Serves pictures and text through an offscreen SdlRenderer and the shared image functions. The
 * renderer is made for the surface size and replaced when that size changes, while file decoding
 * and PNG writing do without it.
 */
#include "engine/host/SdlPictures.h"

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {
// Uses up the caller's reference to t, so the pixels have to be read before the release.
Image readAndDrop(SdlRenderer& sdl, Texture* t) {
    if (!t) return Image{};
    Image img = sdl.readTexture(t);
    t->release();
    return img;
}
}  // namespace

SdlPictures::SdlPictures(int surfaceWidth, int surfaceHeight) { setSurfacePixels(surfaceWidth, surfaceHeight); }

SdlPictures::~SdlPictures() = default;

// When creation fails, the old renderer and its size stay, so a later call with the wanted size
// tries again. Until one succeeds, text measures as Size() and rasterises to an empty Image.
void SdlPictures::setSurfacePixels(int width, int height) {
    if (sdl_ && width == width_ && height == height_) return;
    if (auto made = SdlRenderer::createOffscreen(width, height)) {
        sdl_ = std::move(made);
        width_ = width;
        height_ = height;
    }
}

bool SdlPictures::decodeFile(const std::string& path, Image& out) {
    // The software renderer's decoder, without its log line: the GL renderer
    // says what it could not draw.
    std::vector<uint8_t> bytes;
    return FileUtils::readAsset(path, bytes) && image::decodePng(bytes.data(), bytes.size(), out) && out.width > 0 &&
           out.height > 0;
}

Size SdlPictures::measureText(const std::string& text, const TextStyle& style) {
    return sdl_ ? sdl_->measureText(text, style) : Size();
}

Image SdlPictures::rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint) {
    (void)pixelsPerPoint;  // the surface's, as the GL renderer's
    return sdl_ ? readAndDrop(*sdl_, sdl_->createTextureFromText(text, style)) : Image{};
}

bool SdlPictures::writePng(const Image& image, const std::string& path) { return image::writePng(image, path); }

}  // namespace engine
