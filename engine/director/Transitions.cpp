// The scene transitions. One class serves every kind: the lifecycle (who gets
// onEnter / onExit, touches off, the hand-over) is shared, and drawing is a
// switch over the kind. Kinds that only move, scale or turn whole scenes draw
// the scenes directly with an extra transform. The tile, split and flip kinds
// capture a scene into a window-sized picture and run the grid effect of that
// name on it (driven by the transition's progress, not the action manager);
// the wipes and the page curl show such a picture through meshes of their own.
//
// The transition never changes the scenes' own properties: the director's
// scene-change rule owns their scale, and whatever we did to them would have
// to be undone at the hand-over.
#include "engine/director/Transitions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/actions/GridEffects.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float easeOut(float t) { return 1 - (1 - t) * (1 - t); }
float easeIn(float t) { return t * t; }

AffineTransform translate(float x, float y) {
    AffineTransform m;
    m.tx = x;
    m.ty = y;
    return m;
}

// Scale s and a clockwise turn of degrees about the point (px, py).
AffineTransform scaleRotateAbout(float s, float degrees, float px, float py) {
    float r = degrees * kPi / 180.0f;
    float c = std::cos(r) * s, sn = std::sin(r) * s;
    AffineTransform m;
    m.a = c;
    m.b = -sn;
    m.c = sn;
    m.d = c;
    m.tx = px - (m.a * px + m.c * py);
    m.ty = py - (m.b * px + m.d * py);
    return m;
}

// Node::cleanup covers one node; a scene dropped for good takes its whole
// tree's actions and timers with it.
void cleanupTree(Node* node) {
    node->cleanup();
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) cleanupTree(child);
}

Color4B withAlpha(float alpha) { return Color4B{255, 255, 255, uint8_t(clamp01(alpha) * 255 + 0.5f)}; }

// Scale s about the point (px, py).
AffineTransform scaleAbout(float s, float px, float py) { return scaleRotateAbout(s, 0, px, py); }

// The mirror image across the line through (px, py) along the unit (ux, uy).
AffineTransform mirrorAcross(float ux, float uy, float px, float py) {
    AffineTransform m;
    m.a = 2 * ux * ux - 1;
    m.b = 2 * ux * uy;
    m.c = 2 * ux * uy;
    m.d = 2 * uy * uy - 1;
    m.tx = px - (m.a * px + m.c * py);
    m.ty = py - (m.b * px + m.d * py);
    return m;
}

}  // namespace

// Also the scheduler's target for the per-frame tick, so the transition's own
// node schedule stays free for whoever squeezes or pauses it.
struct TransitionScene::Impl : public Ref {
    explicit Impl(TransitionScene* o) : owner(o) {}
    ~Impl() override {
        if (effect) {
            if (effect->getTarget()) effect->stop();
            effect->release();
        }
        if (effectTarget) effectTarget->release();
        if (outPicture) outPicture->release();
        if (inPicture) inPicture->release();
    }

    TransitionScene* owner;
    double elapsed = 0;     // kept in double so a fixed step lands on the duration
    bool ticking = false;
    bool enteredIn = false;  // we sent onEnter to the incoming scene
    Texture* outPicture = nullptr;
    Texture* inPicture = nullptr;
    // The grid effect of the tile, split and flip kinds, started on a bare
    // window-sized node that only holds its grid (it is never drawn itself).
    GridAction* effect = nullptr;
    Node* effectTarget = nullptr;
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    // Window size in points and the transform of the transition itself.
    float W = 480, H = 320;
    AffineTransform base;
    float opacity = 1;

    void tick(float dt) {
        elapsed += dt;
        owner->elapsed_ = float(std::min(elapsed, double(owner->duration_)));
        if (elapsed >= double(owner->duration_)) owner->finish();
    }
    void startTicking() {
        if (ticking) return;
        ticking = true;
        Scheduler::shared().schedule(this, scheduleSelector(&Impl::tick), 0, Scheduler::kRepeatForever, 0, false);
    }
    void stopTicking() {
        if (!ticking) return;
        ticking = false;
        Scheduler::shared().unschedule(this, scheduleSelector(&Impl::tick));
    }

    // ------------------------------------------------------------ drawing helpers

