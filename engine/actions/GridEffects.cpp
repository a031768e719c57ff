// The grid and tile effects (the mesh itself is engine/scene/Grid.h).
//
// Every effect computes its vertices from the original (flat) mesh and the
// progress t alone, apart from the shaking ones, which draw fresh offsets each
// update from the action's own seeded generator. So a given t always gives the
// same mesh and tests can read it without drawing.
#include "engine/actions/GridEffects.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Small deterministic generator (splitmix64): effects must look the same on
// every run and platform, so they do not use the platform random source.
class Rng {
public:
    explicit Rng(uint64_t seed = 0) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Whole number in [-range, range].
    int inRange(int range) {
        if (range <= 0) return 0;
        return int(next() % uint64_t(2 * range + 1)) - range;
    }
    std::vector<int> permutation(int n) {
        std::vector<int> p(size_t(std::max(0, n)));
        std::iota(p.begin(), p.end(), 0);
        for (int i = n - 1; i > 0; --i) std::swap(p[size_t(i)], p[size_t(next() % uint64_t(i + 1))]);
        return p;
    }

private:
    uint64_t state_;
};

GridBase::Quad scaledAboutCentre(const GridBase::Quad& q, float s) {
    float cx = (q.bl.x + q.tr.x) / 2, cy = (q.bl.y + q.tr.y) / 2;
    auto f = [&](Vertex3 v) { return Vertex3{cx + (v.x - cx) * s, cy + (v.y - cy) * s, v.z}; };
    return {f(q.bl), f(q.br), f(q.tl), f(q.tr)};
}

GridBase::Quad moved(GridBase::Quad q, float dx, float dy, float dz) {
    for (Vertex3* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->x += dx;
        v->y += dy;
        v->z += dz;
    }
    return q;
}

}  // namespace

// ------------------------------------------------------------------ grid action

GridAction::~GridAction() {
    if (grid_) grid_->release();
}

bool GridAction::initGrid(float duration, GridSize size, bool tiled, bool keepGridAtEnd) {
    initWithDuration(duration);
    gridSize_ = clampGridSize(size, "grid effect");
    tiled_ = tiled;
    keepGrid_ = keepGridAtEnd;
    return true;
}

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Size content = target->getContentSize();
    // A node without a size of its own (a bare node holding others) is drawn
    // over the whole window.
    if (content.width <= 0 || content.height <= 0) content = GLView::shared().designResolutionSize();
    GridBase* g = target->getGrid();
    // An effect that follows another of the same mesh carries on from it.
    bool reuse = g && g->isActive() && g->isTiled() == tiled_ && g->size().columns == gridSize_.columns &&
                 g->size().rows == gridSize_.rows && g->content() == content;
    if (reuse) {
        g->retain();
    } else {
        g = new GridBase(gridSize_, content, tiled_);
        target->setGrid(g);
    }
    if (grid_) grid_->release();
    grid_ = g;
    grid_->setActive(true);
}

void GridAction::stop() {
    if (target_ && !keepGrid_ && target_->getGrid() == grid_) {
        grid_->setActive(false);
        target_->setGrid(nullptr);
    }
    ActionInterval::stop();
}

GridBase* GridAction::grid() const { return grid_; }

// ------------------------------------------------------------------ effects

