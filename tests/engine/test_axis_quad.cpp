// Which quads are rectangles of target pixels, the one test both renderers
// draw by: a table of quads (plain, mirrored, turned, skewed, degenerate, on
// sub-pixel edges, of a part of the picture, drawn by odd triangles) and what
// each is, then the texels a rectangle shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/AxisQuad.h"

using namespace engine;

namespace {

// Two pixels a point, no bars, a target 640 pixels high: window point
// (x, y) is pixel (2x, 640 - 2y).
constexpr PixelMapping kTwoAPoint{2, 2, 0, 0, 640};
// A letterboxed surface: other scales across and down, bars of 40 and 30.
constexpr PixelMapping kLetterboxed{1.5f, 1.25f, 40, 30, 800};

struct Quad {
    Vertex v[4];
    int idx[6] = {0, 1, 2, 0, 2, 3};
};

// Window rect (x, y, w, h) showing (u0, v0)-(u1, v1), (u0, v0) at its top
// left; corners from the bottom left counter-clockwise.
Quad quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    Quad q;
    q.v[0] = Vertex{x, y, u0, v1, Color4B{}};
    q.v[1] = Vertex{x + w, y, u1, v1, Color4B{}};
    q.v[2] = Vertex{x + w, y + h, u1, v0, Color4B{}};
    q.v[3] = Vertex{x, y + h, u0, v0, Color4B{}};
    return q;
}

// The 100 x 50 point quad at (10, 20): pixels (20, 500)-(220, 600).
Quad plain() { return quad(10, 20, 100, 50); }

Quad with(Quad q, std::initializer_list<int> idx) {
    int i = 0;
    for (int k : idx) q.idx[i++] = k;
    return q;
}

Quad turnedAbout(Quad q, float degrees) {
    const float a = degrees * 3.14159265f / 180, cx = 60, cy = 45;
    for (Vertex& v : q.v) {
        const float dx = v.x - cx, dy = v.y - cy;
        v.x = cx + dx * std::cos(a) - dy * std::sin(a);
        v.y = cy + dx * std::sin(a) + dy * std::cos(a);
    }
    return q;
}

// The picture a quarter turn round on the same rectangle: each corner takes
// the texture coordinates of the next.
Quad pictureQuarterTurned() {
    Quad q = plain();
    const Vertex first = q.v[0];
    for (int i = 0; i < 3; ++i) q.v[i].u = q.v[i + 1].u, q.v[i].v = q.v[i + 1].v;
    q.v[3].u = first.u, q.v[3].v = first.v;
    return q;
}

Quad moved(Quad q, int corner, float dx, float dy) {
    q.v[corner].x += dx;
    q.v[corner].y += dy;
    return q;
}

