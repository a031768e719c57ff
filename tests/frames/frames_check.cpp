// Frames on demand, checked on the game's own pictures, drawn through the SDL
// software renderer.
//
// Random play: seeded taps (on the buttons and objects that lead on, the hint
// and pause buttons, and anywhere), drags, the back key, background and foreground and waits, with
// every frame drawn. After each frame a shell that follows
// Director::nextFrameIn would draw the next one only once the engine asked for
// it or after input; each frame it would have left out must show the same
// picture as the last one it drew. An engine that says "nothing changes"
// while something moves fails here.
//
// Idle pictures: for each screen, a run that draws only when asked (the clock
// jumping to each wake-up, as a sleeping shell's does) and a run that draws
// every frame, with the same input at the same times, end a wait on the same
// picture.
//
//   frames_check [--seed N] [--events N] [--inject never]
//
// --inject never answers "only after input" whatever the engine says: the
// check must then fail (it shows that it can). Exit status: 0 the pictures
// held, 1 a picture differed, 2 bad usage.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "LevelCompletedScene.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "SplashActivity.h"
#include "engine/base/Format.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/device/FramePacing.h"
#include "engine/director/Director.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "tests/support/GameHarness.h"

namespace {

constexpr int kWidth = 480, kHeight = 320;  // surface pixels: one per window point
constexpr double kTick = 1.0 / 60;
constexpr double kSlack = 1e-6;

struct Options {
    uint64_t seed = 1;
    long events = 200;
    bool injectNever = false;
};

// How many pixels differ, and where the first one is.
struct Difference {
    long pixels = 0;
    int x = -1, y = -1;
};

Difference compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.pixels = long(std::max(a.width * a.height, b.width * b.height));
        return d;
    }
    for (int i = 0; i < a.width * a.height; ++i) {
        if (std::memcmp(&a.rgba[size_t(i) * 4], &b.rgba[size_t(i) * 4], 4) != 0) {
            if (d.pixels++ == 0) d.x = i % a.width, d.y = i / a.width;
        }
    }
    return d;
}

// The centre of a node in window points, or false when it is not there.
bool centre(engine::Node* node, engine::Point& out) {
    if (!node) return false;
    const engine::Size s = node->getContentSize();
    out = node->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
    return true;
}

engine::Node* runningLayer() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene || scene->isTransition() || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

// The target that leads the game on from the running screen.
engine::Node* wayOn() {
    engine::Node* layer = runningLayer();
    if (auto* s = dynamic_cast<SplashActivity*>(layer)) return s->playButton();
    if (auto* m = dynamic_cast<MainScreenScene*>(layer)) return m->playButton();
    if (auto* l = dynamic_cast<LevelSelectionScene*>(layer)) return l->levelButton(1);
    if (auto* lvl = dynamic_cast<LevelScene*>(layer)) {
        if (lvl->isCompletionStarted()) return nullptr;
        for (int i = 1; i <= levels::kObjectCount; ++i)
            if (lvl->panelPicture(i)->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) return lvl->objectPicture(i);
    }
    return nullptr;
}

class Game {
public:
    Game() {
        renderer_ = engine::SdlRenderer::createOffscreen(kWidth, kHeight);
        test::GameHarness::Config config;
        config.launch = false;
        config.surfaceWidth = kWidth;
        config.surfaceHeight = kHeight;
        harness_ = std::make_unique<test::GameHarness>(config);
        engine::setRenderer(renderer_.get());  // the harness put its null one in place
        harness_->allowMissingFiles();
    }
    ~Game() {
        harness_.reset();
        engine::setRenderer(nullptr);
    }
    void launch(uint64_t seed) {
        engine::Random::seed(seed);
        harness_->rendererInit(kWidth, kHeight);
        engine::Director::shared().setDrawingEnabled(true);
    }
    void frame(float dt) { engine::Director::shared().drawFrame(dt); }
    engine::Image picture() { return renderer_->readSurface(); }
    test::GameHarness& harness() { return *harness_; }

private:
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<test::GameHarness> harness_;
};

// ------------------------------------------------------------------ random play

class RandomPlay {
public:
    explicit RandomPlay(const Options& options) : options_(options), rng_(options.seed) {}

