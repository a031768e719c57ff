// Cost of one frame of a level in play at 1280 x 800 on the software target.
// The game is started as the host starts it and Level 1 is opened; a frame is
// then exactly what a device runs every 1/60 s: scheduler (the countdown),
// actions, the scene drawn, the autorelease pool drained.
//
// Against: the same quads (captured from one engine frame: textures, corners,
// colours, blend modes) drawn by plain SDL_RenderGeometry calls from copies of
// the source pictures. The plain side does no update at all, so the ratio
// flatters it. Prints, each on a line of its own:
//   engine level frame / plain SDL frame           (target <= 0.5)
//   engine level frame CPU / 1/60 s on one core    (target <= 0.4)
//   the same figure, labelled for the level's own report
// and the mean difference between the two pictures (target below 2 of 255),
// which shows that the plain side draws the same thing.
//
// Also the frames of a find, the busiest moment of play: from the tap on an
// object through its flight to the panel, with the "+10" and the stars.
// And the same level frame with the session record on, as a device keeps it:
// each frame's own length (a display's jitter, so no two frames run together
// in the record) and a touch every half second; printed as recording on /
// off (target <= 1.02), measured apart and with frames on and off in turn (the
// figure a shared machine does not blur), and as the record's own cost per
// frame over a frame's.
//
// Times are CPU time: one core's worth of work, whatever else the machine runs.
#include <SDL.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "LevelScene.h"
#include "bench/BenchGame.h"
#include "engine/base/Format.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/device/SessionRecord.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

constexpr int kLevel = 1;
const std::string kLevelClass = "Level" + std::to_string(kLevel) + "Scene";

struct PlainDraw {
    SDL_Texture* texture = nullptr;  // nullptr: a solid quad
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;  // surface pixels
    std::vector<int> indices;
};

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Premultiplied:
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::None: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Vertex toPixels(float x, float y, Color4B c, float u, float v) {
    const float sx = float(bench::kSurfaceWidth) / 480.0f, sy = float(bench::kSurfaceHeight) / 320.0f;
    return SDL_Vertex{{x * sx, float(bench::kSurfaceHeight) - y * sy}, {c.r, c.g, c.b, c.a}, {u, v}};
}

struct Fixture {
    bench::GameBench game;
    std::vector<PlainDraw> plain;
    std::map<Texture*, SDL_Texture*> copies;
    int skippedTargetDraws = 0;
    double pictureDifference = 0;

    Fixture() {
        game.start();
        game.frame();  // the splash takes over
        openLevel();
        capturePlainQuads();
        // Compared now: the find benchmark plays on in other level scenes.
        game.frame();
        Image engineImage = game.renderer().readSurface();
        drawPlain();
        pictureDifference = bench::meanAbsDiff(engineImage, game.renderer().readSurface());
    }

    void openLevel() {
        if (!game.open(kLevelClass, 3) || game.sceneName() != kLevelClass) {
            std::fprintf(stderr, "cannot open %s\n", kLevelClass.c_str());
            std::exit(2);
        }
    }

    LevelScene* level() const {
        Scene* s = Director::shared().getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<LevelScene*>(s->getChildren().front()) : nullptr;
    }

    // Taps a listed object that is still at home (a fresh level when none is
    // left); false when the tap found nothing.
    bool tapAnObject() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            LevelScene* l = level();
            for (int j = 1; l && j <= 7; ++j) {
                const int i = l->picked(j);
                if (l->foundFlag(i) || !l->isAtHome(i) || !l->panelPicture(i)->isVisible()) continue;
                const Point at = GLView::shared().windowToSurface(Point(float(l->homeX(i)), float(l->homeY(i))));
                TouchDispatcher::shared().touchDown(0, at);
                game.frame();
                TouchDispatcher::shared().touchUp(0, at);
                return l->foundFlag(i) != 0;
            }
            openLevel();
        }
        return false;
    }

    // What the engine asks for in one frame, turned into plain SDL calls.
    void capturePlainQuads() {
        NullRenderer capture(Size(float(bench::kSurfaceWidth), float(bench::kSurfaceHeight)));
        capture.setRecording(true);
        Director::shared().drawScene(capture);
        for (const NullRenderer::DrawRecord& d : capture.draws()) {
            if (d.targetDepth > 0) {
                ++skippedTargetDraws;
                continue;
            }
            PlainDraw p;
            if (d.texture) {
                SDL_Texture*& copy = copies[d.texture];
                if (!copy) copy = bench::plainCopyOf(game.renderer(), d.texture);
                p.texture = copy;
                if (!p.texture) continue;
            }
            p.blend = sdlBlend(d.blend);
            for (const Vertex& v : d.vertices) p.vertices.push_back(toPixels(v.x, v.y, v.color, v.u, v.v));
            p.indices = d.indices;
            plain.push_back(std::move(p));
        }
        for (const NullRenderer::QuadRecord& q : capture.quads()) {
            if (q.targetDepth > 0) {
                ++skippedTargetDraws;
                continue;
            }
            PlainDraw p;
            p.blend = q.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            for (const Point& c : q.corners) p.vertices.push_back(toPixels(c.x, c.y, q.color, 0, 0));
            p.indices = {0, 1, 2, 0, 2, 3};
            plain.push_back(std::move(p));
        }
    }

    void drawPlain() {
        SDL_Renderer* r = game.renderer().sdlRenderer();
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const PlainDraw& p : plain) {
            if (p.texture) SDL_SetTextureBlendMode(p.texture, p.blend);
            else SDL_SetRenderDrawBlendMode(r, p.blend);
            SDL_RenderGeometry(r, p.texture, p.vertices.data(), int(p.vertices.size()), p.indices.data(),
                               int(p.indices.size()));
        }
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();  // kept to the end: textures die with the process
    return *f;
}

