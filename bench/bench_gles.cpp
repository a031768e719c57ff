// Level 1 through the OpenGL ES 2.0 renderer on Mesa's llvmpipe (a
// surfaceless EGL pbuffer, no GPU): the game is started as a host starts it,
// Level 1 opened, and frames of 1/60 s run (scheduler, actions, drawing); a
// GL frame ends with glFinish, as a buffer swap would wait for the picture.
//
// Prints, each on a line of its own:
//   draw calls in a Level 1 frame against the texture changes of its draw
//     order (target: at most the changes plus two)
//   texture bytes uploaded in a steady frame (target 0)
//   for a Level 1 frame and for the pause overlay: the fill with blending
//     and without, in screens, vertex buffer uploads (glBufferData) and draw calls
//   the engine's frame against a raw replay of the same frame's GL calls
//     (bench_gles_replay.h), timed in turns in this process: the floor the
//     machine allows, so the ratio says what the engine adds, not how loaded
//     the machine is; with the process CPU time, LP_NUM_THREADS and the load
//     average beside it
//   the picture difference against the software renderer.
#include <GLES2/gl2.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "LevelScene.h"
#include "ScreenRegistry.h"
#include "bench/BenchSupport.h"
#include "bench/bench_gles_replay.h"
#include "engine/audio/Audio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/director/EngineReset.h"
#include "engine/host/EglOffscreen.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawTypes.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/ImagePictures.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60;
const char* const kLevelClass = "Level1Scene";

// Passes every call on, counting the texture changes in the order of draws
// (a solid fill counts as a texture of its own, as it is in GL).
class CountingRenderer : public Renderer {
public:
    explicit CountingRenderer(Renderer& inner) : r_(inner) {}
    int textureChanges = 0;
    void startCounting() {
        textureChanges = 0;
        hasLast_ = false;
    }

    Texture* createTextureFromPng(const std::string& name, std::vector<uint8_t> bytes, int width, int height) override {
        return r_.createTextureFromPng(name, std::move(bytes), width, height);
    }
    Texture* createTextureFromImage(const Image& image) override { return r_.createTextureFromImage(image); }
    Texture* createTextureFromText(const std::string& text, const TextStyle& style) override {
        return r_.createTextureFromText(text, style);
    }
    Size measureText(const std::string& text, const TextStyle& style) override { return r_.measureText(text, style); }
    void destroyTextureHandle(Texture* texture) override { r_.destroyTextureHandle(texture); }
    Texture* createRenderTarget(int w, int h) override { return r_.createRenderTarget(w, h); }
    void beginFrame() override { r_.beginFrame(); }
    void endFrame() override { r_.endFrame(); }
    void pushTarget(Texture* target, bool clear, Color4B color) override {
        hasLast_ = false;
        r_.pushTarget(target, clear, color);
    }
    void popTarget() override {
        hasLast_ = false;
        r_.popTarget();
    }
    void drawTriangles(Texture* texture, const Vertex* v, int n, const int* idx, int count, BlendMode b) override {
        note(texture);
        r_.drawTriangles(texture, v, n, idx, count, b);
    }
    void drawSolidQuad(const Point corners[4], Color4B color) override {
        if (color.a != 0) note(nullptr);
        r_.drawSolidQuad(corners, color);
    }
    void setClip(const Rect& rect) override { r_.setClip(rect); }
    Size surfacePixels() const override { return r_.surfacePixels(); }
    Image readSurface() override { return r_.readSurface(); }
    Image readTexture(Texture* texture) override { return r_.readTexture(texture); }
    bool savePng(const Image& image, const std::string& path) override { return r_.savePng(image, path); }

private:
    void note(Texture* t) {
        if (!hasLast_ || t != last_) ++textureChanges;
        hasLast_ = true;
        last_ = t;
    }
    Renderer& r_;
    Texture* last_ = nullptr;
    bool hasLast_ = false;
};

// The game on one renderer, Level 1 running.
class Game {
public:
    explicit Game(Renderer& r) {
        setRenderer(&r);
        Director& director = Director::shared();
        director.setEngineThreadToCurrent();
        GameHost host;
        host.surfaceCreated(bench::kSurfaceWidth, bench::kSurfaceHeight);
        director.setDrawingEnabled(true);
        frame();  // the splash takes over
        Random::seed(7);  // the same pick of seven on both renderers
        director.replaceScene(screens::find(kLevelClass)());
        for (int i = 0; i < 3; ++i) frame();
        if (sceneName() != kLevelClass) {
            std::fprintf(stderr, "cannot open %s\n", kLevelClass);
            std::exit(2);
        }
    }
    ~Game() {
        resetEngine();
        GameEntry::endApplication();
        resetGlobalState();
        Settings::shared().close();
        setRenderer(nullptr);
    }
    void frame() { Director::shared().drawFrame(kStep); }
    std::string sceneName() const {
        Scene* s = Director::shared().getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front()->className() : "";
    }
};

