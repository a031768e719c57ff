// What the GL renderer tests share: a surfaceless EGL context with a pbuffer
// (Mesa's llvmpipe, no display), the GL renderer on it as the engine's
// renderer, and the comparison of two pictures.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/host/EglOffscreen.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/ImagePictures.h"

namespace gltest {

// The GL renderer of a widthPixels x heightPixels surface on a fresh context.
struct GlTarget {
    GlTarget(int w, int h) : previous(engine::rendererOrNull()) {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        egl = engine::EglOffscreen::create(w, h, error);
        if (!egl) return;
        gl = engine::GlesRenderer::create(w, h, &pictures);
        if (gl) engine::setRenderer(gl.get());
    }
    ~GlTarget() {
        engine::setRenderer(previous);
        gl.reset();
        egl.reset();
    }
    // A new context in place of the old one, which is destroyed first (as a
    // surface loss on a phone leaves it).
    bool loseContext() {
        const int w = egl->width(), h = egl->height();
        egl.reset();
        egl = engine::EglOffscreen::create(w, h, error);
        return egl != nullptr;
    }
    std::string error;
    engine::ImagePictures pictures;
    std::unique_ptr<engine::EglOffscreen> egl;
    std::unique_ptr<engine::GlesRenderer> gl;
    engine::Renderer* previous;
};

// The picture comparisons below are the tests' own arithmetic over millions of
// pixels, not code under test: the sanitizers leave them alone (under ASan they
// were most of the 2560 x 1600 tests' time). Raw pointers and plain arithmetic
// inside, so that nothing instrumented is called per pixel.
#define GLTEST_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

struct Difference {
    double meanPerChannel = 0;  // of 255
    double farOff = 0;          // share of pixels with a channel off by more than 40
    int worstX = -1, worstY = -1;
};

GLTEST_UNCHECKED inline Difference compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) {
        d.meanPerChannel = 255;
        d.farOff = 1;
        return d;
    }
    uint64_t sum = 0, far = 0;
    int worst = -1;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    const uint8_t* pa = a.rgba.data();
    const uint8_t* pb = b.rgba.data();
    for (size_t i = 0; i < pixels; ++i) {
        int most = 0;
        for (int c = 0; c < 4; ++c) {
            const int signedDiff = int(pa[i * 4 + c]) - int(pb[i * 4 + c]);
            const int diff = signedDiff < 0 ? -signedDiff : signedDiff;
            sum += uint64_t(diff);
            if (diff > most) most = diff;
        }
        if (most > 40) ++far;
        if (most > worst) {
            worst = most;
            d.worstX = int(i % size_t(a.width));
            d.worstY = int(i / size_t(a.width));
        }
    }
    d.meanPerChannel = double(sum) / double(pixels * 4);
    d.farOff = double(far) / double(pixels);
    return d;
}

// The pictures match as the two renderers must: mean difference per channel
// below 2 of 255 and at most 0.5 % of pixels off by more than 40.
inline ::testing::AssertionResult samePicture(const engine::Image& software, const engine::Image& gl) {
    const Difference d = compare(software, gl);
    if (d.meanPerChannel < 2.0 && d.farOff <= 0.005) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "mean difference " << d.meanPerChannel << " of 255, "
                                         << d.farOff * 100 << " % of pixels far off (worst at " << d.worstX << ", "
                                         << d.worstY << ")";
}

// Sums the nearest-in-colour differences (sum) and counts the pixels whose
// nearest is still off by more than 40 (off).
GLTEST_UNCHECKED inline void nearestDifferences(const engine::Image& software, const engine::Image& gl, int radius,
                                                uint64_t& sum, uint64_t& off) {
    const int w = gl.width, h = gl.height;
    const uint8_t* soft = software.rgba.data();
    const uint8_t* drawn = gl.rgba.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* a = drawn + (size_t(y) * w + x) * 4;
            // The same pixel first: where it matches exactly (most pixels)
            // nothing nearer can be found, and the search stops there.
            int bestMost = 256, bestSum = 0;
            const auto consider = [&](int sx, int sy) GLTEST_UNCHECKED {
                const uint8_t* b = soft + (size_t(sy) * w + sx) * 4;
                int most = 0, total = 0;
                for (int c = 0; c < 4; ++c) {
                    const int signedDiff = int(a[c]) - int(b[c]);
                    const int diff = signedDiff < 0 ? -signedDiff : signedDiff;
                    if (diff > most) most = diff;
                    total += diff;
                }
                if (most < bestMost || (most == bestMost && total < bestSum)) bestMost = most, bestSum = total;
            };
            consider(x, y);
            for (int dy = -radius; dy <= radius && bestMost > 0; ++dy)
                for (int dx = -radius; dx <= radius && bestMost > 0; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h) consider(sx, sy);
                }
            sum += uint64_t(bestSum);
            if (bestMost > 40) ++off;
        }
}

// As samePicture, but each pixel of the GL picture is measured against the
// nearest in colour of the software picture's pixels within one pixel of
// it. For states the software renderer draws through SDL's triangles, which
// take a texel one to the left or one up for about half the pixels even at
// one texel a pixel (GL takes the exact one): on a detailed scene that noise
// alone is a mean difference near 2 and 1 to 2 % of pixels far off.
// Where the scene is enlarged (the near edge of a flip), one texel is more
// than one pixel: radius says how many pixels a texel may stray by.
inline ::testing::AssertionResult samePictureWithinAPixel(const engine::Image& software, const engine::Image& gl,
                                                          int radius = 1) {
    const Difference plain = compare(software, gl);
    if (plain.farOff >= 1) return ::testing::AssertionFailure() << "pictures of different sizes";
    const int w = gl.width, h = gl.height;
    uint64_t sum = 0, off = 0;
    nearestDifferences(software, gl, radius, sum, off);
    const double pixels = double(w) * double(h);
    const double mean = double(sum) / (pixels * 4), share = double(off) / pixels;
    if (mean < 2.0 && share <= 0.005) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "within " << radius << " pixels: mean difference " << mean << " of 255, " << share * 100
                                         << " % of pixels far off (plainly " << plain.meanPerChannel << " and "
                                         << plain.farOff * 100 << " %)";
}

// Every GL error left behind, drained.
inline int pendingGlErrors() {
    int n = 0;
    while (glGetError() != GL_NO_ERROR && n < 100) ++n;
    return n;
}

}  // namespace gltest
