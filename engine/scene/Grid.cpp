// The grid mesh: flat original vertices, the moved ones, and the drawing
// through them.
#include "engine/scene/Grid.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr int kMaxGridSide = 256;  // far beyond any visible use; bounds the mesh memory
}  // namespace

// Takes the size by value and returns the corrected copy, so the caller has to use the result.
// Each side is clamped on its own: 0 x 300 becomes 1 x 256, while 8 x 300 keeps its 8 columns.
GridSize clampGridSize(GridSize g, const char* who) {
    if (g.columns < 1 || g.rows < 1 || g.columns > kMaxGridSide || g.rows > kMaxGridSide) {
        ENGINE_MISUSE("%s: bad grid %d x %d, clamped to 1..%d", who, g.columns, g.rows, kMaxGridSide);
        g.columns = std::clamp(g.columns, 1, kMaxGridSide);
        g.rows = std::clamp(g.rows, 1, kMaxGridSide);
    }
    return g;
}

// ------------------------------------------------------------------ grid

GridBase::GridBase(GridSize size, Size contentPoints, bool tiled)
    : size_(clampGridSize(size, "grid")),
      content_(contentPoints),
      tiled_(tiled),
      perspective_{Point(contentPoints.width / 2, contentPoints.height / 2), contentPoints.height * 1.5f} {
    // size_ has already been clamped to at least 1 x 1 in the initialiser list, so neither
    // division can be by zero.
    const float cw = content_.width / float(size_.columns);
    const float ch = content_.height / float(size_.rows);
    if (tiled_) {
        // Tiles share no vertices: a 3 x 2 tiled grid holds 24, although it has only 12 distinct
        // corner positions.
        original_.resize(size_t(size_.columns) * size_t(size_.rows) * 4);
        for (int y = 0; y < size_.rows; ++y)
            for (int x = 0; x < size_.columns; ++x) {
                // Tiles are stored row by row from y = 0, four vertices each. With 3 columns, tile
                // (2, 1) starts at (1 * 3 + 2) * 4 = 20 and owns 20 to 23.
                size_t i = (size_t(y) * size_t(size_.columns) + size_t(x)) * 4;
                float x0 = cw * float(x), y0 = ch * float(y);
                // The far edges are the content edges exactly, not a sum of cells.
                float x1 = x + 1 == size_.columns ? content_.width : cw * float(x + 1);
                float y1 = y + 1 == size_.rows ? content_.height : ch * float(y + 1);
                // The order bottom-left, bottom-right, top-left, top-right is relied on by
                // originalTile, tile, setTile and the indices in draw; change them together.
                original_[i + 0] = {x0, y0, 0};
                original_[i + 1] = {x1, y0, 0};
                original_[i + 2] = {x0, y1, 0};
                original_[i + 3] = {x1, y1, 0};
            }
    } else {
        // Corners number one more than cells on each side: 4 x 3 cells need 5 x 4 = 20 vertices.
        original_.resize(size_t(size_.columns + 1) * size_t(size_.rows + 1));
        for (int y = 0; y <= size_.rows; ++y)
            for (int x = 0; x <= size_.columns; ++x) {
                float vx = x == size_.columns ? content_.width : cw * float(x);
                float vy = y == size_.rows ? content_.height : ch * float(y);
                original_[size_t(y) * size_t(size_.columns + 1) + size_t(x)] = {vx, vy, 0};
            }
    }
    // From here on both arrays keep the same length, since the setters only overwrite elements.
    // draw depends on this when it reads both with one index.
    current_ = original_;
}

GridBase::~GridBase() = default;

// x may equal the column count and y the row count, because these are corner indices. A tiled grid
// is refused too, as its vertices are laid out differently; the caller then gets a vertex at the
// origin.
Vertex3 GridBase::originalVertex(int x, int y) const {
    if (tiled_ || x < 0 || y < 0 || x > size_.columns || y > size_.rows) {
        ENGINE_MISUSE("grid: no vertex (%d, %d)", x, y);
        return {};
    }
    return original_[size_t(y) * size_t(size_.columns + 1) + size_t(x)];
}

Vertex3 GridBase::vertex(int x, int y) const {
    if (tiled_ || x < 0 || y < 0 || x > size_.columns || y > size_.rows) {
        ENGINE_MISUSE("grid: no vertex (%d, %d)", x, y);
        return {};
    }
    return current_[size_t(y) * size_t(size_.columns + 1) + size_t(x)];
}