void BM_LevelFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.game.frame();
    // Three minutes of frames would end the level; a run this long is a fault.
    if (f.game.sceneName() != kLevelClass) state.SkipWithError("the level is no longer running");
    state.counters["draws"] = double(f.plain.size());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// What the device notes after a frame, with a display's jitter in the frame
// times and a touch line every 30 frames.
struct RecordedFrames {
    uint32_t n = 0;
    void note() {
        ++n;
        const float dt = 1.0f / 60 + float(int(n * 2654435761u % 2001u) - 1000) * 1e-6f;
        if (n % 30 == 0) session::note("touch begin 0 " + shortestText(dt * 4e4f) + " 321.5");
        session::frameDrawn(dt);
    }
};

void BM_LevelFrameRecorded(benchmark::State& state) {
    Fixture& f = fixture();
    session::setRecording(true);
    RecordedFrames recorded;
    for (auto _ : state) {
        f.game.frame();
        recorded.note();
    }
    session::setRecording(false);
    if (f.game.sceneName() != kLevelClass) state.SkipWithError("the level is no longer running");
}
BENCHMARK(BM_LevelFrameRecorded)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Frames with the record on and off in turn, each side's thread CPU time
// summed: both see the same moments of the level and of the machine's load,
// which two benchmarks run one after the other do not.
double g_pairedOn = 0, g_pairedOff = 0;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_LevelFrameRecordedInTurn(benchmark::State& state) {
    Fixture& f = fixture();
    RecordedFrames recorded;
    double on = 0, off = 0;
    for (auto _ : state) {
        // The switch itself (and its log line) is neither side's.
        session::setRecording(false);
        const double t0 = threadCpuSeconds();
        f.game.frame();
        const double t1 = threadCpuSeconds();
        session::setRecording(true);
        const double t2 = threadCpuSeconds();
        f.game.frame();
        recorded.note();
        const double t3 = threadCpuSeconds();
        off += t1 - t0;
        on += t3 - t2;
    }
    session::setRecording(false);
    g_pairedOn += on;
    g_pairedOff += off;
    if (f.game.sceneName() != kLevelClass) state.SkipWithError("the level is no longer running");
}
BENCHMARK(BM_LevelFrameRecordedInTurn)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The record's part alone, on a ring kept full (its oldest frames dropped).
void BM_SessionRecordFrame(benchmark::State& state) {
    fixture();
    session::setRecording(true);
    RecordedFrames recorded;
    for (int i = 0; i < 60 * 60 * 12; ++i) recorded.note();
    for (auto _ : state) recorded.note();
    session::setRecording(false);
    state.counters["record_bytes"] = double(session::text().size());
}
BENCHMARK(BM_SessionRecordFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_PlainSdlFrame(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.drawPlain();
}
BENCHMARK(BM_PlainSdlFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The first 2 s after a tap: the object grows, then spins and flies to its
// slot while the stars burst and the "+10" flies to the score.
constexpr int kFindFrames = 120;

void BM_LevelFindFrame(benchmark::State& state) {
    Fixture& f = fixture();
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            if (!f.tapAnObject()) {
                state.SkipWithError("a tap on a listed object found nothing");
                break;
            }
            left = kFindFrames;
            state.ResumeTiming();
        }
        f.game.frame();
        --left;
    }
}
BENCHMARK(BM_LevelFindFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;

    Fixture& f = fixture();
    std::printf("%s: %zu draws a frame (%d into render targets left out of the plain side)\n", kLevelClass.c_str(),
                f.plain.size(), f.skippedTargetDraws);
    std::printf("picture difference engine vs plain: %.3f of 255 per channel (target < 2)\n", f.pictureDifference);
    if (reporter.has("BM_LevelFrame")) {
        const double frame = reporter["BM_LevelFrame"].cpu;
        if (reporter.has("BM_PlainSdlFrame"))
            bench::printRatio("level frame engine / plain SDL", frame, reporter["BM_PlainSdlFrame"].cpu, 0.5);
        bench::printRatio("level frame CPU / 1/60 s budget on one core", frame, bench::kFrameBudget, 0.4);
        std::printf("level issue: CPU time of one %s frame / 1/60 s: %.3f\n", kLevelClass.c_str(),
                    frame / bench::kFrameBudget);
    }
    if (reporter.has("BM_LevelFrame") && reporter.has("BM_LevelFrameRecorded"))
        bench::printRatio("level frame CPU, session record on / off", reporter["BM_LevelFrameRecorded"].cpu,
                          reporter["BM_LevelFrame"].cpu, 1.02);
    if (g_pairedOff > 0)
        bench::printRatio("level frame CPU, session record on / off, frames in turn (CPU summed)", g_pairedOn, g_pairedOff, 1.02);
    if (reporter.has("BM_LevelFrame") && reporter.has("BM_SessionRecordFrame")) {
        const double record = reporter["BM_SessionRecordFrame"].cpu, frame = reporter["BM_LevelFrame"].cpu;
        std::printf("session record's CPU a frame / level frame CPU: %.5f (%.2f us vs %.2f ms; target <= 0.02)%s\n",
                    record / frame, record * 1e6, frame * 1e3, record / frame <= 0.02 ? "" : "  ** over target **");
    }
    if (reporter.has("BM_LevelFindFrame"))
        bench::printRatio("level frame during a find CPU / 1/60 s budget on one core", reporter["BM_LevelFindFrame"].cpu,
                          bench::kFrameBudget, 0.4);
    benchmark::Shutdown();
    return 0;
}
