// Progress timers: a sprite uncovered by percentage as a bar or a radial wipe.
#include <algorithm>
#include <cmath>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
// Cuts a percentage of a sprite's picture into a mesh and draws that mesh in place of the sprite.
// The timer retains the sprite but doesn't add it as a child; it only reads its texture,
// rectangle, flips, colour and opacity. The setters mostly store state, and geometry() works out
// the vertices afresh for each draw() in the timer's own content space. draw() then moves them to
// window space and submits them as one batch.
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kEpsilon = 1e-6f;

float clamp01(float v) { return std::isnan(v) ? 0 : std::min(1.0f, std::max(0.0f, v)); }
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->anchor_ = Point(0.5f, 0.5f);
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    // Retaining the new sprite before releasing the old one keeps it alive even if the old one
    // held its last other reference.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    // The size is copied once, here, so a later resize of the sprite doesn't reach the timer. A
    // null sprite leaves the previous size in place.
    if (sprite_) setContentSize(sprite_->getContentSize());
}

void ProgressTimer::setPercentage(float p) {
    if (std::isnan(p)) {
        ENGINE_MISUSE("ProgressTimer: percentage is not a number, using 0");
        p = 0;
    }
    percentage_ = std::min(100.0f, std::max(0.0f, p));
}

ProgressTimer::Geometry ProgressTimer::geometry(float opacity) const {
    Geometry g;
    if (!sprite_ || !sprite_->getTexture()) return g;
    float p = percentage_ / 100.0f;
    if (p <= 0) return g;
    Texture* tex = sprite_->getTexture();
    float tw = float(tex->width()), th = float(tex->height());
    if (tw <= 0 || th <= 0) return g;
    const Rect& tr = sprite_->getTextureRect();
    // The rectangle is in pixels with y running down, so minY is the top of the picture.
    float u0 = tr.minX() / tw, u1 = tr.maxX() / tw, vTop = tr.minY() / th, vBottom = tr.maxY() / th;
    if (sprite_->isFlipX()) std::swap(u0, u1);
    if (sprite_->isFlipY()) std::swap(vTop, vBottom);
    Size cs = getContentSize();
    Color3B rgb = sprite_->getColor();
    float alpha = clamp01(opacity) * float(sprite_->getOpacity()) / 255.0f;
    Color4B color{rgb.r, rgb.g, rgb.b, static_cast<uint8_t>(std::lround(alpha * 255.0f))};
    // (nx, ny): fractions of the content, y up.
    auto add = [&](float nx, float ny) {
        Vertex v;
        v.x = nx * cs.width;
        v.y = ny * cs.height;
        v.u = u0 + (u1 - u0) * nx;
        v.v = vBottom + (vTop - vBottom) * ny;
        v.color = color;
        g.vertices.push_back(v);
    };

    Point mid(clamp01(midpoint_.x), clamp01(midpoint_.y));
    if (type_ == Type::Bar) {
        // Mirroring the midpoint makes the bar grow from the opposite side: a midpoint x of 0
        // becomes 1.
        if (reverse_) mid = Point(1 - mid.x, 1 - mid.y);
        // Along an axis with rate 1 the visible part is p of the picture; with
        // rate 0 the axis is always whole. The midpoint says where it grows from.
        float fx = 1 - clamp01(barChangeRate_.x) * (1 - p);
        float fy = 1 - clamp01(barChangeRate_.y) * (1 - p);
        // The hidden part is split around the midpoint. With rate (1, 0), 25 % and midpoint x 0.5,
        // fx is 0.25 and x0 is 0.375, so the bar spans 0.375 to 0.625 at full height.
        float x0 = mid.x * (1 - fx), y0 = mid.y * (1 - fy);
        add(x0, y0);
        add(x0 + fx, y0);
        add(x0, y0 + fy);
        add(x0 + fx, y0 + fy);
        g.indices = {0, 1, 2, 2, 1, 3};
        return g;
    }

    // Radial: angles clockwise from straight up (mirrored when reversed).
    float sign = reverse_ ? -1.0f : 1.0f;
    float sweep = p * kTwoPi;
    auto angleOf = [&](float x, float y) {
        // Passing x before y to atan2 puts zero at straight up and makes angles grow clockwise;
        // negative results wrap into 0 to two pi.
        float a = std::atan2(sign * (x - mid.x), y - mid.y);
        return a < 0 ? a + kTwoPi : a;
    };
    auto edgePoint = [&](float angle) {
        float dx = sign * std::sin(angle), dy = std::cos(angle);
        // A ray leaves the midpoint and the nearest side of the unit square in its direction wins.
        // Components within kEpsilon of zero are skipped, which avoids dividing by almost nothing.
        float t = 1e9f;
        if (dx > kEpsilon) t = std::min(t, (1 - mid.x) / dx);
        if (dx < -kEpsilon) t = std::min(t, -mid.x / dx);
        if (dy > kEpsilon) t = std::min(t, (1 - mid.y) / dy);
        if (dy < -kEpsilon) t = std::min(t, -mid.y / dy);
        return Point(clamp01(mid.x + t * dx), clamp01(mid.y + t * dy));
    };
    std::vector<std::pair<float, Point>> corners;
    for (Point c : {Point(1, 1), Point(1, 0), Point(0, 0), Point(0, 1)}) {
        float a = angleOf(c.x, c.y);
        // A corner at angle zero is already the start point, and one on the midpoint has no
        // direction, so both are left out.
        if (a > kEpsilon && a < sweep && !(c.x == mid.x && c.y == mid.y)) corners.emplace_back(a, c);
    }
    // The fan needs its rim in sweep order, which the fixed corner list doesn't give. At 50 % from
    // the centre the rim is top middle, (1, 1), (1, 0), bottom middle: five vertices with the
    // midpoint, three triangles.
    std::sort(corners.begin(), corners.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    add(mid.x, mid.y);
    Point start = edgePoint(0);
    add(start.x, start.y);
    for (auto& [a, c] : corners) add(c.x, c.y);
    Point end = edgePoint(sweep);
    add(end.x, end.y);
    for (int i = 1; i + 1 < int(g.vertices.size()); ++i) g.indices.insert(g.indices.end(), {0, i, i + 1});
    return g;
}

void ProgressTimer::draw(Renderer& r, const AffineTransform& toWindow, float opacity) {
    Geometry g = geometry(opacity);
    // Empty indices also cover a missing sprite or texture, so sprite_ can be dereferenced below.
    if (g.indices.empty()) return;
    for (Vertex& v : g.vertices) {
        Point p = toWindow.apply(Point(v.x, v.y));
        v.x = p.x;
        v.y = p.y;
    }
    r.drawTriangles(sprite_->getTexture(), g.vertices.data(), int(g.vertices.size()), g.indices.data(),
                    int(g.indices.size()), BlendMode::Alpha);
}

}  // namespace engine