namespace {

// Seeds of the shaking effects: fixed, so every run shakes the same way.
constexpr uint64_t kShakeSeed = 0x5eed5eedull;

// The common shape of an effect: nothing to do until it has a grid.
class Effect : public GridAction {
public:
    void update(float t) final {
        if (grid_) apply(*grid_, t);
    }

protected:
    virtual void apply(GridBase& g, float t) = 0;
};

// Sets every vertex from its original by f(original), row by row.
template <class F>
void eachVertex(GridBase& g, F f) {
    for (int y = 0; y <= g.size().rows; ++y)
        for (int x = 0; x <= g.size().columns; ++x) g.setVertex(x, y, f(g.originalVertex(x, y)));
}

// Sets every tile from its original by f(x, y, original), row by row.
template <class F>
void eachTile(GridBase& g, F f) {
    for (int y = 0; y < g.size().rows; ++y)
        for (int x = 0; x < g.size().columns; ++x) g.setTile(x, y, f(x, y, g.originalTile(x, y)));
}

// The shaking effects draw from the same seed on every run and settle flat at
// the end.
class Shaking : public Effect {
public:
    int range = 0;
    bool shakeZ = false;
    void startWithTarget(Node* target) override {
        GridAction::startWithTarget(target);
        rng_ = Rng(kShakeSeed);
    }

protected:
    void apply(GridBase& g, float t) final {
        if (t >= 1) g.reset();
        else shake(g);
    }
    virtual void shake(GridBase& g) = 0;
    float offset() { return float(rng_.inRange(range)); }

private:
    Rng rng_;
};

class Shaky3D : public Shaking {
public:
    Action* clone() const override;
private:
    void shake(GridBase& g) override {
        eachVertex(g, [&](Vertex3 v) {
            v.x += offset();
            v.y += offset();
            if (shakeZ) v.z += offset();
            return v;
        });
    }
};

// Parameters of the effects that run waves over the picture.
class Wavy : public Effect {
public:
    unsigned waves = 0;
    float amplitude = 0, amplitudeRate = 1;
protected:
    float phase(float t) const { return t * kPi * float(waves) * 2; }
    float height() const { return amplitude * amplitudeRate; }
};

class Waves3D : public Wavy {
public:
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        eachVertex(g, [&](Vertex3 v) {
            v.z = std::sin(phase(t) + (v.x + v.y) * 0.01f) * height();
            return v;
        });
    }
};

class Ripple3D : public Wavy {
public:
    Point center;
    float radius = 0;
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        eachVertex(g, [&](Vertex3 v) {
            float d = std::hypot(v.x - center.x, v.y - center.y);
            if (d < radius) {
                // Rings travel outwards and die off towards the rim.
                float inside = radius - d;
                float fall = (inside / radius) * (inside / radius);
                v.z = std::sin(phase(t) + inside * 0.1f) * height() * fall;
            }
            return v;
        });
    }
};

class Liquid : public Wavy {
public:
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        // The border stays put so the picture keeps its outline.
        for (int y = 1; y < g.size().rows; ++y)
            for (int x = 1; x < g.size().columns; ++x) {
                Vertex3 v = g.originalVertex(x, y);
                v.x += std::sin(phase(t) + v.x * 0.01f) * height();
                v.y += std::sin(phase(t) + v.y * 0.01f) * height();
                g.setVertex(x, y, v);
            }
    }
};

class Waves : public Wavy {
public:
    bool horizontal = false, vertical = false;
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        eachVertex(g, [&](Vertex3 o) {
            Vertex3 v = o;
            // Vertical waves run down the picture and push columns sideways;
            // horizontal ones run across and push rows up and down.
            if (vertical) v.x = o.x + std::sin(phase(t) + o.y * 0.01f) * height();
            if (horizontal) v.y = o.y + std::sin(phase(t) + o.x * 0.01f) * height();
            return v;
        });
    }
};

class Twirl : public Effect {
public:
    Point center;
    unsigned twirls = 0;
    float amplitude = 0, amplitudeRate = 1;
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        const float cw = g.content().width / float(g.size().columns);
        const float ch = g.content().height / float(g.size().rows);
        // The turn swells and ebbs twirls times; it is zero at both ends.
        const float swing = std::cos(kPi / 2 + t * kPi * float(twirls) * 2) * 0.1f * amplitude * amplitudeRate;
        eachVertex(g, [&](Vertex3 v) {
            float dx = v.x - center.x, dy = v.y - center.y;
            // Distance in cells, so the twist per cell does not depend on
            // the picture's size.
            float r = std::hypot(cw > 0 ? dx / cw : 0, ch > 0 ? dy / ch : 0);
            float a = r * swing;
            float c = std::cos(a), s = std::sin(a);
            v.x = center.x + c * dx + s * dy;
            v.y = center.y - s * dx + c * dy;
            return v;
        });
    }
};