    void drawScene(Renderer& r, Scene* scene, const AffineTransform& extra) {
        if (scene) scene->visit(r, extra.concat(base), opacity);
    }

    // The scene drawn into a window-sized picture; nullptr when the renderer
    // has no render targets (callers then draw the scene directly).
    Texture* capture(Renderer& r, Scene* scene, Texture*& picture) {
        if (!scene) return nullptr;
        const GLView::Viewport view = GLView::shared().viewportOn(r.surfacePixels());
        const int w = std::max(1, int(std::lround(view.widthPixels))), h = std::max(1, int(std::lround(view.heightPixels)));
        if (picture && (picture->width() != w || picture->height() != h)) {
            picture->release();
            picture = nullptr;
        }
        if (!picture) picture = r.createRenderTarget(w, h);
        if (!picture) return nullptr;
        r.pushTarget(picture, true, Color4B{0, 0, 0, 255});
        scene->visit(r, AffineTransform::identity(), 1.0f);
        r.popTarget();
        return picture;
    }

    // Texture coordinates of a window point in a window-sized picture.
    Vertex vertexAt(float srcX, float srcY, Point dst, Color4B color) const {
        Vertex v;
        Point p = base.apply(dst);
        v.x = p.x;
        v.y = p.y;
        v.u = srcX / W;
        v.v = 1 - srcY / H;
        v.color = color;
        return v;
    }
    void beginMesh() {
        vertices.clear();
        indices.clear();
    }
    // A source rectangle of the picture shown at four destination corners
    // (bottom-left, bottom-right, top-left, top-right).
    void addQuad(const Rect& src, const Point dst[4], Color4B color) {
        int b = int(vertices.size());
        vertices.push_back(vertexAt(src.minX(), src.minY(), dst[0], color));
        vertices.push_back(vertexAt(src.maxX(), src.minY(), dst[1], color));
        vertices.push_back(vertexAt(src.minX(), src.maxY(), dst[2], color));
        vertices.push_back(vertexAt(src.maxX(), src.maxY(), dst[3], color));
        indices.insert(indices.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
    }
    // A polygon of window points shown in place, as a fan from its first
    // point (star-shaped polygons around that point are fine).
    void addFan(const std::vector<Point>& poly, Color4B color) {
        // Repeated points would make zero-area triangles, which software
        // rasterisers may take for parts of a rectangle.
        std::vector<Point> pts;
        for (const Point& p : poly) {
            bool repeat = !pts.empty() && std::fabs(pts.back().x - p.x) < 1e-3f && std::fabs(pts.back().y - p.y) < 1e-3f;
            if (!repeat) pts.push_back(p);
        }
        while (pts.size() > 1 && std::fabs(pts.back().x - pts.front().x) < 1e-3f &&
               std::fabs(pts.back().y - pts.front().y) < 1e-3f)
            pts.pop_back();
        if (pts.size() < 3) return;
        int b = int(vertices.size());
        for (const Point& p : pts) vertices.push_back(vertexAt(p.x, p.y, p, color));
        for (int i = 1; i + 1 < int(pts.size()); ++i) indices.insert(indices.end(), {b, b + i, b + i + 1});
    }
    void flush(Renderer& r, Texture* picture) {
        if (!indices.empty() && picture)
            r.drawTriangles(picture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()),
                            BlendMode::Alpha);
        beginMesh();
    }
    void fullPicture(Renderer& r, Texture* picture, float alpha) {
        beginMesh();
        Point dst[4] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
        addQuad(Rect(0, 0, W, H), dst, withAlpha(alpha * opacity));
        flush(r, picture);
    }
    void solid(Renderer& r, Color3B c, float alpha) {
        Point corners[4] = {base.apply(Point(0, 0)), base.apply(Point(W, 0)), base.apply(Point(W, H)),
                            base.apply(Point(0, H))};
        r.drawSolidQuad(corners, Color4B{c.r, c.g, c.b, uint8_t(clamp01(alpha * opacity) * 255 + 0.5f)});
    }

