// The pictures and text of every host's GL renderer (the device's, the
// headless and desktop hosts', the tests'), from the same decoder and text
// rasteriser the software renderer uses, so both start from the same pixels.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/PictureSource.h"

namespace engine {

class ImagePictures final : public PictureSource {
public:
    // By asset name (the GL renderer reads a picture again after a context
    // loss), wherever the assets live. Empty pictures count as undecodable.
    bool decodeFile(const std::string& name, Image& out) override;
    Size measureText(const std::string& text, const TextStyle& style) override;
    Image rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint) override;
    bool writePng(const Image& image, const std::string& path) override;
};

}  // namespace engine
