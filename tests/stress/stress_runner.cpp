// Seeded random play of the whole game, in process: taps and drags anywhere,
// touches that never end, the back key, background and foreground, surface
// loss and re-creation, Java callbacks with hostile arguments (also from a
// second thread; banner reports far out of range), screens opened by name,
// screenshots and shares, and the app ended and launched again on a damaged
// stored-settings file, mixed with long stretches of plain play so the game's
// own flow (levels won and lost, result screens) is reached. After every frame
// and every event the game's invariants are checked; the first broken one
// ends the run with the seed and event index.
//
//   stress_runner [--seed N] [--events N] [--sdl] [--verbose] [--inject FAULT]
//
// Exit status: 0 all invariants held, 1 an invariant broke, 2 bad usage.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GameHost.h"
#include "Globals.h"
#include "LevelScene.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "ScreenRegistry.h"
#include "engine/director/Director.h"
#include "engine/input/Input.h"
// The ARM builds have no SDL (STRESS_NO_SDL): there the runner draws on the
// null renderer only.
#ifndef STRESS_NO_SDL
#include "engine/render/sdl/SdlRenderer.h"
#endif
#include "tests/support/GameHarness.h"

namespace {

// The director's stack holds the running screen and, under the failed screen,
// the level it covers; navigation drops covered scenes. Anything deeper means
// scenes pile up.
constexpr size_t kMaxStackDepth = 2;
constexpr int kMaxPanelVisible = 7;

struct Options {
    uint64_t seed = 1;
    long events = 2000;
    bool verbose = false;
    // Self-check of the checker: break the game on purpose half-way through
    // ("score", "hints", "stack", "panel", "label", "settings", "launch"); the run must
    // then fail.
    std::string inject;
    // Draw through the SDL software renderer (every drawEvery-th frame)
    // instead of the null one.
    bool sdl = false;
    int drawEvery = 20;
};

struct Failure {
    std::string what;
};

class Runner {
public:
    explicit Runner(const Options& options) : options_(options), rng_(options.seed) {}