    // The effect of this kind (made on first use), stepped to progress t on a
    // window-sized grid; nullptr for the kinds drawn otherwise.
    GridBase* effectGrid(TransitionKind kind, float t) {
        if (!effect) {
            const GridSize tiles{16, 10};
            const float d = owner->duration_;
            switch (kind) {
                case TransitionKind::FadeTilesBottomLeft: effect = effects::fadeOutBLTiles(d, tiles); break;
                case TransitionKind::FadeTilesDown: effect = effects::fadeOutDownTiles(d, tiles); break;
                case TransitionKind::FadeTilesTopRight: effect = effects::fadeOutTRTiles(d, tiles); break;
                case TransitionKind::FadeTilesUp: effect = effects::fadeOutUpTiles(d, tiles); break;
                case TransitionKind::TurnOffTiles: effect = effects::turnOffTiles(d, tiles, Random::next32()); break;
                case TransitionKind::SplitCols: effect = effects::splitCols(d, 3); break;
                case TransitionKind::SplitRows: effect = effects::splitRows(d, 3); break;
                case TransitionKind::FlipX:
                case TransitionKind::ZoomFlipX: effect = effects::flipX3D(d); break;
                case TransitionKind::FlipY:
                case TransitionKind::ZoomFlipY: effect = effects::flipY3D(d); break;
                case TransitionKind::FlipAngular:
                case TransitionKind::ZoomFlipAngular: effect = effects::flip3D(d, Point(W, H)); break;
                default: return nullptr;
            }
            effect->retain();
            effectTarget = Node::create();
            effectTarget->retain();
        }
        // (Re)started whenever the window changes size, so the mesh covers it.
        if (!effect->getTarget() || effectTarget->getContentSize() != Size(W, H)) {
            if (effect->getTarget()) effect->stop();
            effectTarget->setContentSize(Size(W, H));
            effect->startWithTarget(effectTarget);
        }
        effect->update(clamp01(t));
        return effect->grid();
    }

    // Shows picture through a grid deformed by a function of each corner,
    // seen in the engine's perspective from above the window centre.
    template <class Deform>
    void drawMesh3D(Renderer& r, Texture* picture, int cols, int rows, Deform deform) {
        const Perspective lens{Point(W / 2, H / 2), 1.5f * std::max(W, H)};
        struct P {
            Point p;
            float z;
            Color4B c;
        };
        std::vector<P> grid(size_t(cols + 1) * (rows + 1));
        for (int y = 0; y <= rows; ++y) {
            for (int x = 0; x <= cols; ++x) {
                float sx = W * x / cols, sy = H * y / rows;
                Vertex3 v;
                Color4B c = withAlpha(opacity);
                deform(sx, sy, v, c);
                grid[size_t(y) * (cols + 1) + x] = {lens.project(v), v.z, c};
            }
        }
        beginMesh();
        for (int y = 0; y <= rows; ++y) {
            for (int x = 0; x <= cols; ++x) {
                const P& g = grid[size_t(y) * (cols + 1) + x];
                vertices.push_back(vertexAt(W * x / cols, H * y / rows, g.p, g.c));
            }
        }
        struct Tri {
            int a, b, c;
            float z;
        };
        std::vector<Tri> tris;
        tris.reserve(size_t(cols) * rows * 2);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                int bl = y * (cols + 1) + x, br = bl + 1, tl = bl + cols + 1, tr = tl + 1;
                float z1 = grid[bl].z + grid[br].z + grid[tl].z, z2 = grid[br].z + grid[tr].z + grid[tl].z;
                tris.push_back({bl, br, tl, z1});
                tris.push_back({br, tr, tl, z2});
            }
        }
        // Painter's order: what is nearer the viewer is drawn later.
        std::stable_sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.z < b.z; });
        for (const Tri& t : tris) indices.insert(indices.end(), {t.a, t.b, t.c});
        flush(r, picture);
    }

    // ------------------------------------------------------------ the kinds

    void draw(Renderer& r, TransitionKind kind, float t);
    void drawTiles(Renderer& r, TransitionKind kind, float t);
    void drawProgress(Renderer& r, TransitionKind kind, float t);
    void drawFlip(Renderer& r, TransitionKind kind, float t);
    void drawPageTurn(Renderer& r, float t);
    void drawJumpZoom(Renderer& r, float t);
};

