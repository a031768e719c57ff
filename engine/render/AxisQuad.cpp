// Axis-aligned quads in target pixels.
#include "engine/render/AxisQuad.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPixelTolerance = 0.01f;
constexpr float kTextureTolerance = 1e-5f;

// A NaN is near nothing.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

struct Corners {
    float px[4], py[4];
    float minX, maxX, minY, maxY;
};

Corners cornersOf(const Vertex* v, const PixelMapping& m) {
    Corners c;
    for (int i = 0; i < 4; ++i) {
        c.px[i] = m.pixelX(v[i].x);
        c.py[i] = m.pixelY(v[i].y);
    }
    c.minX = std::min({c.px[0], c.px[1], c.px[2], c.px[3]}), c.maxX = std::max({c.px[0], c.px[1], c.px[2], c.px[3]});
    c.minY = std::min({c.py[0], c.py[1], c.py[2], c.py[3]}), c.maxY = std::max({c.py[0], c.py[1], c.py[2], c.py[3]});
    return c;
}

// Vertex i's corner of the bounding box (AxisQuad's bits), or -1 when it is
// on no corner.
int cornerOf(const Corners& c, int i) {
    const bool atMinX = near(c.px[i], c.minX, kPixelTolerance), atMaxX = near(c.px[i], c.maxX, kPixelTolerance);
    const bool atMinY = near(c.py[i], c.minY, kPixelTolerance), atMaxY = near(c.py[i], c.maxY, kPixelTolerance);
    if (!(atMinX || atMaxX) || !(atMinY || atMaxY)) return -1;
    return (atMinX ? 0 : AxisQuad::kRight) | (atMinY ? 0 : AxisQuad::kBottom);
}

// The vertex triangle t of idx leaves out, or -1 when its indices are not
// three distinct vertices of the quad.
int leftOut(const int* idx, int t) {
    bool used[4] = {false, false, false, false};
    for (int k = 0; k < 3; ++k) {
        const int i = idx[t * 3 + k];
        if (i < 0 || i > 3 || used[i]) return -1;
        used[i] = true;
    }
    for (int i = 0; i < 4; ++i)
        if (!used[i]) return i;
    return -1;
}

}  // namespace

bool AxisQuad::spansTexture() const {
    return !near(u0, u1, kTextureTolerance) && !near(v0, v1, kTextureTolerance);
}

AxisQuad::Texels AxisQuad::texelsIn(int w, int h) const {
    return Texels{std::min(u0, u1) * float(w), std::min(v0, v1) * float(h), std::max(u0, u1) * float(w),
                  std::max(v0, v1) * float(h)};
}

std::optional<AxisQuad> axisQuadOf(const Vertex* v, const int* idx, const PixelMapping& m) {
    const Corners c = cornersOf(v, m);
    if (!(c.maxX - c.minX >= kPixelTolerance && c.maxY - c.minY >= kPixelTolerance)) return std::nullopt;  // NaN too
    AxisQuad q{c.minX, c.minY, c.maxX, c.maxY, 0, 0, 0, 0, {0, 0, 0, 0}};
    // Each side's two vertices share its texture coordinate: the picture
    // runs along the rectangle, not across it.
    bool seen[4] = {false, false, false, false};
    bool hasU[2] = {false, false}, hasV[2] = {false, false};
    for (int i = 0; i < 4; ++i) {
        const int k = cornerOf(c, i);
        if (k < 0 || seen[k]) return std::nullopt;
        seen[k] = true;
        q.corner[i] = uint8_t(k);
        const int sx = k & AxisQuad::kRight ? 1 : 0, sy = k & AxisQuad::kBottom ? 1 : 0;
        float& u = sx ? q.u1 : q.u0;
        if (hasU[sx] && !near(u, v[i].u, kTextureTolerance)) return std::nullopt;
        u = v[i].u;
        hasU[sx] = true;
        float& tv = sy ? q.v1 : q.v0;
        if (hasV[sy] && !near(tv, v[i].v, kTextureTolerance)) return std::nullopt;
        tv = v[i].v;
        hasV[sy] = true;
    }
    // The two triangles each leave out one corner; those must be opposite,
    // or the triangles overlap and leave half the rectangle bare.
    const int a = leftOut(idx, 0), b = leftOut(idx, 1);
    if (a < 0 || b < 0 || (q.corner[a] ^ q.corner[b]) != (AxisQuad::kRight | AxisQuad::kBottom)) return std::nullopt;
    return q;
}

bool cornersOnRectangle(const Vertex* v, const PixelMapping& m) {
    const Corners c = cornersOf(v, m);
    for (int i = 0; i < 4; ++i)
        if (cornerOf(c, i) < 0) return false;
    return true;
}

bool sameColor(const Vertex* v, int n) {
    for (int i = 1; i < n; ++i)
        if (v[i].color.r != v[0].color.r || v[i].color.g != v[0].color.g || v[i].color.b != v[0].color.b ||
            v[i].color.a != v[0].color.a)
            return false;
    return true;
}

}  // namespace engine
