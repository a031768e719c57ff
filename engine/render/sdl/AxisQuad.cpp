// Axis-aligned quads in target pixels.
#include "engine/render/sdl/AxisQuad.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {
constexpr float kEps = 0.01f;  // pixels
}

// Takes the bounding box of the four points, requires each point to lie on one of its corners, and
// collects one u per vertical edge and one v per horizontal edge. The texture fields of q are
// written along the way, so q may be partly changed when the result is false.
bool asAxisQuad(const float* px, const float* py, const Vertex* v, const int* idx, AxisQuad& q) {
    float minX = std::min({px[0], px[1], px[2], px[3]}), maxX = std::max({px[0], px[1], px[2], px[3]});
    float minY = std::min({py[0], py[1], py[2], py[3]}), maxY = std::max({py[0], py[1], py[2], py[3]});
    // A box thinner than kEps would have points matching both of its edges, and the corner choice
    // below would mean nothing.
    if (maxX - minX < kEps || maxY - minY < kEps) return false;
    bool hasU0 = false, hasU1 = false, hasV0 = false, hasV1 = false;
    bool corner[2][2] = {{false, false}, {false, false}};
    for (int i = 0; i < 4; ++i) {
        bool atMinX = std::fabs(px[i] - minX) < kEps, atMaxX = std::fabs(px[i] - maxX) < kEps;
        bool atMinY = std::fabs(py[i] - minY) < kEps, atMaxY = std::fabs(py[i] - maxY) < kEps;
        if (!(atMinX || atMaxX) || !(atMinY || atMaxY)) return false;
        int cx = atMinX ? 0 : 1, cy = atMinY ? 0 : 1;
        corner[cx][cy] = true;
        float& u = cx == 0 ? q.u0 : q.u1;
        bool& hu = cx == 0 ? hasU0 : hasU1;
        // Both corners on one vertical edge must agree on u. A picture turned by 90 degrees, with
        // u 0 at the top left and 1 at the bottom left, fails here.
        if (hu && std::fabs(u - v[i].u) > 1e-5f) return false;
        u = v[i].u;
        hu = true;
        float& vv = cy == 0 ? q.v0 : q.v1;
        bool& hv = cy == 0 ? hasV0 : hasV1;
        if (hv && std::fabs(vv - v[i].v) > 1e-5f) return false;
        vv = v[i].v;
        hv = true;
    }
    // Two vertices on the same corner pass the loop but leave another corner empty.
    if (!(corner[0][0] && corner[0][1] && corner[1][0] && corner[1][1])) return false;
    // The two triangles each leave out one corner; those must be opposite.
    int omitted[2];
    for (int t = 0; t < 2; ++t) {
        bool used[4] = {false, false, false, false};
        for (int k = 0; k < 3; ++k) {
            int i = idx[t * 3 + k];
            if (i < 0 || i > 3 || used[i]) return false;
            used[i] = true;
        }
        // Picks the first unused index: for 0, 2, 3 used[1] is false, giving 1.
        omitted[t] = used[0] ? used[1] ? used[2] ? 3 : 2 : 1 : 0;
    }
    int a = omitted[0], b = omitted[1];
    // Opposite corners differ in both x and y. Triangles 0 1 2 and 0 2 3 omit 3 and 1; omitting
    // two neighbours would make the triangles overlap and leave a gap.
    if (std::fabs(px[a] - px[b]) < kEps || std::fabs(py[a] - py[b]) < kEps) return false;
    q.x0 = minX;
    q.x1 = maxX;
    q.y0 = minY;
    q.y1 = maxY;
    return true;
}

// Unlike asAxisQuad, accepts flat boxes and repeated corners: four equal points give true.
bool cornersAxisAligned(const float* px, const float* py) {
    float minX = std::min({px[0], px[1], px[2], px[3]}), maxX = std::max({px[0], px[1], px[2], px[3]});
    float minY = std::min({py[0], py[1], py[2], py[3]}), maxY = std::max({py[0], py[1], py[2], py[3]});
    for (int i = 0; i < 4; ++i) {
        bool onX = std::fabs(px[i] - minX) < kEps || std::fabs(px[i] - maxX) < kEps;
        bool onY = std::fabs(py[i] - minY) < kEps || std::fabs(py[i] - maxY) < kEps;
        if (!onX || !onY) return false;
    }
    return true;
}

}  // namespace engine::sdl