void TransitionScene::Impl::draw(Renderer& r, TransitionKind kind, float t) {
    Scene* in = owner->in_;
    Scene* out = owner->out_;
    const AffineTransform id = AffineTransform::identity();
    switch (kind) {
        case TransitionKind::CrossFade: {
            drawScene(r, out, id);
            if (Texture* p = capture(r, in, inPicture)) fullPicture(r, p, t);
            else if (t >= 0.5f) drawScene(r, in, id);
            break;
        }
        case TransitionKind::FadeColor: {
            // Out to the colour in the first half, in from it in the second.
            // (A tinted copy of the scene instead of the overlay costs the
            // same in software: both are one per-pixel pass.)
            if (t < 0.5f) {
                drawScene(r, out, id);
                solid(r, owner->color_, t * 2);
            } else {
                drawScene(r, in, id);
                solid(r, owner->color_, (1 - t) * 2);
            }
            break;
        }
        case TransitionKind::MoveInLeft:
        case TransitionKind::MoveInRight:
        case TransitionKind::MoveInTop:
        case TransitionKind::MoveInBottom:
        case TransitionKind::SlideInLeft:
        case TransitionKind::SlideInRight:
        case TransitionKind::SlideInTop:
        case TransitionKind::SlideInBottom: {
            float dx = 0, dy = 0;  // where the incoming scene starts
            switch (kind) {
                case TransitionKind::MoveInLeft: case TransitionKind::SlideInLeft: dx = -W; break;
                case TransitionKind::MoveInRight: case TransitionKind::SlideInRight: dx = W; break;
                case TransitionKind::MoveInTop: case TransitionKind::SlideInTop: dy = H; break;
                default: dy = -H; break;
            }
            float e = easeOut(t);
            const bool slide = kind == TransitionKind::SlideInBottom || kind == TransitionKind::SlideInLeft ||
                               kind == TransitionKind::SlideInRight || kind == TransitionKind::SlideInTop;
            drawScene(r, out, slide ? translate(-dx * e, -dy * e) : id);
            drawScene(r, in, translate(dx * (1 - e), dy * (1 - e)));
            break;
        }
        case TransitionKind::ShrinkGrow: {
            float e = easeOut(t);
            drawScene(r, out, scaleRotateAbout(1 - e, 0, W * 2 / 3, H / 2));
            drawScene(r, in, scaleRotateAbout(e, 0, W / 3, H / 2));
            break;
        }
        case TransitionKind::RotoZoom: {
            // Two turns while shrinking away, then two turns while growing in.
            if (t < 0.5f) {
                float a = t * 2;
                drawScene(r, out, scaleRotateAbout(1 - a, 720 * a, W / 2, H / 2));
            } else {
                float a = (1 - t) * 2;
                drawScene(r, in, scaleRotateAbout(1 - a, -720 * a, W / 2, H / 2));
            }
            break;
        }
        case TransitionKind::JumpZoom: drawJumpZoom(r, t); break;
        case TransitionKind::FadeTilesBottomLeft:
        case TransitionKind::FadeTilesDown:
        case TransitionKind::FadeTilesTopRight:
        case TransitionKind::FadeTilesUp:
        case TransitionKind::TurnOffTiles:
        case TransitionKind::SplitCols:
        case TransitionKind::SplitRows: drawTiles(r, kind, t); break;
        case TransitionKind::Progress:
        case TransitionKind::ProgressHorizontal:
        case TransitionKind::ProgressVertical:
        case TransitionKind::ProgressInOut:
        case TransitionKind::ProgressOutIn:
        case TransitionKind::ProgressRadialCW:
        case TransitionKind::ProgressRadialCCW: drawProgress(r, kind, t); break;
        case TransitionKind::FlipX:
        case TransitionKind::FlipY:
        case TransitionKind::FlipAngular:
        case TransitionKind::ZoomFlipX:
        case TransitionKind::ZoomFlipY:
        case TransitionKind::ZoomFlipAngular: drawFlip(r, kind, t); break;
        case TransitionKind::PageTurn: drawPageTurn(r, t); break;
    }
}

