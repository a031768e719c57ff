// Where a picture shows: its texels in square cells, each cell transparent
// (every alpha 0), opaque (every alpha 255) or mixed, found once when the
// picture goes to GL. An axis-aligned quad of the picture is cut along the
// cells into rectangles of one kind, so that the GPU fills no fragment that
// would blend to nothing and blends none that would replace what is under it.
//
// A cell's kind takes in a margin of texels around it: a pixel on a cut
// samples within it (rounding to whole pixels, linear filtering), so it never
// reads a texel of another kind than its rectangle's. Quads that show more
// texels a pixel than the margin allows are not cut.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::gles {

class PictureCover {
public:
    enum Kind : uint8_t { Transparent, Opaque, Mixed };

    // Of w x h RGBA pixels (rows top first).
    static PictureCover of(const uint8_t* rgba, int w, int h);

    bool empty() const { return cols_ == 0; }
    // Every texel's alpha is 255.
    bool opaque() const { return opaque_; }
    // Texels on a cell's side.
    int cell() const { return cell_; }
    // Nothing is gained by cutting: no cell is transparent or opaque.
    bool uniform() const { return uniform_; }

    // A rectangle of a quad in target pixels, with its kind.
    struct Piece {
        int x0, y0, x1, y1;
        Kind kind;
    };
    // The pixel rectangle [x0, x1) x [y0, y1) of a quad that shows texels
    // tx(x) = tu0 + (x - x0) * (tu1 - tu0) / (x1 - x0) across (likewise
    // down), tu0 > tu1 for a mirrored quad, cut into pieces of one kind
    // (rows of runs, runs of equal rows merged). Empty when the quad cannot
    // be cut safely (more than a few texels a pixel). Without splitOpaque,
    // opaque and mixed cells make one kind, Mixed.
    std::vector<Piece> cut(int x0, int y0, int x1, int y1, float tu0, float tv0, float tu1, float tv1,
                           bool splitOpaque) const;

private:
    Kind widened(int col, int row) const;

    int w_ = 0, h_ = 0, cell_ = 16, cols_ = 0, rows_ = 0;
    bool opaque_ = false, uniform_ = true;
    std::vector<Kind> kinds_;  // with their margins, rows top first
};

}  // namespace engine::gles
