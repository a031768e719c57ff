// Cost of the effects on a 1280 x 800 software target: a frame during a
// FadeColor and during a PageTurn transition, each as a ratio to a plain frame
// of the same scenes, one 300-particle system per frame (update + draw), and a
// hostile one: 10,000 particles of size 10,000, held to the covered-area bound.
//
// The scenes are level-like: a full-window picture, fifteen object pictures
// and a full-window frame with transparency. The game's generated assets are
// used when the build made them, painted stand-ins otherwise.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/render/Texture.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60;

// State shared by the benchmarks in this program: the target, two level scenes and two particle
// systems. The scenes and systems are retained here because the director's reset between
// benchmarks must not free them.
struct Fixture {
    std::unique_ptr<SdlRenderer> renderer;
    Scene* out = nullptr;
    Scene* in = nullptr;
    ParticleSystem* particles = nullptr;
    ParticleSystem* huge = nullptr;
    std::string tempDir;

    // Prefers the built asset and otherwise paints a w x h picture. The seed varies the colours,
    // so different objects get different textures, and alpha selects a see-through middle instead
    // of a solid picture.
    Sprite* picture(const std::string& file, int w, int h, bool alpha, int seed) {
        if (!FileUtils::assetPath(file).empty()) return Sprite::create(file);
        Texture* t = renderer->createTextureFromImage(
            bench::paintedPicture(w, h, alpha ? bench::Coverage::Border : bench::Coverage::Opaque, seed));
        Sprite* s = Sprite::createWithTexture(t);
        // Drops the creation reference, leaving the sprite to keep the texture alive.
        t->release();
        return s;
    }
    void addFullWindow(Scene* scene, Sprite* s) {
        s->setAnchorPoint(Point(0.5f, 0.5f));
        s->setPosition(240, 160);
        // Each axis is scaled on its own to fill the 480 x 320 window: a 1024 x 768 picture gets
        // about 0.469 across and 0.417 down.
        s->setScaleX(480.0f / s->getContentSize().width);
        s->setScaleY(320.0f / s->getContentSize().height);
        scene->addChild(s);
    }
    Scene* levelScene(int level) {
        char name[64];
        Scene* scene = Scene::create();
        std::snprintf(name, sizeof name, "Backgrounds-Level-%02d.png", level);
        addFullWindow(scene, picture(name, 1024, 768, false, level));
        for (int i = 0; i < 15; ++i) {
            std::snprintf(name, sizeof name, "Hidden Objects Backgrounds Level %02d (%d).png", level, i + 1);
            Sprite* s = picture(name, 96, 96, true, level * 20 + i);
            // Fits the longer side to 34 points, so a 96 x 96 picture is scaled by about 0.354.
            // The inner floor of 1 keeps an empty picture from dividing by zero.
            s->setScale(34.0f / std::max(1.0f, std::max(s->getContentSize().width, s->getContentSize().height)));
            // Five columns and three rows: i = 7 is column 2, row 1, and lands at (210, 160).
            s->setPosition(30.0f + float(i % 5) * 90.0f, 80.0f + float(i / 5) * 80.0f);
            scene->addChild(s);
        }
        addFullWindow(scene, picture("Frame.png", 1024, 768, true, 99));
        scene->retain();
        return scene;
    }

    Fixture() {
        Log::setStderrEnabled(false);
        renderer = bench::offscreenTarget();
        Director::shared().setOpenGLView(&GLView::shared());
        out = levelScene(1);
        in = levelScene(2);

        // 300 particles alive at any time: a one-second life refilled at 300/s.
        char dir[] = "/tmp/bench-effects-XXXXXX";
        tempDir = mkdtemp(dir) ? dir : "/tmp";
        std::string texture = FileUtils::assetPath("particle_star.png").empty() ? "" : "particle_star.png";
        std::ofstream(tempDir + "/bench300.plist")
            << "<plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>300</integer>"
               "<key>emissionRate</key><real>300</real>"
               "<key>particleLifespan</key><real>1</real>"
               "<key>duration</key><real>-1</real>"
               "<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>"
               "<key>speed</key><real>120</real><key>speedVariance</key><real>40</real>"
               "<key>gravityy</key><real>-60</real>"
               "<key>tangentialAcceleration</key><real>20</real>"
               "<key>startParticleSize</key><real>24</real><key>finishParticleSize</key><real>6</real>"
               "<key>rotationEnd</key><real>360</real>"
               "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
               "<key>startColorBlue</key><real>0.2</real><key>finishColorAlpha</key><real>0</real>"
               "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>"
               "<key>textureFileName</key><string>"
            << texture << "</string></dict></plist>";
        // A fixed seed set before the particles are made gives runs the same random sequence,
        // which keeps their timings comparable.
        Random::seed(42);
        particles = ParticleSystem::create(tempDir + "/bench300.plist");
        particles->retain();
        particles->setPosition(240, 160);
        // 120 steps of 1/60 s are two seconds, twice a particle's life, so the start-up phase is
        // over before anything is timed.
        for (int i = 0; i < 120; ++i) particles->update(kStep);  // reach the steady 300

        // Every one of them would cover the whole window many times over.
        std::ofstream(tempDir + "/huge.plist") << "<plist version=\"1.0\"><dict>"
                                                  "<key>maxParticles</key><integer>10000</integer>"
                                                  "<key>emissionRate</key><real>1e9</real>"
                                                  "<key>particleLifespan</key><real>1000</real>"
                                                  "<key>startParticleSize</key><real>10000</real>"
                                                  "</dict></plist>";
        huge = ParticleSystem::create(tempDir + "/huge.plist");
        huge->retain();
        huge->setPosition(240, 160);
        // One step at this rate asks for about 16.7 million particles, so maxParticles is the
        // limit that counts. The 1000 s life then keeps them from expiring while the benchmark
        // runs.
        huge->update(kStep);
    }