void TransitionScene::Impl::drawJumpZoom(Renderer& r, float t) {
    // Outgoing: shrink to half, then jump away to the left. Incoming: jump in
    // from the right at half size, then grow.
    auto place = [&](float scale, float dx, float dy) {
        AffineTransform m = scaleRotateAbout(scale, 0, W / 2, H / 2);
        m.tx += dx;
        m.ty += dy;
        return m;
    };
    if (t < 0.5f) {
        float a = t * 2;
        float s = 1 - 0.5f * clamp01(a * 2);
        float j = clamp01(a * 2 - 1);
        drawScene(r, owner->out_, place(s, -W * j, H * 0.25f * std::sin(kPi * j)));
    } else {
        float b = t * 2 - 1;
        float j = clamp01(b * 2);
        float s = 0.5f + 0.5f * clamp01(b * 2 - 1);
        drawScene(r, owner->in_, place(s, W * (1 - j), H * 0.25f * std::sin(kPi * j)));
    }
}

void TransitionScene::Impl::drawTiles(Renderer& r, TransitionKind kind, float t) {
    // The outgoing scene comes apart over the incoming one.
    drawScene(r, owner->in_, AffineTransform::identity());
    Texture* p = capture(r, owner->out_, outPicture);
    if (!p) {
        if (t < 0.5f) drawScene(r, owner->out_, AffineTransform::identity());
        return;
    }
    const bool split = kind == TransitionKind::SplitCols || kind == TransitionKind::SplitRows;
    if (GridBase* g = effectGrid(kind, split ? easeIn(t) : t)) g->draw(r, p, base, opacity);
}

void TransitionScene::Impl::drawProgress(Renderer& r, TransitionKind kind, float t) {
    // The revealed scene is the incoming one, shown through a growing shape
    // over the outgoing one; ProgressOutIn instead keeps a shrinking window of
    // the outgoing scene over the incoming one.
    bool outIn = kind == TransitionKind::ProgressOutIn;
    Scene* under = outIn ? owner->in_ : owner->out_;
    Scene* over = outIn ? owner->out_ : owner->in_;
    drawScene(r, under, AffineTransform::identity());
    Texture* p = capture(r, over, outIn ? outPicture : inPicture);
    if (!p) {
        if ((t >= 0.5f) != outIn) drawScene(r, over, AffineTransform::identity());
        return;
    }
    std::vector<Point> poly;
    const float cx = W / 2, cy = H / 2;
    switch (kind) {
        case TransitionKind::ProgressHorizontal:
            poly = {{0, 0}, {W * t, 0}, {W * t, H}, {0, H}};
            break;
        case TransitionKind::ProgressVertical:
            poly = {{0, 0}, {W, 0}, {W, H * t}, {0, H * t}};
            break;
        case TransitionKind::ProgressInOut:
        case TransitionKind::ProgressOutIn: {
            float s = outIn ? 1 - t : t;
            float hw = W / 2 * s, hh = H / 2 * s;
            poly = {{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}};
            break;
        }
        case TransitionKind::ProgressRadialCW:
        case TransitionKind::ProgressRadialCCW: {
            // A sector from twelve o'clock. Between the sweep's two ends only
            // the window's corners need points: the edges between them are
            // straight.
            float dir = kind == TransitionKind::ProgressRadialCW ? 1.0f : -1.0f;
            float sweep = 2 * kPi * t;
            auto edgePoint = [&](float phi) {
                float dx = dir * std::sin(phi), dy = std::cos(phi);
                float sx = dx > 1e-6f ? (W - cx) / dx : dx < -1e-6f ? -cx / dx : 1e9f;
                float sy = dy > 1e-6f ? (H - cy) / dy : dy < -1e-6f ? -cy / dy : 1e9f;
                float s = std::min(sx, sy);
                return Point(cx + dx * s, cy + dy * s);
            };
            // Clockwise angles of the corners from twelve o'clock.
            float a = std::atan2(W / 2, H / 2);
            std::array<float, 4> corners = {a, kPi - a, kPi + a, 2 * kPi - a};
            poly.push_back(Point(cx, cy));
            poly.push_back(edgePoint(0));
            // The corners sit at the same angles either way round.
            for (float c : corners)
                if (c < sweep) poly.push_back(edgePoint(c));
            poly.push_back(edgePoint(sweep));
            break;
        }
        default: {
            // The generic progress: a diagonal wipe from the bottom-left corner,
            // the half plane x / W + y / H <= 2t clipped to the window.
            float k = 2 * t;
            std::vector<Point> rect = {{0, 0}, {W, 0}, {W, H}, {0, H}};
            auto f = [&](Point q) { return q.x / W + q.y / H - k; };
            for (size_t i = 0; i < rect.size(); ++i) {
                Point a = rect[i], b = rect[(i + 1) % rect.size()];
                float fa = f(a), fb = f(b);
                if (fa <= 0) poly.push_back(a);
                if ((fa < 0) != (fb < 0) && fa != fb) {
                    float s = fa / (fa - fb);
                    poly.push_back(Point(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s));
                }
            }
            break;
        }
    }
    beginMesh();
    addFan(poly, withAlpha(opacity));
    flush(r, p);
}