class Lens3D : public Effect {
public:
    Point center;
    float radius = 0;
    static constexpr float kLensEffect = 0.7f;
    Action* clone() const override;
private:
    void apply(GridBase& g, float) override {
        // A fixed bulge: height falls from 0.7·radius at the centre to 0 at
        // the rim, as ((radius - d) / radius)^0.7.
        eachVertex(g, [&](Vertex3 v) {
            float d = std::hypot(v.x - center.x, v.y - center.y);
            if (radius > 0 && d < radius) {
                float share = (radius - d) / radius;
                v.z = std::pow(share, kLensEffect) * radius * kLensEffect;
            }
            return v;
        });
    }
};

class ShakyTiles3D : public Shaking {
public:
    Action* clone() const override;
private:
    void shake(GridBase& g) override {
        // Each tile jitters as a whole, keeping its shape.
        eachTile(g, [&](int, int, const GridBase::Quad& q) {
            float dx = offset(), dy = offset();
            float dz = shakeZ ? offset() : 0;
            return moved(q, dx, dy, dz);
        });
    }
};

class ShatteredTiles3D : public Effect {
public:
    int range = 0;
    bool shatterZ = false;
    void startWithTarget(Node* target) override {
        GridAction::startWithTarget(target);
        shattered_ = false;
    }
    Action* clone() const override;
private:
    void apply(GridBase& g, float) override {
        if (shattered_) return;
        shattered_ = true;
        Rng rng(kShakeSeed);
        // Every corner of every tile flies off by its own amount, once.
        eachTile(g, [&](int, int, GridBase::Quad q) {
            for (Vertex3* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
                v->x += float(rng.inRange(range));
                v->y += float(rng.inRange(range));
                if (shatterZ) v->z += float(rng.inRange(range));
            }
            return q;
        });
    }
    bool shattered_ = false;
};

// Effects that take the tiles in a seeded order fixed at the start.
class Ordered : public Effect {
public:
    unsigned seed = 0;
    void startWithTarget(Node* target) override {
        GridAction::startWithTarget(target);
        const GridSize s = grid_->size();
        order_ = Rng(seed).permutation(s.columns * s.rows);
    }
protected:
    std::vector<int> order_;
};

class ShuffleTiles : public Ordered {
public:
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        const int cols = g.size().columns;
        // Tile i glides in a straight line to the place of tile order_[i].
        eachTile(g, [&](int x, int y, const GridBase::Quad& from) {
            int dest = order_[size_t(y * cols + x)];
            GridBase::Quad to = g.originalTile(dest % cols, dest / cols);
            float dx = (to.bl.x - from.bl.x) * t, dy = (to.bl.y - from.bl.y) * t;
            if (t == 1.0f) {
                dx = to.bl.x - from.bl.x;
                dy = to.bl.y - from.bl.y;
            }
            return moved(from, dx, dy, 0);
        });
    }
};

// The fade-out tiles: a front sweeps across the grid and each tile shrinks to
// its centre as the front passes. orderOf gives a tile's place along the sweep
// (0 = first to go, 1 = last).
class FadeOutTiles : public Effect {
public:
    enum class Way { TR, BL, Up, Down };
    Way way = Way::TR;
    static constexpr float kBand = 0.3f;  // share of the sweep one tile takes to vanish

