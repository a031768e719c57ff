// Recognising quads that SDL can draw as a rectangle copy: four corners in
// target pixels on an axis-aligned rectangle, covered exactly by the two
// triangles, with the picture's axes along the rectangle's.
#pragma once

#include "engine/render/Renderer.h"

namespace engine::sdl {

struct AxisQuad {
    float x0, y0, x1, y1;  // pixels, x0 < x1, y0 < y1
    float u0, v0, u1, v1;  // texture coordinates at (x0, y0) and (x1, y1)
};

// True (q filled in) when the four vertices at pixels (px, py) form an
// axis-aligned rectangle covered exactly by the two indexed triangles, with
// texture coordinates aligned with it. Within a hundredth of a pixel.
bool asAxisQuad(const float* px, const float* py, const Vertex* v, const int* idx, AxisQuad& q);
// True when every one of the four corners lies on the box's edges in both
// axes (a rectangle, whatever the texture does on it).
bool cornersAxisAligned(const float* px, const float* py);

}  // namespace engine::sdl
