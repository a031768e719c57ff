// The particle system: emission, simulation and drawing of a parsed
// definition. Particles live in the system's own space, so they follow the
// node when it moves. All randomness comes from engine::Random, so a seeded
// run is repeatable.
#include <algorithm>
#include <cmath>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Scheduler.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Particles.h"

namespace engine {

namespace {

// Runs a particle effect from a loaded definition, on a pool whose size is fixed when the file is
// loaded. Each update emits what the rate has earned, ages the pool, moves what still lives and
// swaps out what has died; draw then turns the live part of the pool into one batch of textured
// quads. The live particles are the first count entries, a rule that emission, ageing and drawing
// share. Entering the tree starts the updates and leaving it stops them. With an unusable
// definition update returns at once and count stays 0.
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

// -1..1 from the engine's random source.
float randomMinus1To1() {
    // Both ends can occur: 0 gives -1 and 0xffffffff gives 1. The division is done in double
    // because a float cannot hold 0xffffffff exactly.
    return float(double(Random::next32()) / double(0xffffffffu)) * 2.0f - 1.0f;
}

// Colour, size, rotation and radius each carry a change per second, worked out once at birth, so a
// step is a multiply and an add.
struct Particle {
    Point pos;
    Point dir;  // gravity mode: velocity
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radial mode
    ParticleColor color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    // Seconds left; update drops the particle once this is no longer above zero.
    float timeToLive = 0;
};

// A soft white dot for definitions without a picture, made per system by the
// renderer in use (nullptr while no host set one).
Texture* makeDefaultParticleTexture() {
    Renderer* r = rendererOrNull();
    if (!r) return nullptr;
    Image image;
    image.width = image.height = 32;
    image.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Measured from the pixel's centre, so the dot is symmetric: columns 0 and 31 give
            // -0.96875 and 0.96875.
            float dx = (x + 0.5f - 16) / 16, dy = (y + 0.5f - 16) / 16;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = &image.rgba[size_t(y * 32 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Squaring makes the edge fall off softly. Pixel (16, 16) lies 0.044 from the centre,
            // so a is 0.956 and the alpha 232; the picture's corners lie beyond distance 1 and get
            // 0.
            p[3] = uint8_t(a * a * 255);
        }
    }
    return r->createTextureFromImage(image);
}

}  // namespace

struct ParticleSystem::Impl {
    std::string file;
    bool toldOverCover = false;  // the cover bound's log line, once per system
    ParticleDefinition def;
    std::vector<Particle> particles;  // capacity def.maxParticles
    // Entries below count are alive; those above it are spare slots with stale contents.
    unsigned count = 0;
    bool active = false;
    double elapsed = 0;
    // Particles earned but not yet emitted; the fraction carries over, so a low rate still emits
    // at short frames.
    double emitPending = 0;
    Texture* texture = nullptr;  // retained
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void emit(unsigned n) {
        // Keeps count within the pool. With 100 slots and 95 in use, a request for 20 makes 5. The
        // unsigned subtraction relies on count never passing maxParticles.
        n = std::min(n, def.maxParticles - count);
        for (unsigned i = 0; i < n; ++i) init(particles[count++]);
    }

    void init(Particle& p) {
        // The slot may still hold a dead particle, so every field goes back to its default before
        // the mode's own fields are set.
        p = Particle();
        p.timeToLive = std::max(0.0f, def.life + def.lifeVar * randomMinus1To1());
        p.pos = Point(def.sourcePosVar.x * randomMinus1To1(), def.sourcePosVar.y * randomMinus1To1());

        // Brace initialisation evaluates left to right, so the random draws come in a fixed order.
        // Adding or reordering draws in this method changes what a given seed produces.
        ParticleColor start{std::clamp(def.startColor.r + def.startColorVar.r * randomMinus1To1(), 0.0f, 1.0f),
                            std::clamp(def.startColor.g + def.startColorVar.g * randomMinus1To1(), 0.0f, 1.0f),
                            std::clamp(def.startColor.b + def.startColorVar.b * randomMinus1To1(), 0.0f, 1.0f),
                            std::clamp(def.startColor.a + def.startColorVar.a * randomMinus1To1(), 0.0f, 1.0f)};
        ParticleColor end{std::clamp(def.endColor.r + def.endColorVar.r * randomMinus1To1(), 0.0f, 1.0f),
                          std::clamp(def.endColor.g + def.endColorVar.g * randomMinus1To1(), 0.0f, 1.0f),
                          std::clamp(def.endColor.b + def.endColorVar.b * randomMinus1To1(), 0.0f, 1.0f),
                          std::clamp(def.endColor.a + def.endColorVar.a * randomMinus1To1(), 0.0f, 1.0f)};
        // A particle with no life left is born and dies in the same step:
        // its deltas stay zero rather than infinite.
        float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
        p.color = start;
        // Rates that carry the start colour to the end colour over the lifetime: alpha 1 to 0 in
        // 0.8 seconds gives -1.25 a second.
        p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                        (end.a - start.a) * inv};

