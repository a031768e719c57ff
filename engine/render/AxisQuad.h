// Quads that are rectangles of the target's pixels: four corners on an
// axis-aligned rectangle, covered exactly by the two triangles, with the
// picture's axes along the rectangle's (mirrored or not, never a quarter
// turn). Both renderers draw such a quad of one tint as a rectangle (a copy
// in software, corners on whole pixels in GL) and any other as its
// triangles, so they must agree on which quads these are: this is the one
// test of it.
//
// A corner counts as on an edge within a hundredth of a pixel, and two
// texture coordinates as one within 1e-5.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/render/PixelMapping.h"
#include "engine/render/DrawTypes.h"

namespace engine {

struct AxisQuad {
    // Which corner of the rectangle a vertex is: these bits set on the right
    // (x1) and bottom (y1) edges.
    static constexpr uint8_t kRight = 1, kBottom = 2;

    float x0, y0, x1, y1;  // target pixels, x0 < x1, y0 < y1
    float u0, v0, u1, v1;  // texture coordinates at (x0, y0) and (x1, y1); u0 > u1 is mirrored in x
    uint8_t corner[4];     // each vertex's corner

    bool mirroredX() const { return u0 > u1; }
    bool mirroredY() const { return v0 > v1; }
    // The texture coordinates run across the rectangle in both axes; when
    // not, the quad shows one column, one row or one texel of its picture
    // (an untextured fill has them all 0).
    bool spansTexture() const;

    // The part of a picture of w x h texels it shows, edges in texels (not
    // rounded, and not cut to the picture).
    struct Texels {
        float x0, y0, x1, y1;  // x0 <= x1, y0 <= y1, whatever the mirroring
    };
    Texels texelsIn(int w, int h) const;
};

// The quad of vertices v[0..3] drawn as the triangles idx[0..5], its
// positions taken to target pixels by m; nothing when it is not a rectangle
// as above (its triangles then are what to draw).
std::optional<AxisQuad> axisQuadOf(const Vertex* v, const int* idx, const PixelMapping& m);

// The four vertices' positions lie on an axis-aligned rectangle's corners,
// whatever their texture coordinates and triangles (a quarter-turned picture's
// quad is such a rectangle, and not an AxisQuad).
bool cornersOnRectangle(const Vertex* v, const PixelMapping& m);

// Every one of the n vertices has the same colour: a quad drawn as one
// rectangle takes one tint.
bool sameColor(const Vertex* v, int n);

}  // namespace engine