struct Gl {
    Gl() {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        std::string why;
        egl = EglOffscreen::create(bench::kSurfaceWidth, bench::kSurfaceHeight, why);
        if (egl) gl = GlesRenderer::create(bench::kSurfaceWidth, bench::kSurfaceHeight, &pictures);
        if (!gl) {
            std::fprintf(stderr, "no OpenGL ES 2.0 pbuffer: %s\n", why.c_str());
            std::exit(2);
        }
        counting = std::make_unique<CountingRenderer>(*gl);
    }
    ImagePictures pictures;
    std::unique_ptr<EglOffscreen> egl;
    std::unique_ptr<GlesRenderer> gl;
    std::unique_ptr<CountingRenderer> counting;
};

// What the GL renderer did in one frame.
struct FrameFigures {
    double blendedScreens = -1, opaqueScreens = -1;
    int bufferUploads = -1, drawCalls = -1;
    static FrameFigures of(const GlesRenderer::Stats& s) {
        const double screen = double(bench::kSurfaceWidth) * bench::kSurfaceHeight;
        return FrameFigures{s.blendedPixels / screen, s.opaquePixels / screen, s.bufferUploads, s.drawCalls};
    }
};

// One game at a time; the GL one first, then the software one.
struct Run {
    std::unique_ptr<Gl> gl;
    std::unique_ptr<SdlRenderer> software;
    std::unique_ptr<Game> game;
    // Measured on the GL side.
    int drawCalls = -1, textureChanges = -1;
    long long steadyUpload = -1, firstUpload = -1;
    FrameFigures level, paused;
    Image glPicture, softwarePicture;

    void useGl() {
        if (gl) return;
        game.reset();
        software.reset();
        gl = std::make_unique<Gl>();
        game = std::make_unique<Game>(*gl->counting);
        for (int i = 0; i < 3; ++i) game->frame();
        gl->counting->startCounting();
        game->frame();
        drawCalls = gl->gl->frameStats().drawCalls;
        textureChanges = gl->counting->textureChanges;
        steadyUpload = (long long)gl->gl->frameStats().uploadedBytes;
        level = FrameFigures::of(gl->gl->frameStats());
        glPicture = gl->gl->readSurface();
    }
    void useSoftware() {
        if (software) return;
        game.reset();
        gl.reset();
        GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
        software = SdlRenderer::createOffscreen(bench::kSurfaceWidth, bench::kSurfaceHeight);
        if (!software) std::exit(2);
        game = std::make_unique<Game>(*software);
        for (int i = 0; i < 4; ++i) game->frame();
        softwarePicture = software->readSurface();
    }
    // The level's pause button tapped; the overlay settled.
    void pause() {
        auto* lv = dynamic_cast<LevelScene*>(Director::shared().getRunningScene()->getChildren().front());
        if (!lv || !lv->pauseButton()) {
            std::fprintf(stderr, "no pause button in %s\n", kLevelClass);
            std::exit(2);
        }
        const Rect box = lv->pauseButton()->boundingBox();
        const Point at = GLView::shared().windowToSurface(Point(box.minX() + box.size.width / 2, box.minY() + box.size.height / 2));
        TouchDispatcher::shared().touchDown(0, at);
        game->frame();
        TouchDispatcher::shared().touchUp(0, at);
        for (int i = 0; i < 60; ++i) game->frame();
    }
};

