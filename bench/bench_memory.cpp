// Peak resident memory of a full play-through (splash, main screen, level
// selection, then all fifteen levels won one after the other through the
// completed screen's next button, and back to the selection) on a 1280 x 800
// software target, as a ratio to the decoded size of the pictures it loaded
// (the texture cache's bytes at the end: it keeps what it loaded).
//
// Counters: peak_rss_MB, decoded_MB, rss_per_decoded, baseline_MB (resident
// before the game started); and the texture figure: peak_texture_MB, the most
// the texture cache held in any frame, against largest_screen_MB, the most one
// screen's own pictures take (the cache while that screen runs alone, a few
// frames after it came in, so the screen it replaced has been released):
// texture_peak_per_screen (the figure to watch, at most 2.5).
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameEntry.h"
#include "Globals.h"
#include "LevelCompletedScene.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "engine/audio/Audio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace {

using namespace engine;

double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double peakResidentMB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class PlayThrough {
public:
    // Frames are drawn at a tenth of the rate: enough for the drawing's own
    // buffers to count, without making the run a drawing benchmark.
    void frame() {
        Director& d = Director::shared();
        d.setDrawingEnabled(++frames_ % 10 == 0);
        d.drawFrame(1.0f / 60.0f);
        sampleTextures(false);
    }
    // Sampled in the middle of every frame too, from the scheduler, before the
    // frame's end releases the pictures a scene left behind, so the moment two
    // screens' pictures meet is seen.
    void startSampling() {
        samplerId_ = Scheduler::shared().schedulePerFrame([this](float) { sampleTextures(true); });
    }
    void stopSampling() { Scheduler::shared().unschedulePerFrame(samplerId_); }
    size_t peakTextureBytes() const { return peakTextureBytes_; }
    size_t largestScreenBytes() const { return largestScreenBytes_; }
    void wait(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) frame();
    }
    void tapWindow(Point p) {
        const Point s = GLView::shared().windowToSurface(p);
        TouchDispatcher::shared().touchDown(0, s);
        frame();
        TouchDispatcher::shared().touchUp(0, s);
        frame();
    }
    void tap(Node* node) {
        if (!node) return;
        const Size size = node->getContentSize();
        tapWindow(node->convertToWorldSpace(Point(size.width / 2, size.height / 2)));
    }
    template <class T>
    T* layer() const {
        Scene* s = Director::shared().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }

    // Returns false when the game did not go where a player would expect.
    bool winLevel() {
        LevelScene* lvl = layer<LevelScene>();
        if (!lvl) return false;
        for (int guard = 0; guard < 4000 && layer<LevelScene>() == lvl; ++guard) {
            if (lvl->getChildrenCount() > 0 && !lvl->isCompletionStarted()) {
                for (int i = 1; i <= levels::kObjectCount; ++i) {
                    if (lvl->panelPicture(i)->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) {
                        tap(lvl->objectPicture(i));
                        break;
                    }
                }
            }
            wait(0.1);
        }
        return layer<LevelCompletedScene>() != nullptr;
    }

    bool play(benchmark::State& state) {
        wait(1.0);
        tapWindow(Point(252, 85));  // the splash screen's play button
        wait(1.5);
        auto* main = layer<MainScreenScene>();
        if (!main) return fail(state, "no main screen after the splash");
        tap(main->playButton());
        wait(2.0);
        auto* selection = layer<LevelSelectionScene>();
        if (!selection) return fail(state, "no level selection after play");
        tap(selection->levelButton(1));
        wait(0.1);
        for (int n = 1; n <= levels::kLevelCount; ++n) {
            if (!winLevel()) return fail(state, "a level was not won");
            auto* completed = layer<LevelCompletedScene>();
            tap(n < levels::kLevelCount ? completed->nextButton() : completed->menuButton());
            wait(n < levels::kLevelCount ? 0.1 : 1.5);
        }
        if (!layer<LevelSelectionScene>()) return fail(state, "the last menu button did not lead to the selection");
        return true;
    }

private:
    void sampleTextures(bool midFrame) {
        const size_t bytes = TextureCache::shared().byteSize();
        peakTextureBytes_ = std::max(peakTextureBytes_, bytes);
        Scene* running = Director::shared().getRunningScene();
        if (running != screen_) {
            screen_ = running;
            framesOnScreen_ = 0;
        }
        if (!midFrame) ++framesOnScreen_;
        // A screen's own pictures: once the one it replaced is gone, and never
        // while a transition holds two screens.
        if (framesOnScreen_ > 3 && running && !dynamic_cast<TransitionScene*>(running))
            largestScreenBytes_ = std::max(largestScreenBytes_, bytes);
    }
    static bool fail(benchmark::State& state, const char* what) {
        state.SkipWithError(what);
        return false;
    }
    long frames_ = 0;
    int samplerId_ = 0;
    Scene* screen_ = nullptr;
    int framesOnScreen_ = 0;
    size_t peakTextureBytes_ = 0;
    size_t largestScreenBytes_ = 0;
};

void BM_FullPlayThroughPeakMemory(benchmark::State& state) {
    const std::filesystem::path writable =
        std::filesystem::temp_directory_path() / ("bench-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(writable);
    Log::setStderrEnabled(false);
    FileUtils::setAssetsDir(BENCH_ASSETS_DIR);
    FileUtils::setWritableDir(writable.string());
    Settings::shared().open(writable.string());
    RecordingAudioEngine audio;
    setAudioEngine(&audio);
    const double baseline = residentMB();
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(1280, 800);
    if (!renderer) {
        state.SkipWithError("no SDL software target");
        return;
    }
    setRenderer(renderer.get());
    Director::shared().setEngineThreadToCurrent();

    size_t peakTextures = 0, largestScreen = 0;
    for (auto _ : state) {
        GameEntry::rendererInit(1280, 800);
        PlayThrough run;
        run.startSampling();
        const bool played = run.play(state);
        run.stopSampling();
        if (!played) break;
        peakTextures = run.peakTextureBytes();
        largestScreen = run.largestScreenBytes();
    }
    const double decoded = double(TextureCache::shared().byteSize()) / (1024.0 * 1024.0);
    const double peak = peakResidentMB();
    state.counters["peak_rss_MB"] = peak;
    state.counters["decoded_MB"] = decoded;
    state.counters["baseline_MB"] = baseline;
    state.counters["textures"] = double(TextureCache::shared().count());
    state.counters["rss_per_decoded"] = decoded > 0 ? peak / decoded : 0;
    std::printf("full play-through: peak RSS %.1f MB, decoded pictures %.1f MB (%zu textures), ratio %.2f; "
                "resident before the game %.1f MB\n",
                peak, decoded, TextureCache::shared().count(), decoded > 0 ? peak / decoded : 0.0, baseline);

    const double mb = 1024.0 * 1024.0;
    const double texturePeakPerScreen = largestScreen ? double(peakTextures) / double(largestScreen) : 0;
    state.counters["peak_texture_MB"] = double(peakTextures) / mb;
    state.counters["largest_screen_MB"] = double(largestScreen) / mb;
    state.counters["texture_peak_per_screen"] = texturePeakPerScreen;
    std::printf("textures: peak %.1f MB in any frame, largest single screen's own pictures %.1f MB, ratio %.2f "
                "(target <= 2.5)\n",
                double(peakTextures) / mb, double(largestScreen) / mb, texturePeakPerScreen);

    Log::takeCaptured();
    setAudioEngine(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
}
// One run: the peak is a high-water mark of the whole process.
BENCHMARK(BM_FullPlayThroughPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
