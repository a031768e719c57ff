/*
 * Answers the GL renderer's picture and text requests by forwarding them to the image functions,
 * keeping no state between calls; only decodeFile adds a step, fetching the asset's bytes first.
 */
#include "engine/render/image/ImagePictures.h"

#include <cstdint>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Geometry.h"
#include "engine/render/image/Image.h"

namespace engine {

bool ImagePictures::decodeFile(const std::string& name, Image& out) {
    // No log line of its own: the GL renderer says what it could not draw.
    std::vector<uint8_t> bytes;
    // Decoding runs only after a successful read, so a failed read leaves out as the caller passed
    // it, while a failed decode empties it.
    return FileUtils::readAsset(name, bytes) && image::decodePng(bytes.data(), bytes.size(), out) && out.width > 0 &&
           out.height > 0;
}

Size ImagePictures::measureText(const std::string& text, const TextStyle& style) {
    return image::measureText(text, style);
}

Image ImagePictures::rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint) {
    return image::rasterizeText(text, style, pixelsPerPoint);
}

bool ImagePictures::writePng(const Image& image, const std::string& path) { return image::writePng(image, path); }

}  // namespace engine