    int run() {
        game_.launch(options_.seed);
        drawFrame();  // the first frame: the splash takes over
        for (event_ = 0; event_ < options_.events; ++event_) {
            if (!playEvent()) return 1;
        }
        std::string seen;
        for (const std::string& s : screens_) seen += " " + s;
        std::printf("frames_check: seed %llu, %ld events, %ld frames: %ld drawn on demand, %ld left out and the same; "
                    "screens:%s\n",
                    static_cast<unsigned long long>(options_.seed), options_.events, frames_, drawn_, frames_ - drawn_,
                    seen.c_str());
        return 0;
    }

private:
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    // One frame of the run that draws every frame, and what a shell on
    // demand would have done with it.
    bool tick(bool input) {
        clock_ += kTick;
        // A hair of slack: the engine's timers sum float steps.
        const bool due = input || (wake_ >= 0 && clock_ + kSlack >= lastDrawn_ + std::max(wake_, kTick));
        game_.frame(float(kTick));
        ++frames_;
        screens_.insert(game_.harness().sceneName());
        engine::Image now = game_.picture();
        if (due) return remember(std::move(now));
        const Difference d = compare(now, shown_);
        if (d.pixels == 0) return true;
        std::printf("FAILED at event %ld of seed %llu: frame %ld was left out (the engine said %s after frame %ld) but "
                    "%ld pixels changed, the first at (%d, %d), on %s\n",
                    event_, static_cast<unsigned long long>(options_.seed), frames_,
                    wake_ < 0 ? "only after input" : engine::format("%.4f s", wake_).c_str(), drawnFrame_, d.pixels,
                    d.x, d.y, game_.harness().sceneName().c_str());
        std::printf("rerun: frames_check --seed %llu --events %ld\n", static_cast<unsigned long long>(options_.seed),
                    event_ + 1);
        return false;
    }
    bool remember(engine::Image picture) {
        shown_ = std::move(picture);
        lastDrawn_ = clock_;
        drawnFrame_ = frames_;
        ++drawn_;
        wake_ = options_.injectNever ? -1 : engine::Director::shared().nextFrameIn();
        return true;
    }
    bool drawFrame() {
        game_.frame(float(kTick));
        ++frames_;
        return remember(game_.picture());
    }
    bool waitTicks(int n) {
        for (int i = 0; i < n; ++i)
            if (!tick(false)) return false;
        return true;
    }
    engine::Point toSurface(engine::Point window) { return engine::GLView::shared().windowToSurface(window); }
    bool touch(void (engine::TouchDispatcher::*phase)(int, engine::Point), engine::Point window) {
        (engine::TouchDispatcher::shared().*phase)(0, toSurface(window));
        return tick(true);
    }
    bool tap(engine::Point window) {
        return touch(&engine::TouchDispatcher::touchDown, window) && touch(&engine::TouchDispatcher::touchUp, window);
    }

    bool playEvent() {
        const int kind = uniform(0, 99);
        engine::Point p;
        if (kind < 40) {  // on: the button or object that leads the play on
            if (!centre(wayOn(), p)) p = engine::Point(float(uniform(0, 479)), float(uniform(0, 319)));
            return tap(p) && waitTicks(uniform(1, 40));
        }
        if (kind < 48) {  // in a level: the hint (its sparkles) or the pause button
            auto* lvl = dynamic_cast<LevelScene*>(runningLayer());
            if (lvl && centre(chance(0.5) ? lvl->hintButton() : lvl->pauseButton(), p))
                return tap(p) && waitTicks(uniform(1, 200));
        }
        if (kind < 60) return tap(engine::Point(float(uniform(0, 479)), float(uniform(0, 319)))) && waitTicks(uniform(1, 20));
        if (kind < 70) {  // a drag (the level strip), frames while the finger moves
            engine::Point from(float(uniform(0, 479)), float(uniform(60, 260)));
            if (!touch(&engine::TouchDispatcher::touchDown, from)) return false;
            for (int i = 1; i <= 8; ++i) {
                engine::Point at(from.x + float(i * uniform(-30, 30)), from.y);
                if (!touch(&engine::TouchDispatcher::touchMove, at)) return false;
            }
            return touch(&engine::TouchDispatcher::touchUp, from) && waitTicks(uniform(1, 60));
        }
        if (kind < 75) {
            engine::BackKeyDispatcher::shared().dispatch();
            return tick(true) && waitTicks(uniform(1, 40));
        }
        if (kind < 78) {  // to the background for a while and back
            game_.harness().background();
            if (!tick(true) || !waitTicks(uniform(1, 30))) return false;
            game_.harness().foreground();
            return tick(true);
        }
        return waitTicks(uniform(1, 240));  // nobody touches it
    }

    Options options_;
    std::mt19937_64 rng_;
    Game game_;
    engine::Image shown_;     // what the shell on demand shows
    double clock_ = 0, lastDrawn_ = 0, wake_ = 0;
    long frames_ = 0, drawn_ = 0, drawnFrame_ = 0, event_ = 0;
    std::set<std::string> screens_;
};