void TransitionScene::Impl::drawFlip(Renderer& r, TransitionKind kind, float t) {
    // One half turn of the flip effect: the outgoing scene on the front face
    // up to edge-on, the incoming one on the back face after it (shown through
    // a mirror, as the back of a turned card reads mirrored). Zoom kinds
    // shrink to half size at the middle. The eye sits off the turning axis, so
    // the face near edge-on is seen at a slant rather than as a line over a
    // black window.
    bool zoom = kind == TransitionKind::ZoomFlipX || kind == TransitionKind::ZoomFlipY ||
                kind == TransitionKind::ZoomFlipAngular;
    float ux = 0, uy = 1;  // the turning axis: a horizontal flip turns about the vertical
    if (kind == TransitionKind::FlipY || kind == TransitionKind::ZoomFlipY) {
        ux = 1;
        uy = 0;
    } else if (kind == TransitionKind::FlipAngular || kind == TransitionKind::ZoomFlipAngular) {
        float len = std::sqrt(W * W + H * H);
        ux = W / len;  // along the window's diagonal
        uy = H / len;
    }
    bool first = t < 0.5f;
    Scene* scene = first ? owner->out_ : owner->in_;
    Texture* p = capture(r, scene, first ? outPicture : inPicture);
    GridBase* g = p ? effectGrid(kind, t) : nullptr;
    if (!g) {
        drawScene(r, scene, AffineTransform::identity());
        return;
    }
    // Off the axis by a third of the window, on the same side of the window in
    // both halves (the mirror moves it across for the back face).
    float side = first ? 1.0f : -1.0f;
    g->setPerspective(Perspective{Point(W / 2 - side * uy * W / 3, H / 2 + side * ux * H / 3), 1.5f * std::max(W, H)});
    AffineTransform toWindow = zoom ? scaleAbout(1 - 0.5f * std::sin(kPi * t), W / 2, H / 2) : AffineTransform::identity();
    if (!first) toWindow = mirrorAcross(ux, uy, W / 2, H / 2).concat(toWindow);
    float dim = 1 - 0.4f * std::sin(kPi * t);  // a turned face catches less light
    g->draw(r, p, toWindow.concat(base), opacity, uint8_t(dim * 255));
}

void TransitionScene::Impl::drawPageTurn(Renderer& r, float t) {
    // The outgoing scene is a page lifted at its bottom-right corner and rolled
    // over a cylinder whose axis sweeps towards the top left; the rolled part
    // lies face down on the rest and leaves the window, showing the incoming
    // scene underneath.
    drawScene(r, owner->in_, AffineTransform::identity());
    Texture* p = capture(r, owner->out_, outPicture);
    if (!p) {
        if (t < 0.5f) drawScene(r, owner->out_, AffineTransform::identity());
        return;
    }
    const float nLen = std::sqrt(1.0f + 0.3f * 0.3f);
    const float nx = -1.0f / nLen, ny = 0.3f / nLen;  // direction of the sweep
    const float radius = H / 8;
    // Extent of the window along the sweep (relative to the centre).
    const float uMax = std::abs(nx) * W / 2 + std::abs(ny) * H / 2, uMin = -uMax;
    const float u0 = uMin + (uMax - uMin + kPi * radius / 2 + 1) * t;
    drawMesh3D(
        r, p, 32, 20,
        [&](float sx, float sy, Vertex3& v, Color4B& c) {
            float x = sx - W / 2, y = sy - H / 2;
            float u = x * nx + y * ny;
            float s = u0 - u;  // arc length behind the fold
            float du = 0, z = 0, light = 1;
            if (s > 0) {
                if (s < kPi * radius) {
                    float th = s / radius;
                    du = (u0 - radius * std::sin(th)) - u;
                    z = radius * (1 - std::cos(th));
                    light = 1 - 0.4f * th / kPi;
                } else {
                    du = (u0 + (s - kPi * radius)) - u;
                    z = 2 * radius;
                    light = 0.6f;
                }
            }
            v = Vertex3{W / 2 + x + du * nx, H / 2 + y + du * ny, z};
            uint8_t shade = uint8_t(light * 255);
            c = Color4B{shade, shade, shade, uint8_t(opacity * 255)};
        });
}