struct Expected {
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

struct Case {
    std::string name;
    Quad quad;
    PixelMapping m;
    bool onRectangle;             // cornersOnRectangle
    bool isAxisQuad;              // axisQuadOf gives one
    Expected q;                   // when it does
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<Case> cases() {
    const Expected full{20, 500, 220, 600, 0, 0, 1, 1};
    const Expected none{};
    return {
        {"plain", plain(), kTwoAPoint, true, true, full},
        {"letterboxed", plain(), kLetterboxed, true, true, {55, 682.5f, 205, 745, 0, 0, 1, 1}},
        {"mirrored in x", quad(10, 20, 100, 50, 1, 0, 0, 1), kTwoAPoint, true, true, {20, 500, 220, 600, 1, 0, 0, 1}},
        {"mirrored in y", quad(10, 20, 100, 50, 0, 1, 1, 0), kTwoAPoint, true, true, {20, 500, 220, 600, 0, 1, 1, 0}},
        {"half turned (mirrored in both)", quad(10, 20, 100, 50, 1, 1, 0, 0), kTwoAPoint, true, true,
         {20, 500, 220, 600, 1, 1, 0, 0}},
        {"a part of the picture", quad(10, 20, 100, 50, 0.25f, 0.125f, 0.5f, 0.375f), kTwoAPoint, true, true,
         {20, 500, 220, 600, 0.25f, 0.125f, 0.5f, 0.375f}},
        {"the picture a quarter turned", pictureQuarterTurned(), kTwoAPoint, true, false, none},
        {"the quad a quarter turned", turnedAbout(plain(), 90), kTwoAPoint, true, false, none},
        {"turned by 30 degrees", turnedAbout(plain(), 30), kTwoAPoint, false, false, none},
        {"skewed", moved(moved(plain(), 2, 5, 0), 3, 5, 0), kTwoAPoint, false, false, none},
        {"one corner pulled out", moved(plain(), 2, 3, 2), kTwoAPoint, false, false, none},
        {"no width", quad(10, 20, 0, 50), kTwoAPoint, true, false, none},
        {"no height", quad(10, 20, 100, 0), kTwoAPoint, true, false, none},
        {"narrower than the tolerance", quad(10, 20, 0.004f, 50), kTwoAPoint, true, false, none},
        {"two corners twice (a diagonal line, the picture along it)", [] {
             Quad q = plain();
             q.v[1] = q.v[0];
             q.v[3] = q.v[2];
             return q;
         }(), kTwoAPoint, true, false, none},
        {"edges between pixels", quad(10.15f, 20.3f, 100.1f, 50.2f), kTwoAPoint, true, true,
         {20.3f, 499, 220.5f, 599.4f, 0, 0, 1, 1}},
        {"a corner a 200th of a pixel off", moved(plain(), 2, 0.0025f, -0.0025f), kTwoAPoint, true, true,
         {20, 500, 220.005f, 600, 0, 0, 1, 1}},
        {"a corner a 50th of a pixel off", moved(plain(), 2, 0.01f, 0), kTwoAPoint, false, false, none},
        {"one corner's texture a little off", [] {
             Quad q = plain();
             q.v[2].u -= 0.001f;
             return q;
         }(), kTwoAPoint, true, false, none},
        {"the other diagonal", with(plain(), {0, 1, 3, 1, 2, 3}), kTwoAPoint, true, true, full},
        {"triangles in other orders", with(plain(), {2, 0, 1, 3, 2, 0}), kTwoAPoint, true, true, full},
        {"one triangle twice", with(plain(), {0, 1, 2, 0, 1, 2}), kTwoAPoint, true, false, none},
        {"triangles over one half (adjacent corners left out)", with(plain(), {0, 1, 2, 1, 2, 3}), kTwoAPoint, true,
         false, none},
        {"a corner twice in a triangle", with(plain(), {0, 0, 2, 0, 2, 3}), kTwoAPoint, true, false, none},
        {"an index past the quad", with(plain(), {0, 1, 4, 0, 2, 3}), kTwoAPoint, true, false, none},
        {"a negative index", with(plain(), {0, 1, 2, 0, 2, -1}), kTwoAPoint, true, false, none},
        {"a position not a number", moved(plain(), 1, kNaN, 0), kTwoAPoint, false, false, none},
        {"a position infinite", moved(plain(), 2, kInf, 0), kTwoAPoint, false, false, none},
        {"a texture coordinate not a number", [] {
             Quad q = plain();
             q.v[1].u = kNaN;
             return q;
         }(), kTwoAPoint, true, false, none},
    };
}

}  // namespace

TEST(AxisQuad, TellsRectanglesOfPixelsFromOtherQuads) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cornersOnRectangle(c.quad.v, c.m), c.onRectangle);
        const std::optional<AxisQuad> q = axisQuadOf(c.quad.v, c.quad.idx, c.m);
        ASSERT_EQ(q.has_value(), c.isAxisQuad);
        if (!q) continue;
        EXPECT_FLOAT_EQ(q->x0, c.q.x0);
        EXPECT_FLOAT_EQ(q->y0, c.q.y0);
        EXPECT_FLOAT_EQ(q->x1, c.q.x1);
        EXPECT_FLOAT_EQ(q->y1, c.q.y1);
        EXPECT_FLOAT_EQ(q->u0, c.q.u0);
        EXPECT_FLOAT_EQ(q->v0, c.q.v0);
        EXPECT_FLOAT_EQ(q->u1, c.q.u1);
        EXPECT_FLOAT_EQ(q->v1, c.q.v1);
        EXPECT_EQ(q->mirroredX(), c.q.u0 > c.q.u1);
        EXPECT_EQ(q->mirroredY(), c.q.v0 > c.q.v1);
    }
}

