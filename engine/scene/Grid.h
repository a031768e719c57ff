// The mesh a node is drawn through while a grid effect runs on it
// (Node::setGrid). The effects (engine/actions/GridEffects.h) move its
// vertices; the node draws its content offscreen and the grid draws that
// picture through the moved mesh.
//
// Vertex positions are in the target's content space (points); z is a depth
// used for a simple perspective when drawn. They can be read without drawing.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Renderer;
class Texture;

struct GridSize {
    int columns = 1, rows = 1;
};

struct Vertex3 {
    float x = 0, y = 0, z = 0;
};

// The engine's one perspective (grids, transitions, node cameras): an eye
// `distance` in front of the picture plane, above the point `eye`. A point
// raised by z towards the eye grows about the eye's foot by
// distance / (distance - z); the divisor is kept at a twentieth of the
// distance or more, so nothing at or behind the eye blows up.
struct Perspective {
    Point eye;
    float distance = 1;
    float scaleAt(float z) const { return distance / std::max(distance - z, distance * 0.05f); }
    Point project(const Vertex3& v) const {
        const float k = scaleAt(v.z);
        return Point(eye.x + (v.x - eye.x) * k, eye.y + (v.y - eye.y) * k);
    }
};

// A mesh over a node's content. Grid3D: one shared vertex per grid corner
// ((columns + 1) x (rows + 1)). Tiled grid: four own corners per tile, so tiles
// can come apart.
class GridBase : public Ref {
public:
    GridBase(GridSize size, Size contentPoints, bool tiled);
    ~GridBase() override;
    GridSize size() const { return size_; }
    bool isTiled() const { return tiled_; }
    Size content() const { return content_; }
    bool isActive() const { return active_; }
    void setActive(bool on) { active_ = on; }

    // Grid3D access (x, y the corner index).
    Vertex3 originalVertex(int x, int y) const;
    Vertex3 vertex(int x, int y) const;
    void setVertex(int x, int y, const Vertex3& v);
    // Tiled access: the four corners of tile (x, y): bottom-left, bottom-right,
    // top-left, top-right.
    struct Quad { Vertex3 bl, br, tl, tr; };
    Quad originalTile(int x, int y) const;
    Quad tile(int x, int y) const;
    void setTile(int x, int y, const Quad& q);
    void reset();  // back to the original positions

    // Where the mesh is seen from: by default from 1.5 content heights above
    // the content's centre.
    const Perspective& perspective() const { return perspective_; }
    void setPerspective(const Perspective& p) { perspective_ = p; }

    // Draws texture (the target rendered offscreen, covering the content)
    // through the mesh, with the node's transform to window points. shade
    // darkens the picture (255: as it is).
    void draw(Renderer& r, Texture* texture, const AffineTransform& toWindow, float opacity,
              uint8_t shade = 255) const;

private:
    GridSize size_;
    Size content_;
    bool tiled_;
    bool active_ = false;
    Perspective perspective_;
    std::vector<Vertex3> original_, current_;
};

// Grids are 1..256 cells a side: a bad size is logged (naming who asked)
// and clamped.
GridSize clampGridSize(GridSize size, const char* who);

}  // namespace engine