// ------------------------------------------------------------------ idle pictures

// Inputs at fixed ticks, then a wait; the picture at its end.
struct Step {
    int atTick;             // when (ticks of 1/60 s from launch)
    std::function<engine::Node*()> target;  // what is tapped
};

engine::Image playTo(const std::vector<Step>& steps, int endTick, bool onDemand, long& drawn) {
    Game game;
    game.launch(25);
    double wake = 0;
    int lastDrawn = 0;
    drawn = 0;
    engine::Image shown;
    auto draw = [&](int tick) {
        const double dt = tick == 0 ? kTick : engine::jni::clampFrameStep((tick - lastDrawn) * kTick, wake);
        game.frame(float(dt));
        lastDrawn = tick;
        ++drawn;
        wake = engine::Director::shared().nextFrameIn();
        shown = game.picture();
    };
    size_t next = 0;
    for (int tick = 0; tick <= endTick; ++tick) {
        bool input = tick == 0;
        // A tap: down at this tick's frame, up at the next.
        if (next < steps.size() && steps[next].atTick == tick) {
            engine::Point p;
            if (centre(steps[next].target(), p))
                engine::TouchDispatcher::shared().touchDown(0, engine::GLView::shared().windowToSurface(p));
            input = true;
        } else if (next < steps.size() && steps[next].atTick + 1 == tick) {
            engine::Point p;
            if (centre(steps[next].target(), p))
                engine::TouchDispatcher::shared().touchUp(0, engine::GLView::shared().windowToSurface(p));
            input = true;
            ++next;
        }
        const bool due = !onDemand || input ||
                         (wake >= 0 && (tick - lastDrawn) * kTick + kSlack >= std::max(wake, kTick));
        if (due) draw(tick);
    }
    return shown;
}

int idlePictures() {
    auto layerOf = [] { return runningLayer(); };
    auto splashPlay = [=] { auto* s = dynamic_cast<SplashActivity*>(layerOf()); return s ? static_cast<engine::Node*>(s->playButton()) : nullptr; };
    auto mainPlay = [=] { auto* m = dynamic_cast<MainScreenScene*>(layerOf()); return m ? static_cast<engine::Node*>(m->playButton()) : nullptr; };
    auto level1 = [=] { auto* l = dynamic_cast<LevelSelectionScene*>(layerOf()); return l ? static_cast<engine::Node*>(l->levelButton(1)) : nullptr; };
    auto pause = [=] { auto* l = dynamic_cast<LevelScene*>(layerOf()); return l ? static_cast<engine::Node*>(l->pauseButton()) : nullptr; };
    auto find = [] { return wayOn(); };
    struct Screen {
        const char* name;
        std::vector<Step> steps;
    };
    const Screen screens[] = {
        {"the splash", {}},
        {"the main screen", {{60, splashPlay}}},
        {"the level selection", {{60, splashPlay}, {300, mainPlay}}},
        {"level 1", {{60, splashPlay}, {300, mainPlay}, {600, level1}}},
        {"level 1 after a find", {{60, splashPlay}, {300, mainPlay}, {600, level1}, {700, find}}},
        {"the pause overlay", {{60, splashPlay}, {300, mainPlay}, {600, level1}, {700, pause}}},
    };
    int failed = 0;
    for (const Screen& s : screens) {
        const int end = (s.steps.empty() ? 0 : s.steps.back().atTick) + 5 * 60 + 7;
        long drawnEvery = 0, drawnOnDemand = 0;
        const engine::Image every = playTo(s.steps, end, false, drawnEvery);
        const engine::Image demand = playTo(s.steps, end, true, drawnOnDemand);
        const Difference d = compare(every, demand);
        std::printf("idle picture of %s after 5 s: %s (%ld frames drawn on demand, %ld every frame)\n", s.name,
                    d.pixels == 0 ? "the same" : engine::format("%ld pixels differ", d.pixels).c_str(), drawnOnDemand,
                    drawnEvery);
        if (d.pixels != 0) {
            std::printf("FAILED: the idle picture of %s differs from the one drawn every frame\n", s.name);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--events" && i + 1 < argc) options.events = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--inject" && i + 1 < argc && std::strcmp(argv[i + 1], "never") == 0) ++i, options.injectNever = true;
        else {
            std::fprintf(stderr, "usage: frames_check [--seed N] [--events N] [--inject never]\n");
            return 2;
        }
    }
    engine::Log::setStderrEnabled(false);
    const int play = RandomPlay(options).run();
    if (play != 0 || options.injectNever) return play;
    return idlePictures();
}