// Each vertex knows its corner, whatever order the vertices come in: the GL
// renderer puts each on its side's whole pixel.
TEST(AxisQuad, EachVertexKnowsItsCorner) {
    const uint8_t bottomLeft = AxisQuad::kBottom, bottomRight = AxisQuad::kBottom | AxisQuad::kRight,
                  topRight = AxisQuad::kRight, topLeft = 0;
    const std::optional<AxisQuad> q = axisQuadOf(plain().v, plain().idx, kTwoAPoint);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->corner[0], bottomLeft);
    EXPECT_EQ(q->corner[1], bottomRight);
    EXPECT_EQ(q->corner[2], topRight);
    EXPECT_EQ(q->corner[3], topLeft);

    Quad swapped = plain();
    std::swap(swapped.v[0], swapped.v[2]);
    const std::optional<AxisQuad> s = axisQuadOf(swapped.v, swapped.idx, kTwoAPoint);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->corner[0], topRight);
    EXPECT_EQ(s->corner[2], bottomLeft);
    EXPECT_FLOAT_EQ(s->u0, 0);  // still the top left's
    EXPECT_FLOAT_EQ(s->v0, 0);
}

// The texels of a picture a rectangle shows, ascending whatever the
// mirroring, not rounded and not cut to the picture.
TEST(AxisQuad, GivesTheTexelsOfThePictureItShows) {
    struct Row {
        const char* name;
        float u0, v0, u1, v1;
        int w, h;
        AxisQuad::Texels texels;
    };
    const Row rows[] = {
        {"whole", 0, 0, 1, 1, 256, 128, {0, 0, 256, 128}},
        {"a frame of an atlas", 0.25f, 0.125f, 0.5f, 0.375f, 256, 128, {64, 16, 128, 48}},
        {"the frame mirrored in both", 0.5f, 0.375f, 0.25f, 0.125f, 256, 128, {64, 16, 128, 48}},
        {"between texels", 0.1f, 0, 0.3f, 1, 25, 10, {2.5f, 0, 7.5f, 10}},
        {"past the picture", -0.5f, 0, 1.5f, 1, 10, 10, {-5, 0, 15, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Quad qd = quad(10, 20, 100, 50, r.u0, r.v0, r.u1, r.v1);
        const std::optional<AxisQuad> q = axisQuadOf(qd.v, qd.idx, kTwoAPoint);
        ASSERT_TRUE(q);
        const AxisQuad::Texels t = q->texelsIn(r.w, r.h);
        EXPECT_FLOAT_EQ(t.x0, r.texels.x0);
        EXPECT_FLOAT_EQ(t.y0, r.texels.y0);
        EXPECT_FLOAT_EQ(t.x1, r.texels.x1);
        EXPECT_FLOAT_EQ(t.y1, r.texels.y1);
    }
}

// A rectangle whose texture coordinates do not run across it in both axes
// (a fill has them all 0) is no copy of a picture.
TEST(AxisQuad, SpansItsPictureOnlyWithCoordinatesAcrossBothAxes) {
    struct Row {
        const char* name;
        float u0, v0, u1, v1;
        bool spans;
    };
    const Row rows[] = {
        {"a picture", 0, 0, 1, 1, true},
        {"one texel column", 0.5f, 0, 0.5f, 1, false},
        {"one texel row", 0, 0.5f, 1, 0.5f, false},
        {"a fill", 0, 0, 0, 0, false},
        {"a sliver of a picture, still across", 0.5f, 0.5f, 0.5001f, 0.5001f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Quad qd = quad(10, 20, 100, 50, r.u0, r.v0, r.u1, r.v1);
        const std::optional<AxisQuad> q = axisQuadOf(qd.v, qd.idx, kTwoAPoint);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->spansTexture(), r.spans);
    }
}

TEST(AxisQuad, SameColorMeansEveryChannelOfEveryVertex) {
    Quad q = plain();
    EXPECT_TRUE(sameColor(q.v, 4));
    for (int channel = 0; channel < 4; ++channel) {
        Quad other = q;
        uint8_t* c[4] = {&other.v[3].color.r, &other.v[3].color.g, &other.v[3].color.b, &other.v[3].color.a};
        *c[channel] = 254;
        EXPECT_FALSE(sameColor(other.v, 4)) << "channel " << channel;
        EXPECT_TRUE(sameColor(other.v, 3)) << "the first three alone, channel " << channel;
    }
}