// Only the moved copy changes. The original positions must stay as built, since reset restores
// from them and draw takes its texture coordinates from them.
void GridBase::setVertex(int x, int y, const Vertex3& v) {
    if (tiled_ || x < 0 || y < 0 || x > size_.columns || y > size_.rows) {
        ENGINE_MISUSE("grid: no vertex (%d, %d)", x, y);
        return;
    }
    current_[size_t(y) * size_t(size_.columns + 1) + size_t(x)] = v;
}

// Here x and y count cells, so the column and row counts themselves are already out of range,
// unlike in originalVertex.
GridBase::Quad GridBase::originalTile(int x, int y) const {
    if (!tiled_ || x < 0 || y < 0 || x >= size_.columns || y >= size_.rows) {
        ENGINE_MISUSE("grid: no tile (%d, %d)", x, y);
        return {};
    }
    size_t i = (size_t(y) * size_t(size_.columns) + size_t(x)) * 4;
    return {original_[i], original_[i + 1], original_[i + 2], original_[i + 3]};
}

GridBase::Quad GridBase::tile(int x, int y) const {
    if (!tiled_ || x < 0 || y < 0 || x >= size_.columns || y >= size_.rows) {
        ENGINE_MISUSE("grid: no tile (%d, %d)", x, y);
        return {};
    }
    size_t i = (size_t(y) * size_t(size_.columns) + size_t(x)) * 4;
    return {current_[i], current_[i + 1], current_[i + 2], current_[i + 3]};
}

void GridBase::setTile(int x, int y, const Quad& q) {
    if (!tiled_ || x < 0 || y < 0 || x >= size_.columns || y >= size_.rows) {
        ENGINE_MISUSE("grid: no tile (%d, %d)", x, y);
        return;
    }
    size_t i = (size_t(y) * size_t(size_.columns) + size_t(x)) * 4;
    current_[i] = q.bl;
    current_[i + 1] = q.br;
    current_[i + 2] = q.tl;
    current_[i + 3] = q.tr;
}

// Restores positions only; the perspective and the active flag stay as they were set.
void GridBase::reset() { current_ = original_; }

void GridBase::draw(Renderer& r, Texture* texture, const AffineTransform& toWindow, float opacity,
                    uint8_t shade) const {
    if (!texture || current_.empty()) return;
    const float w = content_.width, h = content_.height;
    // The width and height are divisors below. The negated test on the distance also turns away
    // NaN, which a plain <= 0 would let through.
    if (w <= 0 || h <= 0 || !(perspective_.distance > 0)) return;
    const uint8_t alpha = uint8_t(std::clamp(opacity, 0.0f, 1.0f) * 255.0f + 0.5f);

    std::vector<Vertex> verts(current_.size());
    for (size_t i = 0; i < current_.size(); ++i) {
        // Perspective is applied in content space, before the node's own transform. With a content
        // height of 200 the default distance is 300, so a vertex at z = 150 moves to 300 / 150 = 2
        // times its offset from the eye's foot.
        Point p = toWindow.apply(perspective_.project(current_[i]));
        verts[i].x = p.x;
        verts[i].y = p.y;
        // The offscreen picture has its top row first.
        verts[i].u = original_[i].x / w;
        // Texture coordinates come from the unmoved vertex, so each bit of picture stays attached
        // to its vertex and stretches with it. The bottom edge, y = 0, gets v = 1.
        verts[i].v = 1 - original_[i].y / h;
        verts[i].color = Color4B{shade, shade, shade, alpha};
    }

    std::vector<int> idx;
    if (tiled_) {
        idx.reserve(current_.size() / 4 * 6);
        for (int q = 0; q < int(current_.size() / 4); ++q) {
            int b = q * 4;
            // Two triangles share the bottom-right to top-left diagonal and run the same way
            // round, as in the untiled branch below.
            idx.insert(idx.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
        }
    } else {
        const int stride = size_.columns + 1;
        idx.reserve(size_t(size_.columns) * size_t(size_.rows) * 6);
        for (int y = 0; y < size_.rows; ++y)
            for (int x = 0; x < size_.columns; ++x) {
                // One row up is one stride further on. With 4 columns the stride is 5, so cell (1,
                // 2) has corners 11, 12, 16 and 17.
                int bl = y * stride + x, br = bl + 1, tl = bl + stride, tr = tl + 1;
                idx.insert(idx.end(), {bl, br, tl, br, tr, tl});
            }
    }
    // The clamped size keeps both counts well inside int: at most 256 * 256 * 4 = 262144 vertices
    // and 393216 indices.
    r.drawTriangles(texture, verts.data(), int(verts.size()), idx.data(), int(idx.size()), BlendMode::Alpha);
}

}  // namespace engine