        p.size = std::max(0.0f, def.startSize + def.startSizeVar * randomMinus1To1());
        // A negative end size means the particle keeps its starting size; no random number is
        // drawn for it then.
        if (def.endSize < 0) {
            p.deltaSize = 0;
        } else {
            float endSize = std::max(0.0f, def.endSize + def.endSizeVar * randomMinus1To1());
            p.deltaSize = (endSize - p.size) * inv;
        }
        float startSpin = def.startSpin + def.startSpinVar * randomMinus1To1();
        float endSpin = def.endSpin + def.endSpinVar * randomMinus1To1();
        p.rotation = startSpin;
        p.deltaRotation = (endSpin - startSpin) * inv;

        float a = (def.angle + def.angleVar * randomMinus1To1()) * kDegToRad;
        if (def.emitterType == ParticleDefinition::EmitterType::Gravity) {
            float speed = def.speed + def.speedVar * randomMinus1To1();
            p.dir = Point(std::cos(a) * speed, std::sin(a) * speed);
            p.radialAccel = def.radialAccel + def.radialAccelVar * randomMinus1To1();
            p.tangentialAccel = def.tangentialAccel + def.tangentialAccelVar * randomMinus1To1();
        } else {
            p.radius = std::max(0.0f, def.maxRadius + def.maxRadiusVar * randomMinus1To1());
            // The radius runs from maxRadius to minRadius over the lifetime: 100 to 20 in 2
            // seconds is -40 a second.
            p.deltaRadius = (def.minRadius - p.radius) * inv;
            p.angle = a;
            // Held in radians per second, since step adds it to an angle in radians.
            p.degreesPerSecond = (def.rotatePerSecond + def.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
            // Replaces the position drawn above, so the source variance has no effect in this
            // mode. The minus signs put the particle opposite its angle: angle 0 and radius 50
            // give (-50, 0). step uses the same formula, which avoids a jump on the first move.
            p.pos = Point(-std::cos(a) * p.radius, -std::sin(a) * p.radius);
        }
    }

