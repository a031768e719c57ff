// The GL tests' picture comparisons (GlesSupport.h): what they accept and what
// they must refuse, on small pictures of seeded noise, where no pixel's nearest
// match is found by chance.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/gles/GlesSupport.h"

namespace {

engine::Image noise(int w, int h, uint32_t seed) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * h * 4);
    for (auto& byte : image.rgba) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return image;
}

// The picture moved right by shift pixels (the left columns repeat the first)
// and every channel raised by delta (clamped).
engine::Image shifted(const engine::Image& from, int shift, int delta) {
    engine::Image out = from;
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sx = x - shift < 0 ? 0 : x - shift;
                const int v = from.rgba[(size_t(y) * from.width + sx) * 4 + c] + delta;
                out.rgba[(size_t(y) * from.width + x) * 4 + c] = uint8_t(v > 255 ? 255 : v);
            }
    return out;
}

}  // namespace

TEST(PictureComparison, AcceptsWhatTheRenderersMayDifferByAndNothingMore) {
    const engine::Image software = noise(64, 48, 7);
    struct Case {
        int shift, delta, radius;
        bool plainlySame, sameWithin;
    };
    const Case cases[] = {
        {0, 0, 1, true, true},    // the same picture
        {0, 1, 1, true, true},    // a mean of 1 of 255
        {0, 3, 1, false, false},  // a mean of 3: too far, however near
        {1, 0, 1, false, true},   // a texel one pixel over
        {2, 0, 1, false, false},  // two pixels over, one allowed
        {2, 0, 2, false, true},   // two allowed
        {3, 1, 3, false, true},   // three over, a little off
        {4, 0, 3, false, false},
    };
    for (const Case& c : cases) {
        const engine::Image gl = shifted(software, c.shift, c.delta);
        EXPECT_EQ(bool(gltest::samePicture(software, gl)), c.plainlySame)
            << "shift " << c.shift << ", delta " << c.delta;
        EXPECT_EQ(bool(gltest::samePictureWithinAPixel(software, gl, c.radius)), c.sameWithin)
            << "shift " << c.shift << ", delta " << c.delta << ", radius " << c.radius;
    }
}

TEST(PictureComparison, PicturesOfDifferentSizesNeverMatch) {
    const engine::Image a = noise(64, 48, 7);
    engine::Image b = a;
    b.height = 47;
    b.rgba.resize(size_t(64) * 47 * 4);
    EXPECT_FALSE(gltest::samePicture(a, b));
    EXPECT_FALSE(gltest::samePictureWithinAPixel(a, b, 3));
    EXPECT_FALSE(gltest::samePictureWithinAPixel(a, engine::Image{}, 1));
}