    int run();

private:
    // --- randomness
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float uniformF(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // --- events
    void event();
    void chaosEvent();
    void plainEvent();
    void tapRandom();
    void tapVisibleNode();
    void tapListedObject();
    void dragRandom();
    void multiTouch();
    void javaCallback(bool fromOtherThread);
    void openScreen();
    void goBackground();
    void goBackgroundOnly();
    void extremeBanner();
    void screenshot();
    void share();
    void relaunch();
    std::string damageSettings();
    engine::Point randomWindowPoint();
    std::string randomScaleText();

    // --- input through the dispatcher, one checked frame after each
    void down(int id, engine::Point p);
    void move(int id, engine::Point p);
    void up(int id, engine::Point p);
    void cancel(int id, engine::Point p);
    void tapAt(engine::Point p);
    void frame();
    void frames(int n);

    // --- invariants
    void checkFrame();
    void checkEvent();
    void checkStoredSettings(bool mustMatchProgress);
    void fail(const std::string& what);
    void injectFault();
    void note(const std::string& text);
    void checkPng(const std::string& path, const std::string& what);

    // --- the game's process: launched on the runner's writable directory
    void launchGame();
    void endGame();

    engine::Point toSurface(engine::Point window) const {
        return engine::GLView::shared().windowToSurface(window);
    }
    // The running level, while its pictures are there: the last step of a won
    // level removes every child before the completed screen takes over, and
    // the level's picture fields are not to be read after that.
    LevelScene* runningLevel() const {
        LevelScene* lvl = game_->layerAs<LevelScene>();
        return lvl && lvl->getChildrenCount() > 0 ? lvl : nullptr;
    }

    Options options_;
    std::mt19937_64 rng_;
#ifndef STRESS_NO_SDL
    std::unique_ptr<engine::SdlRenderer> sdl_;
#endif
    std::string writable_;  // kept across launches, as a device keeps the app's files
    std::unique_ptr<test::GameHarness> harness_;
    test::GameHarness* game_ = nullptr;
    long index_ = 0;
    int lastScore_ = 0;
    bool backgrounded_ = false;
    bool plain_ = false;
    long modeLeft_ = 0;
    size_t logSeen_ = 0;
    std::set<int> heldTouches_;
    std::deque<std::string> recent_;
    std::vector<std::string> screenNames_;
    std::map<std::string, long> scenesSeen_;
    std::string lastScene_;
    long frames_ = 0, wins_ = 0, losses_ = 0, hintsUsed_ = 0, finds_ = 0, misses_ = 0;
    long launches_ = 0, shots_ = 0, shares_ = 0, banners_ = 0;
    // What a relaunch on a sound settings file must start with.
    std::optional<int> expectScore_, expectHints_;
    bool breakNextLaunch_ = false;
    int lastHints_ = 0;
    size_t maxDepth_ = 0;
};

void Runner::note(const std::string& text) {
    recent_.push_back(engine::format("#%ld %s", index_, text.c_str()));
    if (recent_.size() > 40) recent_.pop_front();
    if (options_.verbose) std::printf("#%ld %s\n", index_, text.c_str());
}

void Runner::fail(const std::string& what) { throw Failure{what}; }

engine::Point Runner::randomWindowPoint() {
    const int kind = uniform(0, 19);
    if (kind == 0) {
        // Well outside the window, as a confused touch screen might report.
        const float far[] = {-1.0e12f, -1.0e6f, -5000.0f, -1.0f, 481.0f, 5000.0f, 1.0e6f, 1.0e12f,
                             INFINITY, -INFINITY, NAN};
        const int n = int(std::size(far)) - 1;
        return engine::Point(far[uniform(0, n)], far[uniform(0, n)]);
    }
    if (kind == 1) {
        // The window's edges and corners.
        const float xs[] = {0.0f, 479.999f, 480.0f}, ys[] = {0.0f, 319.999f, 320.0f};
        return engine::Point(xs[uniform(0, 2)], ys[uniform(0, 2)]);
    }
    return engine::Point(uniformF(-20.0f, 500.0f), uniformF(-20.0f, 340.0f));
}

std::string Runner::randomScaleText() {
    switch (uniform(0, 9)) {
        case 0: return "";
        case 1: return std::string(uniform(1000, 200000), char('0' + uniform(0, 9)));  // very long
        case 2: {  // random bytes, invalid UTF-8 included
            std::string s(uniform(1, 64), '\0');
            for (char& c : s) c = char(uniform(1, 255));
            return s;
        }
        case 3: return "\xff\xfe" + std::to_string(uniform(0, 100));
        case 4: return "\xc3\x28" "85";  // broken two-byte sequence
        case 5: return " \t-" + std::to_string(uniform(0, 2000));
        case 6: return std::to_string(uniform(INT_MIN / 2, INT_MAX / 2));
        case 7: return "99999999999999999999";
        default: return std::to_string(uniform(40, 100));  // what a banner really reports
    }
}

// ------------------------------------------------------------------ input

void Runner::frame() {
    if (options_.sdl) engine::Director::shared().setDrawingEnabled(frames_ % options_.drawEvery == 0);
    game_->frame();
    ++frames_;
    checkFrame();
}

void Runner::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void Runner::down(int id, engine::Point p) {
    engine::TouchDispatcher::shared().touchDown(id, toSurface(p));
    heldTouches_.insert(id);
    frame();
}
void Runner::move(int id, engine::Point p) {
    engine::TouchDispatcher::shared().touchMove(id, toSurface(p));
    frame();
}
void Runner::up(int id, engine::Point p) {
    engine::TouchDispatcher::shared().touchUp(id, toSurface(p));
    heldTouches_.erase(id);
    frame();
}
void Runner::cancel(int id, engine::Point p) {
    engine::TouchDispatcher::shared().touchCancel(id, toSurface(p));
    heldTouches_.erase(id);
    frame();
}

void Runner::tapAt(engine::Point p) {
    down(0, p);
    if (chance(0.3)) frames(uniform(1, 20));  // a slow finger
    up(0, p);
}

void Runner::tapRandom() {
    const engine::Point p = randomWindowPoint();
    note(engine::format("tap %.1f %.1f", p.x, p.y));
    tapAt(p);
}

// A tap on the centre of a random visible node of the running scene: reaches
// buttons on any screen without knowing where they are.
void Runner::tapVisibleNode() {
    std::vector<engine::Node*> nodes;
    std::vector<engine::Node*> todo = {game_->scene()};
    while (!todo.empty()) {
        engine::Node* n = todo.back();
        todo.pop_back();
        if (!n || !n->isVisible()) continue;
        const engine::Size s = n->getContentSize();
        if (s.width > 0 && s.height > 0 && s.width < 2000 && s.height < 2000) nodes.push_back(n);
        for (engine::Node* c : n->getChildren()) todo.push_back(c);
    }
    if (nodes.empty()) return tapRandom();
    engine::Node* n = nodes[uniform(0, int(nodes.size()) - 1)];
    const engine::Size s = n->getContentSize();
    const engine::Point p = n->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
    note(engine::format("tap node %s at %.1f %.1f", n->className(), p.x, p.y));
    tapAt(p);
}

// A player who knows where the objects are: tap a listed object at home.
void Runner::tapListedObject() {
    LevelScene* lvl = runningLevel();
    if (!lvl) return tapVisibleNode();
    std::vector<int> listed;
    for (int i = 1; i <= levels::kObjectCount; ++i) {
        LumoImage* panel = lvl->panelPicture(i);
        if (panel && panel->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) listed.push_back(i);
    }
    if (listed.empty()) return tapRandom();
    const int i = listed[uniform(0, int(listed.size()) - 1)];
    LumoImage* object = lvl->objectPicture(i);
    const engine::Size s = object->getContentSize();
    const engine::Point p = object->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
    note(engine::format("tap object %d of level %d at %.1f %.1f", i, lvl->number(), p.x, p.y));
    tapAt(p);
}

void Runner::dragRandom() {
    const engine::Point a = randomWindowPoint(), b = randomWindowPoint();
    const int steps = uniform(1, 16);
    note(engine::format("drag %.1f %.1f -> %.1f %.1f in %d", a.x, a.y, b.x, b.y, steps));
    down(0, a);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        move(0, engine::Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
    }
    if (chance(0.1)) cancel(0, b);
    else up(0, b);
}

// Several fingers, ended out of order, cancelled, or left down for later.
void Runner::multiTouch() {
    const int fingers = uniform(2, 5);
    note(engine::format("multi-touch with %d fingers", fingers));
    std::vector<engine::Point> at;
    for (int id = 0; id < fingers; ++id) {
        at.push_back(randomWindowPoint());
        down(id, at.back());
    }
    for (int k = 0; k < uniform(0, 6); ++k) {
        const int id = uniform(0, fingers - 1);
        at[id] = randomWindowPoint();
        move(id, at[id]);
    }
    std::vector<int> order;
    for (int id = 0; id < fingers; ++id) order.push_back(id);
    std::shuffle(order.begin(), order.end(), rng_);
    for (int id : order) {
        switch (uniform(0, 5)) {
            case 0: cancel(id, at[id]); break;
            case 1: break;  // stays down: a later event or the background ends it
            case 2:  // an end for a touch the dispatcher never saw begin
                up(id + 50, at[id]);
                up(id, at[id]);
                break;
            default: up(id, at[id]);
        }
    }
}

void Runner::javaCallback(bool fromOtherThread) {
    const int which = uniform(0, 5);
    std::string text;
    bool null = false;
    if (which <= 2) {
        null = chance(0.1);
        if (!null) text = randomScaleText();
    }
    note(engine::format("java %s%s (%zu bytes)%s",
                        which <= 2 ? "ScaleMyView" : which == 3 ? "isAdColonyAdAvailable" : which == 4 ? "AdColonyVideoShown" : "saveShareCallback",
                        null ? " null" : "", text.size(), fromOtherThread ? " from another thread" : ""));
    auto deliver = [this, which, text, null] {
        if (which <= 2) game_->javaScaleMyView(null ? nullptr : text.c_str());
        else if (which == 3) game_->javaIsAdColonyAdAvailable();
        else if (which == 4) game_->javaAdColonyVideoShown();
        else game_->javaSaveShareCallback();
    };
    if (fromOtherThread) {
        std::thread t(deliver);
        t.join();
    } else {
        deliver();
    }
    frame();  // handed-over callbacks run here
}

void Runner::openScreen() {
    if (screenNames_.empty()) return;
    const std::string& name = screenNames_[uniform(0, int(screenNames_.size()) - 1)];
    note("open " + name);
    GameHost host;
    std::string error;
    host.handleCommand("open", {name}, error);
    if (!error.empty()) fail("open " + name + ": " + error);
    frame();
}

void Runner::goBackgroundOnly() {
    note("background");
    game_->background();
    heldTouches_.clear();  // the host cancels them
    checkStoredSettings(true);
}

void Runner::goBackground() {
    goBackgroundOnly();
    backgrounded_ = true;
    // While away only the Java side and the surface can do anything.
    for (int k = uniform(0, 4); k > 0; --k) {
        if (chance(0.5)) {
            javaCallback(chance(0.5));
        } else {
            note("surface-lost while in background");
            GameHost host;
            std::string error;
            host.handleCommand("surface-lost", {}, error);
            frame();
        }
    }
    note("foreground");
    game_->foreground();
    backgrounded_ = false;
    frame();
}

// A banner report far outside anything a banner reports: huge, negative, not
// a number, or a number in a form the parser must refuse.
void Runner::extremeBanner() {
    static const char* const kTexts[] = {
        "1500", "100000", "2147483647", "2147483648", "-2147483648", "-1500", "-1", "0", "-0", "1e30", "-1e30",
        "nan", "inf", "-inf", "0x10", "1,5", "85abc", "  85  ", "+85", "\xd9\xa1\xd9\xa0\xd9\xa0", "85\n", "\t",
        "99999999999999999999999999999999", "0.0000001", "100.5", "1e-40",
    };
    std::string text = kTexts[uniform(0, int(std::size(kTexts)) - 1)];
    if (chance(0.1)) text = std::string(uniform(1, 8), '9') + std::string(uniform(100000, 300000), '0');
    note(engine::format("java ScaleMyView extreme \"%.40s\" (%zu bytes)", text.c_str(), text.size()));
    ++banners_;
    game_->javaScaleMyView(text.c_str());
    frame();
    if (chance(0.25)) screenshot();  // the squeezed scene drawn at once
}

// What a screenshot tool does: the running scene drawn into a picture of the
// surface and written as PNG.
void Runner::screenshot() {
    note("screenshot");
    ++shots_;
    engine::Scene* scene = game_->scene();
    if (!scene) return;
    const engine::Image image = engine::captureNode(scene);
    const engine::Size surface = engine::renderer().surfacePixels();
    if (image.width != int(surface.width) || image.height != int(surface.height) ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        fail(engine::format("screenshot is %dx%d with %zu bytes, the surface %gx%g", image.width, image.height,
                            image.rgba.size(), double(surface.width), double(surface.height)));
    const std::string path = writable_ + "/stress_shot.png";
    if (!engine::renderer().savePng(image, path)) fail("cannot save the screenshot " + path);
    checkPng(path, "screenshot");
    frame();
}

// The settings panel's share as a player reaches it: on the main screen
// (opened first when another screen runs), the gear opens the panel, and once
// its buttons have arrived the share button is pressed. The picture must be
// written before the Java side is asked to share it.
void Runner::share() {
    auto mainScreen = [this] { return game_->layerAs<MainScreenScene>(); };
    if (!mainScreen()) {
        note("open MainScreenScene to share");
        game_->open("MainScreenScene");
        frames(uniform(1, 90));
        if (!mainScreen()) return;
    }
    if (!mainScreen()->isPanelOpen()) {
        note("open the settings panel");
        mainScreen()->settingsItem()->activate();
        frames(uniform(61, 90));
        if (!mainScreen()) return;
    }
    note("share");
    ++shares_;
    const std::string path = writable_ + "/" + MainScreenScene::kShareFile;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    const int before = game_->countJava("SaveImageAndroidJNI");
    mainScreen()->shareItem()->activate();
    if (game_->countJava("SaveImageAndroidJNI") > before) checkPng(path, "the shared picture");
    frame();
}

void Runner::checkPng(const std::string& path, const std::string& what) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    if (!in || std::string(head, 8) != "\x89PNG\r\n\x1a\n") fail(what + " " + path + " is not a PNG");
}

// Writes a damaged stored-settings file in place of the game's; returns what
// was done. Either the file cannot be taken as stored settings at all, or it
// is a sound file with values at the edges.
std::string Runner::damageSettings() {
    const std::string path = writable_ + "/settings.txt";
    std::string data;
    {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto write = [&](const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; };
    switch (uniform(0, 7)) {
        case 0: {
            const size_t keep = data.empty() ? 0 : size_t(uniform(0, int(data.size()) - 1));
            write(data.substr(0, keep));
            return engine::format("truncated to %zu of %zu bytes", keep, data.size());
        }
        case 1: {
            for (int k = uniform(1, 4); k > 0 && !data.empty(); --k)
                data[size_t(uniform(0, int(data.size()) - 1))] ^= char(1 << uniform(0, 7));
            write(data);
            return "bits flipped";
        }
        case 2: {
            std::string junk(size_t(uniform(0, 3000)), '\0');
            for (char& c : junk) c = char(uniform(0, 255));
            write(junk);
            return engine::format("%zu random bytes", junk.size());
        }
        case 3: write(""); return "empty";
        case 4: {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return "removed";
        }
        default: {
            // Sound files: what they hold must come back.
            engine::Settings stored;
            stored.open(writable_);
            static const int kScores[] = {INT_MAX, INT_MAX - 7, INT_MIN, INT_MIN + 3, 0, -5, 1000000};
            static const int kHints[] = {INT_MAX, INT_MAX - 1, 0, 1, 999};
            static const float kRatios[] = {NAN, INFINITY, -INFINITY, -1.0f, 0.0f, 1.0e30f, 1.0e-30f, 0.5f};
            const int a = kScores[uniform(0, int(std::size(kScores)) - 1)];
            const int b = kHints[uniform(0, int(std::size(kHints)) - 1)];
            stored.setInt("a", a);
            stored.setInt("b", b);
            stored.setFloat("Scale_Ratio", kRatios[uniform(0, int(std::size(kRatios)) - 1)]);
            if (chance(0.5)) stored.setInt("Ad_Gravity_Bottom", uniform(-3, 3));  // the wrong type
            for (int k = uniform(0, 50); k > 0; --k)
                stored.setFloat(engine::format("junk %d \xff", uniform(0, 1000000)), uniformF(-1e9f, 1e9f));
            stored.flush();
            expectScore_ = a;
            expectHints_ = b;
            return engine::format("stored a=%d b=%d", a, b);
        }
    }
}

void Runner::launchGame() {
    test::GameHarness::Config config;
    config.launch = false;
    config.writableDir = writable_;
    harness_ = std::make_unique<test::GameHarness>(config);
    game_ = harness_.get();
#ifndef STRESS_NO_SDL
    if (sdl_) engine::setRenderer(sdl_.get());  // the harness put its null one in place
#endif
    game_->launch();
    ++launches_;
    // Draw every frame on the null renderer, so the drawing code runs too.
    engine::Director::shared().setDrawingEnabled(true);
    lastScore_ = score_global;
    lastHints_ = hint_global;
    logSeen_ = 0;
    heldTouches_.clear();
}

void Runner::endGame() {
    if (!game_) return;
    // The app goes away with fingers still down: the surface goes first, which
    // cancels them (the dispatcher would otherwise hold them past exit).
    GameHost host;
    std::string error;
    host.handleCommand("surface-lost", {}, error);
    game_->allowMissingFiles();  // already reported by checkEvent
    game_ = nullptr;
    harness_.reset();
}

// The app is sent to the background and ended, its stored settings are
// damaged, and it is launched again on them.
void Runner::relaunch() {
    goBackgroundOnly();
    endGame();
    expectScore_.reset();
    expectHints_.reset();
    const std::string damage = damageSettings();
    note("relaunch on settings " + damage);
    launchGame();
    if (breakNextLaunch_ && expectScore_) {
        // --inject launch: a stored value not read back
        score_global = score_global == INT_MAX ? score_global - 1 : score_global + 1;
        breakNextLaunch_ = false;
    }
    if (expectScore_ && score_global != *expectScore_)
        fail(engine::format("launched with score %d from %s", score_global, damage.c_str()));
    if (expectHints_ && hint_global != *expectHints_)
        fail(engine::format("launched with hints %d from %s", hint_global, damage.c_str()));
    checkFrame();
}

// ------------------------------------------------------------------ events

void Runner::plainEvent() {
    const int r = uniform(0, 99);
    if (r < 30) tapRandom();
    else if (r < 55) tapVisibleNode();
    else if (r < 80) tapListedObject();
    else if (r < 86) dragRandom();
    else if (r < 90) {
        note("back");
        engine::BackKeyDispatcher::shared().dispatch();
        frame();
    } else if (r < 99) {
        const int n = uniform(1, 90);
        note(engine::format("wait %d frames", n));
        frames(n);
    } else {
        // Long enough for the countdown to run out now and then.
        const int n = uniform(600, 6000);
        note(engine::format("wait %d frames", n));
        frames(n);
    }
}

void Runner::chaosEvent() {
    const int r = uniform(0, 105);
    if (r < 20) tapRandom();
    else if (r < 32) tapVisibleNode();
    else if (r < 40) tapListedObject();
    else if (r < 48) dragRandom();
    else if (r < 53) multiTouch();
    else if (r < 60) {
        note("back");
        engine::BackKeyDispatcher::shared().dispatch();
        frame();
    } else if (r < 68) {
        const int n = uniform(1, 120);
        note(engine::format("wait %d frames", n));
        frames(n);
    } else if (r < 73) goBackground();
    else if (r < 76) {
        note("surface-lost");
        GameHost host;
        std::string error;
        host.handleCommand("surface-lost", {}, error);
        heldTouches_.clear();
        frame();
        if (chance(0.7)) {
            const int w = uniform(1, 4000), h = uniform(1, 4000);
            note(engine::format("init %d %d", w, h));
            host.handleCommand("init", {std::to_string(w), std::to_string(h)}, error);
            if (!error.empty()) fail("init: " + error);
            frame();
        }
    } else if (r < 86) javaCallback(false);
    else if (r < 90) javaCallback(true);
    else if (r < 100) openScreen();
    // Pictures cost tens of milliseconds each: rarer than the rest.
    else if (r < 102) extremeBanner();
    else if (r < 103) screenshot();
    else if (r < 104) share();
    else relaunch();
}

void Runner::event() {
    if (modeLeft_ <= 0) {
        plain_ = !plain_;
        modeLeft_ = plain_ ? uniform(500, 2500) : uniform(100, 600);
        note(plain_ ? "plain play" : "chaos");
        if (plain_) {
            // A sane banner report, so a squeezed scene from the chaos does
            // not keep every tap away from the buttons.
            game_->javaScaleMyView(chance(0.5) ? "100" : "85");
            frame();
        }
    }
    --modeLeft_;
    if (plain_) plainEvent();
    else chaosEvent();
}

// ------------------------------------------------------------------ invariants

void Runner::injectFault() {
    const std::string& kind = options_.inject;
    note("inject " + kind);
    if (kind == "score") {
        score_global += 3;
    } else if (kind == "hints") {
        hint_global = -1;
    } else if (kind == "stack") {
        for (int i = 0; i < 3; ++i) engine::Director::shared().pushScene(engine::Scene::create());
    } else if (kind == "panel") {
        game_->open("Level3Scene");
        if (LevelScene* lvl = runningLevel())
            for (int i = 1; i <= levels::kObjectCount; ++i) lvl->panelPicture(i)->setVisible(true);
    } else if (kind == "label") {
        game_->open("Level3Scene");
        if (LevelScene* lvl = runningLevel()) lvl->scoreLabel()->setString(std::to_string(score_global + 10));
    } else if (kind == "launch") {
        // Until a sound file is damaged in, so that the launch must read it back.
        breakNextLaunch_ = true;
        do relaunch();
        while (breakNextLaunch_);
        return;
    } else if (kind == "settings") {
        game_->background();
        if (FILE* f = std::fopen((game_->writableDir() + "/settings.txt").c_str(), "r+")) {
            std::fputs("garbage", f);
            std::fclose(f);
        }
        game_->foreground();
        checkStoredSettings(false);
    } else {
        fail("unknown fault to inject: " + kind);
    }
    frame();
}

void Runner::checkFrame() {
    // The score moves only through value10 and value5, one label at a time,
    // and stops at the ends of the int range.
    const long long delta = (long long)score_global - lastScore_;
    const bool saturated = (score_global == INT_MAX && delta > 0 && delta < 10) ||
                           (score_global == INT_MIN && delta < 0 && delta > -5);
    if (delta != 0 && delta != 10 && delta != -5 && !saturated) {
        fail(engine::format("score changed by %lld in one frame (%d -> %d)", delta, lastScore_, score_global));
    }
    finds_ += delta == 10;
    misses_ += delta == -5;
    lastScore_ = score_global;
    if (hint_global < 0) fail(engine::format("hint_global is %d", hint_global));
    if (hint_global < lastHints_) hintsUsed_ += lastHints_ - hint_global;
    lastHints_ = hint_global;

    engine::Director& d = engine::Director::shared();
    if (d.stackDepth() > kMaxStackDepth) fail(engine::format("director stack holds %zu scenes", d.stackDepth()));
    maxDepth_ = std::max(maxDepth_, d.stackDepth());

    if (LevelScene* lvl = runningLevel()) {
        int visible = 0;
        for (int i = 1; i <= levels::kObjectCount; ++i) {
            LumoImage* panel = lvl->panelPicture(i);
            if (panel && panel->isVisible()) ++visible;
            if (lvl->foundCount(i) < 0 || lvl->foundCount(i) > 1)
                fail(engine::format("level %d object %d found %d times", lvl->number(), i, lvl->foundCount(i)));
            if (lvl->foundCount(i) == 1 && lvl->foundFlag(i) != 1)
                fail(engine::format("level %d object %d counted found without its flag", lvl->number(), i));
        }
        if (visible > kMaxPanelVisible)
            fail(engine::format("level %d shows %d panel pictures", lvl->number(), visible));
        // The panel's numbers show the globals (a won level's extra hint is
        // granted after the hint label's last update).
        const std::string scoreText = lvl->scoreLabel()->getString();
        if (std::atoi(scoreText.c_str()) != score_global)
            fail(engine::format("level %d shows score \"%s\", score is %d", lvl->number(), scoreText.c_str(), score_global));
        const std::string hintText = lvl->hintLabel()->getString();
        if (!lvl->isCompletionStarted() && std::atoi(hintText.c_str()) != hint_global)
            fail(engine::format("level %d shows hints \"%s\", hints are %d", lvl->number(), hintText.c_str(), hint_global));
    }

    const std::string name = game_->sceneName();
    if (name != lastScene_) {
        if (name == "LevelCompletedScene") ++wins_;
        if (name == "LevelFailedScene") ++losses_;
        ++scenesSeen_[name.empty() ? "(none)" : name];
        lastScene_ = name;
    }
}

void Runner::checkStoredSettings(bool mustMatchProgress) {
    const std::string dir = game_->writableDir();
    struct stat st;
    if (stat((dir + "/settings.txt").c_str(), &st) != 0) {
        if (mustMatchProgress) fail("no settings file after going to the background");
        return;
    }
    const size_t before = game_->log().size();
    engine::Settings stored;
    stored.open(dir);
    const auto& log = game_->log();
    for (size_t i = before; i < log.size(); ++i) fail("stored settings unreadable: " + log[i].text);
    if (stored.values().empty()) fail("stored settings file holds nothing");
    if (mustMatchProgress) {
        const int a = stored.getInt("a", INT_MIN), b = stored.getInt("b", INT_MIN);
        if (a != score_global || b != hint_global)
            fail(engine::format("stored a=%d b=%d, game has score %d hints %d", a, b, score_global, hint_global));
    }
    const float ratio = stored.getFloat("Scale_Ratio", NAN);
    if (!std::isfinite(ratio)) fail("stored Scale_Ratio is not a number");
}

void Runner::checkEvent() {
    // Faults the game logs about itself: missing assets and failed assertions.
    const auto& log = game_->log();
    for (size_t i = logSeen_; i < log.size(); ++i) {
        const std::string& t = log[i].text;
        if (t.find("missing file") != std::string::npos || t.find("Assert failed") != std::string::npos) {
            fail("the game logged: " + log[i].tag + ": " + t);
        }
    }
    logSeen_ = log.size();
    if (index_ % 50 == 0) checkStoredSettings(false);
    if (index_ % 500 == 0) {
        // Keep the harness's records from growing for the whole run.
        game_->clearLog();
        game_->clearAudio();
        game_->clearJava();
        game_->messageBoxes();
        logSeen_ = 0;
    }
}

int Runner::run() {
    engine::Random::seed(options_.seed);
    if (options_.sdl) {
#ifndef STRESS_NO_SDL
        sdl_ = engine::SdlRenderer::createOffscreen(1280, 800);
        if (!sdl_) {
            std::printf("stress: no SDL software target\n");
            return 1;
        }
#else
        std::printf("stress: built without SDL, no software target\n");
        return 1;
#endif
    }
    // Stored settings are synced to disk at every background and banner report;
    // on a memory file system that costs nothing, and this run checks what is
    // stored, not how durably.
    struct stat shm {};
    const bool inMemory = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0;
    char dir[64];
    std::snprintf(dir, sizeof dir, "%s/stress-writable-XXXXXX", inMemory ? "/dev/shm" : "/tmp");
    if (!mkdtemp(dir)) {
        std::printf("stress: cannot make a writable directory\n");
        return 1;
    }
    writable_ = dir;
    {
        // Few hints, so that running out of them is reached too.
        engine::Settings first;
        first.open(writable_);
        first.setInt("a", uniform(-100, 100) * 5);
        first.setInt("b", uniform(0, 4));
        first.flush();
    }
    launchGame();
    screenNames_ = screens::names();

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
        checkFrame();
        for (index_ = 1; index_ <= options_.events; ++index_) {
            if (!options_.inject.empty() && index_ == options_.events / 2) injectFault();
            event();
            checkEvent();
        }
    } catch (const Failure& f) {
        std::printf("stress: FAILED at event %ld of seed %llu: %s\n", index_,
                    static_cast<unsigned long long>(options_.seed), f.what.c_str());
        std::printf("stress: last events:\n");
        for (const std::string& e : recent_) std::printf("  %s\n", e.c_str());
        std::printf("stress: rerun with: stress_runner --seed %llu --events %ld --verbose\n",
                    static_cast<unsigned long long>(options_.seed), index_);
        status = 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    endGame();
    std::error_code ec;
    std::filesystem::remove_all(writable_, ec);
    engine::Random::useSystem();
    const long done = status == 0 ? options_.events : index_;
    std::printf("stress: seed %llu, %ld events, %ld frames in %.1f s (%.0f events/s)\n",
                static_cast<unsigned long long>(options_.seed), done, frames_, seconds,
                seconds > 0 ? double(done) / seconds : 0.0);
    std::printf("stress: %ld levels won, %ld lost, %ld finds, %ld misses, %ld hints used, deepest scene stack %zu\n",
                wins_, losses_, finds_, misses_, hintsUsed_, maxDepth_);
    std::printf("stress: %ld launches, %ld extreme banner reports, %ld screenshots, %ld shares\n", launches_,
                banners_, shots_, shares_);
    std::printf("stress: screens entered:");
    for (const auto& [name, count] : scenesSeen_) std::printf(" %s=%ld", name.c_str(), count);
    std::printf("\n");
    if (status == 0) {
        // Every registered screen must have run at least once in a long enough run.
        std::vector<std::string> never;
        for (const std::string& n : screenNames_)
            if (!scenesSeen_.count(n)) never.push_back(n);
        if (!never.empty() && options_.events >= 20000) {
            std::printf("stress: FAILED: screens never entered:");
            for (const std::string& n : never) std::printf(" %s", n.c_str());
            std::printf("\n");
            status = 1;
        }
    }
    return status;
}

bool parseLong(const char* text, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long v = 0;
        if (arg == "--seed" && i + 1 < argc && parseLong(argv[i + 1], v)) {
            options.seed = uint64_t(v);
            ++i;
        } else if (arg == "--events" && i + 1 < argc && parseLong(argv[i + 1], v)) {
            options.events = v;
            ++i;
        } else if (arg == "--inject" && i + 1 < argc) {
            options.inject = argv[++i];
        } else if (arg == "--sdl") {
            options.sdl = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            std::fprintf(stderr, "usage: stress_runner [--seed N] [--events N] [--sdl] [--verbose] [--inject FAULT]\n");
            return 2;
        }
    }
    engine::Log::setStderrEnabled(false);
    Runner runner(options);
    return runner.run();
}
