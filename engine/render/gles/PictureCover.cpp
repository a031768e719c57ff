#include "engine/render/gles/PictureCover.h"

#include <algorithm>
#include <cmath>

namespace engine::gles {

namespace {
// Cells of at least this many texels, at most this many a side.
constexpr int kMinCell = 16;
constexpr int kMaxCells = 64;
// Texels around a cell that count as its own: a pixel on a cut reads at
// most this far beyond it.
constexpr int kMargin = 2;
}  // namespace

PictureCover PictureCover::of(const uint8_t* rgba, int w, int h) {
    PictureCover c;
    if (!rgba || w <= 0 || h <= 0) return c;
    c.w_ = w;
    c.h_ = h;
    c.cell_ = std::max(kMinCell, (std::max(w, h) + kMaxCells - 1) / kMaxCells);
    c.cols_ = (w + c.cell_ - 1) / c.cell_;
    c.rows_ = (h + c.cell_ - 1) / c.cell_;
    // Alpha 0 and 255 counted per texel row of each cell column (texels
    // [col * cell - margin, (col + 1) * cell + margin) of the row), then the
    // rows of each cell (widened the same way) summed.
    const int cols = c.cols_, rows = c.rows_;
    std::vector<uint32_t> zeros(size_t(cols) * size_t(h)), fulls(size_t(cols) * size_t(h));
    c.opaque_ = true;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba + size_t(y) * size_t(w) * 4 + 3;
        for (int col = 0; col < cols; ++col) {
            const int x0 = std::max(0, col * c.cell_ - kMargin), x1 = std::min(w, (col + 1) * c.cell_ + kMargin);
            uint32_t z = 0, f = 0;
            for (int x = x0; x < x1; ++x) {
                const uint8_t a = row[size_t(x) * 4];
                z += a == 0;
                f += a == 255;
            }
            zeros[size_t(y) * cols + col] = z;
            fulls[size_t(y) * cols + col] = f;
            c.opaque_ &= f == uint32_t(x1 - x0);
        }
    }
    c.kinds_.assign(size_t(cols) * size_t(rows), Mixed);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
            const int x0 = std::max(0, col * c.cell_ - kMargin), x1 = std::min(w, (col + 1) * c.cell_ + kMargin);
            const int y0 = std::max(0, r * c.cell_ - kMargin), y1 = std::min(h, (r + 1) * c.cell_ + kMargin);
            uint64_t z = 0, f = 0;
            for (int y = y0; y < y1; ++y) {
                z += zeros[size_t(y) * cols + col];
                f += fulls[size_t(y) * cols + col];
            }
            const uint64_t all = uint64_t(x1 - x0) * uint64_t(y1 - y0);
            const Kind k = z == all ? Transparent : f == all ? Opaque : Mixed;
            c.kinds_[size_t(r) * cols + col] = k;
            if (k != Mixed) c.uniform_ = false;
        }
    return c;
}

PictureCover::Kind PictureCover::widened(int col, int row) const { return kinds_[size_t(row) * cols_ + col]; }

std::vector<PictureCover::Piece> PictureCover::cut(int x0, int y0, int x1, int y1, float tu0, float tv0, float tu1,
                                                   float tv1, bool splitOpaque) const {
    std::vector<Piece> out;
    if (empty() || x1 <= x0 || y1 <= y0 || tu0 == tu1 || tv0 == tv1) return out;
    // A cut lands up to half a pixel off, and linear filtering reads a
    // texel beyond: within the margin as long as a pixel spans few texels.
    const float perPixelX = std::fabs(tu1 - tu0) / float(x1 - x0), perPixelY = std::fabs(tv1 - tv0) / float(y1 - y0);
    if (perPixelX * 0.5f + 1.0f > float(kMargin) || perPixelY * 0.5f + 1.0f > float(kMargin)) return out;

    // Cell intervals along each axis in ascending pixels: (from, to, cell).
    struct Span {
        int from, to, cell;
    };
    auto spans = [&](int p0, int p1, float t0, float t1, int cells, int size) {
        std::vector<Span> s;
        for (int k = 0; k < cells; ++k) {
            const float ta = float(k * cell_), tb = float(std::min(size, (k + 1) * cell_));
            const float pa = float(p0) + (ta - t0) / (t1 - t0) * float(p1 - p0);
            const float pb = float(p0) + (tb - t0) / (t1 - t0) * float(p1 - p0);
            const int a = int(std::clamp(std::lround(std::min(pa, pb)), long(p0), long(p1)));
            const int b = int(std::clamp(std::lround(std::max(pa, pb)), long(p0), long(p1)));
            if (b > a) s.push_back(Span{a, b, k});
        }
        std::sort(s.begin(), s.end(), [](const Span& l, const Span& r) { return l.from < r.from; });
        // The first and the last cell reach the quad's edges (texels beyond
        // the picture clamp to its edge cells).
        if (!s.empty()) {
            s.front().from = p0;
            s.back().to = p1;
        }
        return s;
    };
    const std::vector<Span> xs = spans(x0, x1, tu0, tu1, cols_, w_);
    const std::vector<Span> ys = spans(y0, y1, tv0, tv1, rows_, h_);
    if (xs.empty() || ys.empty()) return out;

    auto kindAt = [&](int col, int row) {
        const Kind k = widened(col, row);
        return k == Opaque && !splitOpaque ? Mixed : k;
    };
    std::vector<size_t> above;  // pieces of the previous row, which a run may extend
    for (const Span& y : ys) {
        std::vector<size_t> row;
        for (size_t i = 0; i < xs.size();) {
            const Kind k = kindAt(xs[i].cell, y.cell);
            size_t j = i + 1;
            while (j < xs.size() && kindAt(xs[j].cell, y.cell) == k) ++j;
            const int from = xs[i].from, to = xs[j - 1].to;
            bool joined = false;
            for (size_t a : above) {
                Piece& p = out[a];
                if (p.x0 == from && p.x1 == to && p.kind == k && p.y1 == y.from) {
                    p.y1 = y.to;
                    row.push_back(a);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                out.push_back(Piece{from, y.from, to, y.to, k});
                row.push_back(out.size() - 1);
            }
            i = j;
        }
        above = std::move(row);
    }
    return out;
}

}  // namespace engine::gles