    // Shows out alone, or a transition of kind from out to in held at progress.
    void show(const TransitionKind* kind, float progress) {
        // Clears what the previous benchmark left running. The view has to be set again
        // afterwards, before a scene can run.
        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
        Director::shared().runWithScene(out);
        // This frame makes out the running scene. createTransition() is given only the incoming
        // scene, so the outgoing one has to be in place by the time the transition starts.
        Director::shared().drawFrame(kStep);
        if (kind) {
            const float duration = 2.0f;
            TransitionScene* t = createTransition(*kind, duration, in);
            Director::shared().replaceScene(t);
            // With a 2 s duration, progress 0.25 means 30 frames and 0.5 means 60. Rounding
            // matters because the float division may land just under a whole number, and
            // truncating would lose a frame.
            int steps = int(std::lround(progress * duration / kStep));
            for (int i = 0; i < steps; ++i) Director::shared().drawFrame(kStep);
        }
    }
    // Draws the current scene without advancing time, so a transition stays at the progress show()
    // reached and the iterations measure the same picture.
    void drawFrame() {
        renderer->beginFrame();
        Director::shared().drawScene(*renderer);
        renderer->endFrame();
    }
};

Fixture& fixture() {
    // Built on first use, after the benchmark library has read the command line. As a heap object
    // behind a static pointer, it is not destroyed at exit.
    static Fixture* f = new Fixture();
    return *f;
}

void frameLoop(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.drawFrame();
        // Makes the compiler treat memory as read and written here, so the drawing's stores cannot
        // be optimised away.
        benchmark::ClobberMemory();
    }
}

void BM_PlainFrame(benchmark::State& state) {
    // show() runs before the timed loop, so scene set-up does not count towards the frame cost.
    fixture().show(nullptr, 0);
    frameLoop(state);
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_FadeColorFrame(benchmark::State& state) {
    // A quarter of the way: the outgoing scene half covered by the colour.
    TransitionKind kind = TransitionKind::FadeColor;
    fixture().show(&kind, 0.25f);
    frameLoop(state);
}
BENCHMARK(BM_FadeColorFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PageTurnFrame(benchmark::State& state) {
    TransitionKind kind = TransitionKind::PageTurn;
    // Halfway through the turn, reached after 60 untimed frames.
    fixture().show(&kind, 0.5f);
    frameLoop(state);
}
BENCHMARK(BM_PageTurnFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The particle system's own cost per frame: one simulation step and its draw
// on top of whatever the surface holds.
void BM_Particles300(benchmark::State& state) {
    Fixture& f = fixture();
    ParticleSystem* ps = f.particles;
    // The frame is opened and closed once, outside the loop, so only the update and the draw are
    // timed.
    f.renderer->beginFrame();
    // The minimum starts far above the 300 limit, so the first count replaces it. The two counters
    // then show whether the population stayed steady during the measurement.
    unsigned minCount = 100000, maxCount = 0;
    for (auto _ : state) {
        ps->update(kStep);
        ps->visit(*f.renderer, AffineTransform::identity(), 1.0f);
        minCount = std::min(minCount, ps->particleCount());
        maxCount = std::max(maxCount, ps->particleCount());
    }
    f.renderer->endFrame();
    state.counters["particles_min"] = minCount;
    state.counters["particles_max"] = maxCount;
}
BENCHMARK(BM_Particles300)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Times the same update and draw as the 300-particle case, so the two ratios printed at the end
// can be compared directly.
void BM_HugeParticles(benchmark::State& state) {
    Fixture& f = fixture();
    ParticleSystem* ps = f.huge;
    f.renderer->beginFrame();
    for (auto _ : state) {
        ps->update(kStep);
        ps->visit(*f.renderer, AffineTransform::identity(), 1.0f);
    }
    f.renderer->endFrame();
    state.counters["particles"] = ps->particleCount();
}
BENCHMARK(BM_HugeParticles)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    // Gives CPU milliseconds, or -1 for a benchmark that has no recorded run, for instance because
    // a filter left it out. The has() test is needed because the reporter's lookup throws on an
    // unknown name.
    auto ms = [&](const char* name) { return reporter.has(name) ? reporter[name].cpu * 1e3 : -1.0; };
    double plain = ms("BM_PlainFrame");
    // The ratios need the plain frame as denominator, so without it none are printed.
    if (plain > 0) {
        for (const char* name : {"BM_FadeColorFrame", "BM_PageTurnFrame", "BM_Particles300", "BM_HugeParticles"}) {
            if (ms(name) < 0) continue;
            // Adding 3 to the name skips its "BM_" prefix.
            std::printf("%s / plain frame: %.3f (%.3f ms vs %.3f ms)\n", name + 3, ms(name) / plain, ms(name), plain);
        }
    }
    // Does not depend on the plain frame, so it also prints when only the particle benchmark ran.
    // For example, 2.5 ms would be 15.0% of the budget.
    if (ms("BM_Particles300") > 0)
        std::printf("300-particle system per frame: %.3f ms (%.1f%% of the 16.7 ms frame budget)\n",
                    ms("BM_Particles300"), ms("BM_Particles300") / (bench::kFrameBudget * 1e3) * 100);
    benchmark::Shutdown();
    return 0;
}
