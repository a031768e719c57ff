// Pictures and text as pixels, for every renderer (software, GLES): PNG
// reading and writing, and label text rasterised with FreeType. Nothing here
// knows SDL or GL; the renderers upload what it returns.
//
// Reading: PNGs of the kind our asset generator writes (8-bit RGB or RGBA,
// not interlaced, no colour key) take a fast path (libdeflate, unfiltered
// straight into RGBA); every other PNG, and any the fast path finds damaged,
// goes to libspng. Both are refused before anything is allocated when the
// header claims more than kMaxTextureSide on a side or kMaxTexturePixels in
// all, so a hostile header cannot make a decoder allocate gigabytes.
//
// Text: sizes are in points; rasterizeText draws at pixelsPerPoint pixels a
// point (the renderer's, from GLView), white with the coverage in alpha, in an
// image of measureText's size times pixelsPerPoint (rounded), laid out in the
// style's box (width wraps lines at spaces, alignment 0 left / 1 centre /
// 2 right), kerned by the font's kerning table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

// Decoded RGBA8 pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
};

struct TextStyle {
    std::string fontPath;    // font asset name or absolute path; empty = default font
    float size = 12;         // points
    Size dimensions;         // 0 x 0 = one line, as wide as the text
    int alignment = 1;       // 0 left, 1 centre, 2 right
};

// Pictures larger than this on either side are taken as corrupt headers.
inline constexpr int kMaxTextureSide = 16384;
// Nor more pixels than this in all: 4096 x 4096, 64 MB decoded. That is the
// largest texture an OpenGL ES 2.0 phone commonly takes and sixteen times the
// largest picture the game ships (1024 x 1024); a 16384 x 16384 picture would
// cost 1 GB decoded and as much again while decoding.
inline constexpr int64_t kMaxTexturePixels = int64_t(4096) * 4096;

namespace image {

// True when a picture of w x h pixels is within the engine's bounds.
bool sizeAllowed(int64_t width, int64_t height);

// Decodes a PNG into RGBA8. False (out emptied) on damage, an unsupported
// kind or a size beyond the bounds; logs nothing (the caller names the file).
bool decodePng(const uint8_t* data, size_t size, Image& out);
// decodePng for renderers: bytes in B, G, R, A order when bgra (the software
// renderer's own), and opaque set when every alpha is 255.
bool decodePixels(const uint8_t* data, size_t size, Image& out, bool bgra, bool& opaque);
// The pixel size from the PNG header, without decoding. False when the data is
// no PNG or the size is beyond the bounds.
bool readPngSize(const uint8_t* data, size_t size, int& w, int& h);
// 8-bit RGBA PNG at a fast compression level; empty for an empty or
// inconsistent picture.
std::vector<uint8_t> encodePng(const Image& image);
// Writes encodePng's bytes atomically (a reader sees the old file or the new
// one, never half); false and one log line on failure.
bool writePng(const Image& image, const std::string& path);

// Asset name of the default font, a font of the package (DejaVu Sans): the
// font of labels that name none and the fallback of fonts that cannot be read.
const std::string& defaultFontPath();
// Size a text takes in points (the box's size when the style has one).
Size measureText(const std::string& text, const TextStyle& style);
// The text's pixels (see above); an empty image when there is no font or the
// text is empty.
Image rasterizeText(const std::string& text, const TextStyle& style, float pixelsPerPoint);

}  // namespace image

// A PNG file's pixels (decodePng); false when it cannot be read or decoded.
bool readImageFile(const std::string& path, Image& out);

}  // namespace engine