    float orderOf(int x, int y) const {
        const GridSize s = grid_->size();
        float fx = (float(x) + 0.5f) / float(s.columns), fy = (float(y) + 0.5f) / float(s.rows);
        switch (way) {
        case Way::TR: return (fx + fy) / 2;
        case Way::BL: return 1 - (fx + fy) / 2;
        case Way::Up: return fy;
        case Way::Down: return 1 - fy;
        }
        return 0;
    }
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        eachTile(g, [&](int x, int y, const GridBase::Quad& q) {
            float s = std::clamp((orderOf(x, y) + kBand - t * (1 + kBand)) / kBand, 0.0f, 1.0f);
            return scaledAboutCentre(q, s);
        });
    }
};

class TurnOffTiles : public Ordered {
public:
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        const int cols = g.size().columns, n = int(order_.size());
        int off = t >= 1 ? n : std::clamp(int(t * float(n)), 0, n);
        for (int i = 0; i < n; ++i) {
            int tileIndex = order_[size_t(i)];
            int x = tileIndex % cols, y = tileIndex / cols;
            g.setTile(x, y, scaledAboutCentre(g.originalTile(x, y), i < off ? 0.0f : 1.0f));
        }
    }
};

class WavesTiles3D : public Wavy {
public:
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        // Tiles rise and sink whole, by the wave at their bottom-left corner.
        eachTile(g, [&](int, int, const GridBase::Quad& q) {
            return moved(q, 0, 0, std::sin(phase(t) + (q.bl.x + q.bl.y) * 0.01f) * height());
        });
    }
};

class JumpTiles3D : public Effect {
public:
    unsigned jumps = 0;
    float amplitude = 0, amplitudeRate = 1;
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        // Checkerboard: the two colours of tiles jump in opposite phase.
        float up = std::sin(kPi * t * float(jumps) * 2) * amplitude * amplitudeRate;
        eachTile(g, [&](int x, int y, const GridBase::Quad& q) { return moved(q, 0, 0, (x + y) % 2 == 0 ? up : -up); });
    }
};

// Flips of a 1 x 1 mesh: the picture turns half a turn about its vertical
// (FlipX) or horizontal (FlipY) centre line, or about any line through its
// centre (axis), and ends mirrored.
class Flip3D : public Effect {
public:
    bool aboutVertical = true;
    Point axis;  // unit; (0, 0): a centre line, as aboutVertical says
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        const float cx = g.content().width / 2, cy = g.content().height / 2;
        float a = kPi * t;
        float c = t >= 1 ? -1.0f : std::cos(a), s = t >= 1 ? 0.0f : std::sin(a);
        const bool centreLine = axis.x == 0 && axis.y == 0;
        eachVertex(g, [&](Vertex3 v) {
            if (!centreLine) {
                // Along the axis a point stays; across it, it turns up towards the eye.
                float dx = v.x - cx, dy = v.y - cy;
                float along = dx * axis.x + dy * axis.y;
                float across = dx * -axis.y + dy * axis.x;
                v.x = cx + along * axis.x - across * c * axis.y;
                v.y = cy + along * axis.y + across * c * axis.x;
                v.z = across * s;
            } else if (aboutVertical) {
                float d = v.x - cx;
                v.x = cx + d * c;
                v.z = d * s;
            } else {
                float d = v.y - cy;
                v.y = cy + d * c;
                v.z = d * s;
            }
            return v;
        });
    }
};

// Alternate rows slide out right and left (SplitRows), or alternate columns up
// and down (SplitCols), by the content's width or height.
class Split : public Effect {
public:
    bool rows = true;
    Action* clone() const override;
private:
    void apply(GridBase& g, float t) override {
        const float w = g.content().width, h = g.content().height;
        eachTile(g, [&](int x, int y, const GridBase::Quad& q) {
            int lane = rows ? y : x;
            float dir = lane % 2 == 0 ? 1.0f : -1.0f;
            float dx = rows ? dir * w * t : 0, dy = rows ? 0 : dir * h * t;
            return moved(q, dx, dy, 0);
        });
    }
};

template <class T>
T* make(float duration, GridSize grid, bool tiled, bool keep) {
    auto* a = new T();
    a->initGrid(duration, grid, tiled, keep);
    a->autorelease();
    return a;
}