    void step(Particle& p, float dt) {
        if (def.emitterType == ParticleDefinition::EmitterType::Gravity) {
            Point radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // At the origin there is no outward direction; radial stays zero, which avoids a
            // division by zero and leaves only gravity acting.
            if (len > 0) radial = Point(p.pos.x / len, p.pos.y / len);
            // The outward direction turned a quarter turn: (1, 0) becomes (0, 1).
            Point tangential(-radial.y, radial.x);
            Point accel = radial * p.radialAccel + tangential * p.tangentialAccel + def.gravity;
            // Velocity changes before position, so the new speed already counts in this step. From
            // rest with gravity -100 and dt 0.1, the velocity becomes -10 and the particle moves
            // by -1.
            p.dir = p.dir + accel * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
            p.pos = Point(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r = std::clamp(p.color.r + p.deltaColor.r * dt, 0.0f, 1.0f);
        p.color.g = std::clamp(p.color.g + p.deltaColor.g * dt, 0.0f, 1.0f);
        p.color.b = std::clamp(p.color.b + p.deltaColor.b * dt, 0.0f, 1.0f);
        p.color.a = std::clamp(p.color.a + p.deltaColor.a * dt, 0.0f, 1.0f);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
    }
};

ParticleSystem::ParticleSystem() : impl_(new Impl) {}

ParticleSystem::~ParticleSystem() {
    if (impl_->texture) impl_->texture->release();
    delete impl_;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    // The result is not checked: a file that fails still gives a node, one with an empty pool.
    system->initWithFile(plistFile);
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    Impl& impl = *impl_;
    if (impl.texture) impl.texture->release();
    // Cleared at once because a bad definition returns early below; a stale pointer would be
    // released again by the destructor.
    impl.texture = nullptr;
    impl.count = 0;
    impl.elapsed = 0;
    impl.emitPending = 0;
    impl.file = plistFile;
    impl.toldOverCover = false;
    impl.def = loadParticleDefinition(plistFile);
    // The whole pool is allotted here, so emitting never reallocates it and references to
    // particles stay good during an update.
    impl.particles.assign(impl.def.valid ? impl.def.maxParticles : 0, Particle());
    impl.active = impl.def.valid;
    if (!impl.def.valid) return false;
    if (!impl.def.textureFileName.empty()) {
        impl.texture = TextureCache::shared().addImage(impl.def.textureFileName);
        // Our own reference, matched by the release in the destructor or in the next load.
        if (impl.texture) impl.texture->retain();
    } else {
        impl.texture = makeDefaultParticleTexture();  // ours: already holds one reference
    }
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    // Stopped with every particle gone, it draws nothing and its update
    // changes nothing until resetSystem: no frame is needed for it.
    Scheduler::shared().setUpdateIdleQuery(this, [this] {
        const Impl& m = *impl_;
        return !m.def.valid || (!m.active && m.count == 0);
    });
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::stopSystem() {
    // Only emission ends; particles already alive go on until their time runs out.
    impl_->active = false;
    impl_->emitPending = 0;
}

void ParticleSystem::resetSystem() {
    impl_->count = 0;
    impl_->elapsed = 0;
    impl_->emitPending = 0;
    // An unusable definition stays inactive even after a reset.
    impl_->active = impl_->def.valid;
}

bool ParticleSystem::isActive() const { return impl_->active; }
unsigned ParticleSystem::particleCount() const { return impl_->count; }
bool ParticleSystem::isEmptyDefinition() const { return !impl_->def.valid; }
float ParticleSystem::duration() const { return impl_->def.valid ? impl_->def.duration : 0.0f; }

void ParticleSystem::update(float dt) {
    Impl& m = *impl_;
    // Written as a negated test so that a NaN dt is turned away too.
    if (!m.def.valid || !(dt > 0)) return;
    // A stall (debugger, a long load) must not emit or move a burst of
    // particles far out of range.
    dt = std::min(dt, 0.25f);

    if (m.active) {
        m.emitPending += double(dt) * m.def.emissionRate;
        double whole = std::floor(m.emitPending);
        unsigned room = m.def.maxParticles - m.count;
        // Compared as doubles first, since a huge whole number would not fit the unsigned
        // conversion.
        unsigned n = whole >= double(room) ? room : unsigned(whole);
        // Takes off the whole part even when the pool had no room, so no backlog builds up. At 100
        // a second and dt 0.016 the sum is 1.6: one is emitted and 0.6 is kept for the next
        // update.
        m.emitPending -= whole;
        m.emit(n);
        m.elapsed += dt;
        // Checked after emitting, so a duration of 0 still gets one step of emission. A negative
        // duration never ends.
        if (m.def.duration >= 0 && m.elapsed >= m.def.duration) stopSystem();
    }

    // Dead particles are replaced by the last live one (order is not kept).
    for (unsigned i = 0; i < m.count;) {
        Particle& p = m.particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            m.step(p, dt);
            ++i;
        } else {
            // The index stays put, because the particle moved into this slot has not been aged yet
            // in this update.
            p = m.particles[--m.count];
        }
    }

    if (!m.active && m.count == 0 && m.def.autoRemoveOnFinish && getParent()) {
        // The pool keeps us alive until the frame ends, after the scheduler
        // is done with this call.
        retain();
        autorelease();
        removeFromParent(true);
    }
}

void ParticleSystem::draw(Renderer& r, const AffineTransform& toWindow, float opacity) {
    Impl& m = *impl_;
    // Without a texture nothing is drawn, though update still moves the particles.
    if (m.count == 0 || !m.texture) return;
    m.vertices.resize(size_t(m.count) * 4);
    m.indices.resize(size_t(m.count) * 6);
    float nodeOpacity = std::clamp(opacity, 0.0f, 1.0f);  // visit has folded in our own opacity
    static const float kU[4] = {0, 1, 0, 1}, kV[4] = {1, 1, 0, 0};
    // Filling costs by the pixel: the window area the quads cover (each
    // quad's bounds cut to the window) is kept within kMaxCoveredWindows
    // windows a frame; quads past that are not drawn this frame.
    const Size win = GLView::shared().designResolutionSize();
    const double budget = double(kMaxCoveredWindows) * double(win.width) * double(win.height);
    double covered = 0;
    unsigned drawn = 0;
    for (unsigned i = 0; i < m.count; ++i) {
        const Particle& p = m.particles[i];
        float half = p.size * 0.5f;
        // Negated because the formula below turns counterclockwise for positive angles.
        float rad = -p.rotation * kDegToRad;  // clockwise degrees
        float c = std::cos(rad), s = std::sin(rad);
        const Point corners[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        // Adding 0.5 rounds to the nearest step; with components within 0..1 the largest value is
        // 255.5, which still becomes 255.
        Color4B color{uint8_t(p.color.r * 255 + 0.5f), uint8_t(p.color.g * 255 + 0.5f),
                      uint8_t(p.color.b * 255 + 0.5f), uint8_t(p.color.a * nodeOpacity * 255 + 0.5f)};
        // Slots are counted by drawn rather than i, so skipped particles leave no gap in the
        // batch.
        Vertex* quad = &m.vertices[size_t(drawn) * 4];
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            Point local(p.pos.x + corners[k].x * c - corners[k].y * s, p.pos.y + corners[k].x * s + corners[k].y * c);
            Point w = toWindow.apply(local);
            Vertex& v = quad[k];
            v.x = w.x;
            v.y = w.y;
            v.u = kU[k];
            v.v = kV[k];
            v.color = color;
            x0 = std::min(x0, w.x);
            y0 = std::min(y0, w.y);
            x1 = std::max(x1, w.x);
            y1 = std::max(y1, w.y);
        }
        // Bounds cut to the window: a quad wholly outside covers 0 and uses none of the budget.
        const double coverW = std::max(0.0, double(std::min(x1, win.width)) - double(std::max(x0, 0.0f)));
        const double coverH = std::max(0.0, double(std::min(y1, win.height)) - double(std::max(y0, 0.0f)));
        // NaN corners (a transform gone wrong) cover nothing drawable either way.
        const double area = std::isfinite(coverW * coverH) ? coverW * coverH : 0.0;
        if (covered + area > budget) {
            if (!m.toldOverCover) {
                m.toldOverCover = true;
                Log::write(kBadInputSeverity, kEngineTag,
                           "particle file %s: particles cover more than %d windows a frame; the rest are not drawn",
                           m.file.c_str(), kMaxCoveredWindows);
            }
            // Goes on rather than stopping, as a smaller later quad may still fit. In a 480 by 320
            // window the budget is 614400, so four quads that fill the window use it up and a
            // fifth is skipped.
            continue;
        }
        covered += area;
        int base = int(drawn) * 4;
        int* idx = &m.indices[size_t(drawn) * 6];
        // Corners run bottom left, bottom right, top left, top right; both triangles share the
        // edge between 1 and 2 and wind the same way.
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base + 1;
        idx[4] = base + 3;
        idx[5] = base + 2;
        ++drawn;
    }
    if (drawn == 0) return;
    r.drawTriangles(m.texture, m.vertices.data(), int(drawn) * 4, m.indices.data(), int(drawn) * 6,
                    m.def.blendMode());
}

}  // namespace engine
