// libFuzzer target for the PNG reader. Besides "no crash, no sanitizer
// report": a picture decodePng accepts is within the picture bounds and of the
// size readPngSize tells; where both the fast path and libspng decode an
// input they give the same pixels; and what the writer makes of a decoded
// picture reads back the same.
#include <cstdint>
#include <cstdlib>

#include "engine/render/image/Image.h"
#include "engine/render/image/PngDecoders.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    Image picture;
    const bool decoded = image::decodePng(data, size, picture);
    int w = 0, h = 0;
    const bool sized = image::readPngSize(data, size, w, h);
    if (!decoded) {
        check(picture.width == 0 && picture.rgba.empty());
        return 0;
    }
    check(sized && w == picture.width && h == picture.height);
    check(image::sizeAllowed(w, h));
    check(picture.rgba.size() == size_t(w) * size_t(h) * 4);

    Image fast, spng;
    bool fastOpaque = false, spngOpaque = false;
    if (image::png::decodeFast(data, size, fast, false, fastOpaque) &&
        image::png::decodeLibspng(data, size, spng, false, spngOpaque)) {
        check(fast.rgba == spng.rgba);
        check(fastOpaque == spngOpaque);
    }

    if (size_t(w) * size_t(h) <= 256 * 256) {
        const std::vector<uint8_t> again = image::encodePng(picture);
        Image back;
        check(!again.empty() && image::decodePng(again.data(), again.size(), back));
        check(back.width == w && back.height == h && back.rgba == picture.rgba);
    }
    return 0;
}