Action* Shaky3D::clone() const { return effects::shaky3D(duration_, gridSize_, range, shakeZ); }
Action* Waves3D::clone() const { return effects::waves3D(duration_, gridSize_, waves, amplitude); }
Action* Ripple3D::clone() const { return effects::ripple3D(duration_, gridSize_, center, radius, waves, amplitude); }
Action* Liquid::clone() const { return effects::liquid(duration_, gridSize_, waves, amplitude); }
Action* Waves::clone() const { return effects::waves(duration_, gridSize_, waves, amplitude, horizontal, vertical); }
Action* Twirl::clone() const { return effects::twirl(duration_, gridSize_, center, twirls, amplitude); }
Action* Lens3D::clone() const { return effects::lens3D(duration_, gridSize_, center, radius); }
Action* ShakyTiles3D::clone() const { return effects::shakyTiles3D(duration_, gridSize_, range, shakeZ); }
Action* ShatteredTiles3D::clone() const { return effects::shatteredTiles3D(duration_, gridSize_, range, shatterZ); }
Action* ShuffleTiles::clone() const { return effects::shuffleTiles(duration_, gridSize_, seed); }
Action* TurnOffTiles::clone() const { return effects::turnOffTiles(duration_, gridSize_, seed); }
Action* WavesTiles3D::clone() const { return effects::wavesTiles3D(duration_, gridSize_, waves, amplitude); }
Action* JumpTiles3D::clone() const { return effects::jumpTiles3D(duration_, gridSize_, jumps, amplitude); }
Action* FadeOutTiles::clone() const {
    auto* a = make<FadeOutTiles>(duration_, gridSize_, true, true);
    a->way = way;
    return a;
}
Action* Flip3D::clone() const {
    if (axis.x != 0 || axis.y != 0) return effects::flip3D(duration_, axis);
    return aboutVertical ? effects::flipX3D(duration_) : effects::flipY3D(duration_);
}
Action* Split::clone() const {
    return rows ? effects::splitRows(duration_, unsigned(gridSize_.rows)) : effects::splitCols(duration_, unsigned(gridSize_.columns));
}

template <class T>
T* wavy(float duration, GridSize grid, bool tiled, unsigned waves, float amplitude) {
    auto* a = make<T>(duration, grid, tiled, false);
    a->waves = waves;
    a->amplitude = amplitude;
    return a;
}

template <class T>
T* shaking(float duration, GridSize grid, bool tiled, int range, bool shakeZ) {
    auto* a = make<T>(duration, grid, tiled, false);
    a->range = range;
    a->shakeZ = shakeZ;
    return a;
}

FadeOutTiles* fadeOut(float duration, GridSize grid, FadeOutTiles::Way way) {
    auto* a = make<FadeOutTiles>(duration, grid, true, true);
    a->way = way;
    return a;
}

}  // namespace

