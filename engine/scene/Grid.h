// The mesh a node is drawn through while a grid effect runs on it
// (Node::setGrid). The effects (engine/actions/GridEffects.h) move its
// vertices; the node draws its content offscreen and the grid draws that
// picture through the moved mesh.
//
// Vertex positions are in the target's content space (points); z is a depth
// used for a simple perspective when drawn. They can be read without drawing.
#pragma once

#include <vector>

#include "engine/base/Base.h"

namespace engine {

class Renderer;
class Texture;

struct GridSize {
    int columns = 1, rows = 1;
};

struct Vertex3 {
    float x = 0, y = 0, z = 0;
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

    // Draws texture (the target rendered offscreen, covering the content)
    // through the mesh, with the node's transform to window points.
    void draw(Renderer& r, Texture* texture, const AffineTransform& toWindow, float opacity) const;

private:
    GridSize size_;
    Size content_;
    bool tiled_;
    bool active_ = false;
    std::vector<Vertex3> original_, current_;
};

// Grids are 1..256 cells a side: a bad size is logged (naming who asked)
// and clamped.
GridSize clampGridSize(GridSize size, const char* who);

}  // namespace engine