// ---------------------------------------------------------------- the scene

TransitionScene::TransitionScene() : impl_(new Impl(this)) {}

TransitionScene::~TransitionScene() {
    impl_->stopTicking();
    if (in_) in_->release();
    if (out_) out_->release();
    impl_->owner = nullptr;
    impl_->release();
}

float TransitionScene::progress() const {
    if (!(duration_ > 0)) return finished_ ? 1.0f : 0.0f;
    return clamp01(elapsed_ / duration_);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    TouchDispatcher::shared().setEnabled(false);
    // The outgoing scene is whatever runs as we take over; a transition made
    // while another scene was pending falls back to the one seen at creation.
    Scene* running = Director::shared().getRunningScene();
    if (running && running != this && running != out_) {
        running->retain();
        if (out_) out_->release();
        out_ = running;
    }
    if (out_ == in_ && out_) {
        out_->release();
        out_ = nullptr;
    }
    if (out_ && out_->isRunning()) out_->onExitTransitionDidStart();
    if (in_ && !in_->isRunning()) {
        in_->onEnter();
        impl_->enteredIn = true;
    }
    if (!finished_) impl_->startTicking();
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    impl_->stopTicking();
    elapsed_ = duration_;
    // The outgoing scene leaves the stage now, unless the director already
    // took it off when we replaced it.
    if (out_ && out_->isRunning()) {
        out_->onExit();
        cleanupTree(out_);
    }
    TouchDispatcher::shared().setEnabled(true);
    // The incoming scene is already running (we entered it), so the director
    // only swaps it in; the change hook sees (this, in_) like any replacement.
    if (in_) Director::shared().replaceScene(in_);
}

void TransitionScene::onExit() {
    impl_->stopTicking();
    Scene::onExit();
    TouchDispatcher::shared().setEnabled(true);
    if (!finished_) {
        // Replaced before the end: the incoming scene does not take over
        // from us (if the new change brings it in, it is entered again).
        if (in_ && impl_->enteredIn && in_->isRunning()) in_->onExit();
        if (out_ && out_->isRunning()) out_->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!finished_) {
        // A scene that the interrupting change puts on the stack stays alive.
        const auto& stack = Director::shared().sceneStack();
        auto onStack = [&](Scene* s) { return std::find(stack.begin(), stack.end(), s) != stack.end(); };
        if (in_ && !onStack(in_)) cleanupTree(in_);
        if (out_ && !onStack(out_)) cleanupTree(out_);
    }
}

void TransitionScene::visit(Renderer& r, const AffineTransform& parent, float parentOpacity) {
    if (!isVisible()) return;
    Size win = Director::shared().getWinSize();
    impl_->W = win.width > 0 ? win.width : 480;
    impl_->H = win.height > 0 ? win.height : 320;
    impl_->base = nodeToParentTransform().concat(parent);
    impl_->opacity = parentOpacity * (getOpacity() / 255.0f);
    impl_->draw(r, kind_, finished_ ? 1.0f : progress());
}

TransitionScene* createTransition(TransitionKind kind, float duration, Scene* scene, Color3B color) {
    if (!scene) {
        ENGINE_MISUSE("transition without an incoming scene");
        return nullptr;
    }
    int k = int(kind);
    if (k < 0 || k >= kTransitionKindCount) {
        ENGINE_MISUSE("unknown transition kind %d", k);
        return nullptr;
    }
    if (!std::isfinite(duration) || duration < 0) {
        ENGINE_MISUSE("transition duration %f: using 0", double(duration));
        duration = 0;
    }
    auto* t = new TransitionScene();
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->kind_ = kind;
    t->duration_ = duration;
    t->color_ = color;
    t->in_ = scene;
    scene->retain();
    if (Scene* running = Director::shared().getRunningScene(); running && running != scene) {
        running->retain();
        t->out_ = running;
    }
    t->autorelease();
    return t;
}

}  // namespace engine
