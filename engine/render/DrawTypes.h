// What a draw call is made of: the blend mode and the vertex.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

enum class BlendMode {
    Alpha,          // src alpha, one minus src alpha (pictures with straight alpha)
    Premultiplied,  // one, one minus src alpha
    Additive,       // src alpha, one
    None,
};

struct Vertex {
    float x = 0, y = 0;  // window points
    float u = 0, v = 0;  // texture coordinates 0..1, v = 0 at the top row
    Color4B color;       // tint and opacity
};

}  // namespace engine
