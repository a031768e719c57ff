// Pictures made in code and a picture comparison, shared by the benchmarks and
// the renderer tests. Only the engine's Image type is needed here, so a test
// can include this without Google Benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/render/image/Image.h"

namespace bench {

// A w x h RGBA picture; paint(x, y, p) fills the four bytes p of pixel (x, y),
// rows top to bottom.
template <class Paint>
engine::Image paintImage(int w, int h, Paint paint) {
    engine::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paint(x, y, img.rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4);
    return img;
}

// Where a painted stand-in is transparent.
enum class Coverage {
    Opaque,
    Blobs,   // soft-edged blobs over a transparent ground (object pictures)
    Border,  // an opaque border around a transparent middle (a frame)
};

// A deterministic stand-in for a painted picture when the game's assets are
// not built: smooth colours that depend on seed, alpha after coverage.
inline engine::Image paintedPicture(int w, int h, Coverage coverage, int seed) {
    return paintImage(w, h, [&](int x, int y, uint8_t* p) {
        float fx = float(x) / float(w), fy = float(y) / float(h);
        p[0] = uint8_t(120 + 100 * std::sin(6 * fx + float(seed)));
        p[1] = uint8_t(120 + 100 * std::cos(5 * fy + float(seed) * 2));
        p[2] = uint8_t(120 + 100 * std::sin(4 * (fx + fy) + float(seed) * 3));
        switch (coverage) {
            case Coverage::Opaque:
                p[3] = 255;
                break;
            case Coverage::Blobs: {
                float blob = std::sin(9 * fx + float(seed)) * std::cos(7 * fy);
                p[3] = blob > 0.3f ? 255 : blob > 0.1f ? uint8_t((blob - 0.1f) * 1275) : 0;
                break;
            }
            case Coverage::Border:
                p[3] = std::fmin(std::fmin(fx, fy), std::fmin(1 - fx, 1 - fy)) < 0.08f ? 255 : 0;
                break;
        }
    });
}

// Mean absolute difference per channel (0..255) of two pictures of one size;
// a huge value when the sizes differ or a picture is empty.
inline double meanAbsDiff(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

}  // namespace bench
