// The two PNG decoders behind image::decodePng, apart: tests set the fast
// path against libspng, and the fuzzer drives each. Both expect the size
// checked already (image::readPngSize) and log nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/render/image/Image.h"

namespace engine::image::png {

// True for the kind the fast path takes: 8-bit RGB or RGBA, not interlaced
// (alpha set for RGBA). A colour key or damage still makes decodeFast false.
bool fastKind(const uint8_t* data, size_t size, bool& alpha);
// bgra: bytes in B, G, R, A order. opaque: every alpha is 255.
bool decodeFast(const uint8_t* data, size_t size, Image& out, bool bgra, bool& opaque);
bool decodeLibspng(const uint8_t* data, size_t size, Image& out, bool bgra, bool& opaque);

}  // namespace engine::image::png