Run& run() {
    static Run* r = new Run();  // kept to the end: textures die with the process
    return *r;
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_GlesLevelFrame(benchmark::State& state) {
    Run& r = run();
    r.useGl();
    for (auto _ : state) {
        r.game->frame();
        glFinish();
    }
    if (r.game->sceneName() != kLevelClass) state.SkipWithError("the level is no longer running");
    state.counters["draw_calls"] = double(r.gl->gl->frameStats().drawCalls);
}
BENCHMARK(BM_GlesLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The engine's frame and the raw replay of one frame of it, in turns.
struct Turns {
    double engineWall = 0, rawWall = 0, engineCpu = 0, rawCpu = 0;
    long long n = 0;
};
Turns& turns() {
    static Turns t;
    return t;
}

void BM_GlesEngineAgainstRawReplay(benchmark::State& state) {
    Run& r = run();
    r.useGl();
    r.game->frame();
    glFinish();
    bench::replay::start();
    r.game->frame();
    bench::replay::stop();
    glFinish();
    Turns& t = turns();
    for (auto _ : state) {
        double w0 = wallSeconds(), c0 = processSeconds();
        r.game->frame();
        glFinish();
        double w1 = wallSeconds(), c1 = processSeconds();
        bench::replay::play();
        glFinish();
        double w2 = wallSeconds(), c2 = processSeconds();
        t.engineWall += w1 - w0, t.rawWall += w2 - w1;
        t.engineCpu += c1 - c0, t.rawCpu += c2 - c1;
        ++t.n;
    }
    if (r.game->sceneName() != kLevelClass) state.SkipWithError("the level is no longer running");
    state.counters["replayed_calls"] = double(bench::replay::calls.size());
}
BENCHMARK(BM_GlesEngineAgainstRawReplay)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The pause overlay over the level, through GL: its figures only.
void BM_GlesPausedFrame(benchmark::State& state) {
    Run& r = run();
    r.useGl();
    if (r.paused.drawCalls < 0) {
        r.pause();
        r.game->frame();
        r.paused = FrameFigures::of(r.gl->gl->frameStats());
    }
    for (auto _ : state) {
        r.game->frame();
        glFinish();
    }
}
BENCHMARK(BM_GlesPausedFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();

void BM_SoftwareLevelPicture(benchmark::State& state) {
    Run& r = run();
    r.useSoftware();
    for (auto _ : state) r.game->frame();
    if (r.game->sceneName() != kLevelClass) state.SkipWithError("the level is no longer running");
}
BENCHMARK(BM_SoftwareLevelPicture)->Unit(benchmark::kMillisecond)->MinTime(0.1)->UseRealTime();

void printFigures(const char* what, const FrameFigures& f, double blendedTarget) {
    if (f.drawCalls < 0) return;
    std::printf("%s: blended fill %.2f screens (target <= %.1f)%s, opaque fill %.2f screens, %d vertex buffer "
                "uploads, %d draw calls\n",
                what, f.blendedScreens, blendedTarget, f.blendedScreens <= blendedTarget ? "" : "  ** over target **",
                f.opaqueScreens, f.bufferUploads, f.drawCalls);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::setStderrEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-gles-XXXXXX").string();
    const std::string writable = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    FileUtils::setAssetsDir(BENCH_ASSETS_DIR);
    FileUtils::setWritableDir(writable);
    static RecordingAudioEngine audio;
    setAudioEngine(&audio);
    GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
    GLView::shared().setFrameSize(bench::kSurfaceWidth, bench::kSurfaceHeight);

    const double cpu0 = processSeconds();
    bench::RecordingReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    const double cpu = processSeconds() - cpu0;

    Run& r = run();
    if (r.drawCalls >= 0) {
        std::printf("%s GL draw calls a frame: %d for %d texture changes in its draw order (target <= %d)%s\n",
                    kLevelClass, r.drawCalls, r.textureChanges, r.textureChanges + 2,
                    r.drawCalls <= r.textureChanges + 2 ? "" : "  ** over target **");
        std::printf("texture bytes uploaded in a steady frame: %lld (target 0)%s\n", r.steadyUpload,
                    r.steadyUpload == 0 ? "" : "  ** over target **");
    }
    printFigures("level frame", r.level, 2.3);
    printFigures("paused frame", r.paused, 3.4);
    const Turns& t = turns();
    if (t.n > 0) {
        const double ratio = t.engineWall / t.rawWall;
        std::printf("level frame engine / raw replay, wall clock: %.3f (target <= 1.1)%s (%.2f ms vs %.2f ms; CPU "
                    "time %.2f ms vs %.2f ms; %lld turns)\n",
                    ratio, ratio <= 1.1 ? "" : "  ** over target **", t.engineWall / double(t.n) * 1e3,
                    t.rawWall / double(t.n) * 1e3, t.engineCpu / double(t.n) * 1e3, t.rawCpu / double(t.n) * 1e3, t.n);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("process CPU time %.2f s; LP_NUM_THREADS=%s; load average %.2f %.2f %.2f\n", cpu,
                threads ? threads : "(unset: one llvmpipe thread a core)", load[0], load[1], load[2]);
    if (!r.glPicture.rgba.empty() && !r.softwarePicture.rgba.empty())
        std::printf("picture difference GL vs software: %.3f of 255 per channel (target < 2)\n",
                    bench::meanAbsDiff(r.glPicture, r.softwarePicture));
    benchmark::Shutdown();
    std::error_code ec;
    if (writable != "/tmp") std::filesystem::remove_all(writable, ec);
    return 0;
}
