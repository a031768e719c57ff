// What the GL renderer draws from, apart from itself: pictures decoded and
// text laid out. ImagePictures (ImagePictures.h) is the one every host uses.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/image/Image.h"

namespace engine {

// Where a renderer's pictures and text come from: files decoded to RGBA,
// text laid out and rasterised white on transparent.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // False when the file is missing or cannot be decoded (no log: callers do).
    virtual bool decodeFile(const std::string& path, Image& out) = 0;
    // Size in points a text takes (the label's box when it has one).
    virtual Size measureText(const std::string& text, const TextStyle& style) = 0;
    // The text at pixelsPerPoint, as large as measureText's box in pixels.
    virtual Image rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint) = 0;
    // PNG with alpha, written atomically; false (and one log line) on failure.
    virtual bool writePng(const Image& image, const std::string& path) = 0;
};

}  // namespace engine