namespace effects {

GridAction* shaky3D(float duration, GridSize grid, int range, bool shakeZ) {
    return shaking<Shaky3D>(duration, grid, false, range, shakeZ);
}

GridAction* waves3D(float duration, GridSize grid, unsigned waves, float amplitude) {
    return wavy<Waves3D>(duration, grid, false, waves, amplitude);
}

GridAction* ripple3D(float duration, GridSize grid, Point center, float radius, unsigned waves, float amplitude) {
    auto* a = wavy<Ripple3D>(duration, grid, false, waves, amplitude);
    a->center = center;
    a->radius = radius;
    return a;
}

GridAction* liquid(float duration, GridSize grid, unsigned waves, float amplitude) {
    return wavy<Liquid>(duration, grid, false, waves, amplitude);
}

GridAction* waves(float duration, GridSize grid, unsigned waves, float amplitude, bool horizontal, bool vertical) {
    auto* a = wavy<Waves>(duration, grid, false, waves, amplitude);
    a->horizontal = horizontal;
    a->vertical = vertical;
    return a;
}

GridAction* twirl(float duration, GridSize grid, Point center, unsigned twirls, float amplitude) {
    auto* a = make<Twirl>(duration, grid, false, false);
    a->center = center;
    a->twirls = twirls;
    a->amplitude = amplitude;
    return a;
}

GridAction* shakyTiles3D(float duration, GridSize grid, int range, bool shakeZ) {
    return shaking<ShakyTiles3D>(duration, grid, true, range, shakeZ);
}

GridAction* shatteredTiles3D(float duration, GridSize grid, int range, bool shatterZ) {
    auto* a = make<ShatteredTiles3D>(duration, grid, true, false);
    a->range = range;
    a->shatterZ = shatterZ;
    return a;
}

GridAction* shuffleTiles(float duration, GridSize grid, unsigned seed) {
    auto* a = make<ShuffleTiles>(duration, grid, true, false);
    a->seed = seed;
    return a;
}

GridAction* fadeOutTRTiles(float duration, GridSize grid) { return fadeOut(duration, grid, FadeOutTiles::Way::TR); }
GridAction* fadeOutBLTiles(float duration, GridSize grid) { return fadeOut(duration, grid, FadeOutTiles::Way::BL); }
GridAction* fadeOutUpTiles(float duration, GridSize grid) { return fadeOut(duration, grid, FadeOutTiles::Way::Up); }
GridAction* fadeOutDownTiles(float duration, GridSize grid) { return fadeOut(duration, grid, FadeOutTiles::Way::Down); }

GridAction* turnOffTiles(float duration, GridSize grid, unsigned seed) {
    auto* a = make<TurnOffTiles>(duration, grid, true, true);
    a->seed = seed;
    return a;
}

GridAction* wavesTiles3D(float duration, GridSize grid, unsigned waves, float amplitude) {
    return wavy<WavesTiles3D>(duration, grid, true, waves, amplitude);
}

GridAction* jumpTiles3D(float duration, GridSize grid, unsigned jumps, float amplitude) {
    auto* a = make<JumpTiles3D>(duration, grid, true, false);
    a->jumps = jumps;
    a->amplitude = amplitude;
    return a;
}

GridAction* lens3D(float duration, GridSize grid, Point center, float radius) {
    auto* a = make<Lens3D>(duration, grid, false, false);
    a->center = center;
    a->radius = radius;
    return a;
}

GridAction* flipX3D(float duration) {
    auto* a = make<Flip3D>(duration, GridSize{1, 1}, false, false);
    a->aboutVertical = true;
    return a;
}

GridAction* flipY3D(float duration) {
    auto* a = make<Flip3D>(duration, GridSize{1, 1}, false, false);
    a->aboutVertical = false;
    return a;
}

GridAction* flip3D(float duration, Point axis) {
    const float length = std::hypot(axis.x, axis.y);
    if (!(length > 0) || !std::isfinite(length)) {
        ENGINE_MISUSE("flip3D: no axis direction, turning about the vertical");
        return flipX3D(duration);
    }
    auto* a = make<Flip3D>(duration, GridSize{1, 1}, false, false);
    a->axis = Point(axis.x / length, axis.y / length);
    return a;
}

GridAction* splitRows(float duration, unsigned rows) {
    if (rows == 0) ENGINE_MISUSE("splitRows: 0 rows, using 1");
    auto* a = make<Split>(duration, GridSize{1, int(std::max(1u, rows))}, true, true);
    a->rows = true;
    return a;
}

GridAction* splitCols(float duration, unsigned columns) {
    if (columns == 0) ENGINE_MISUSE("splitCols: 0 columns, using 1");
    auto* a = make<Split>(duration, GridSize{int(std::max(1u, columns)), 1}, true, true);
    a->rows = false;
    return a;
}

}  // namespace effects

}  // namespace engine
