// Seeded random play of the whole game, in process: taps and drags anywhere,
// touches that never end, the back key, background and foreground, surface
// loss and re-creation, Java callbacks with hostile arguments (also from a
// second thread; banner reports far out of range), screens opened by name,
// screenshots and shares, the app ended and launched again on a damaged
// stored-settings file, the writable directory given late (after unusable
// ones, a pause in between) and again, the app package given again and
// replaced, passing I/O errors (the descriptor limit lowered around a pause or
// a launch), and a Java stand-in that calls back into a native while the game
// calls it; mixed with long stretches of plain play so the game's own flow
// (levels won and lost, result screens) is reached. After every frame and
// every event the game's invariants are checked (the progress on disk is never
// replaced by defaults or lost; one package open at most); the first broken
// one ends the run with the seed and event index.
//
//   stress_runner [--seed N] [--events N] [--sdl] [--verbose] [--inject FAULT]
//
// Exit status: 0 all invariants held, 1 an invariant broke, 2 bad usage.
#include <dirent.h>
#include <fcntl.h>
#include <jni.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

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

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "LevelScene.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "ScreenRegistry.h"
#include "engine/base/Assets.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Format.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/jni/Jni.h"
#include "engine/recorders/Recorders.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SceneRoot.h"
// The ARM builds have no SDL (STRESS_NO_SDL): there the runner draws on the
// null renderer only.
#ifndef STRESS_NO_SDL
#include "engine/render/image/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#endif
#include "tests/support/GameHarness.h"

// The engine's natives as the Java shell calls them (engine/device/EngineNatives.cpp).
extern "C" {
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(JNIEnv*, jobject);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint, jfloat, jfloat);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint, jfloat, jfloat);
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(JNIEnv*, jclass);
}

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
    void background();  // the game saves: what it saves may reach the disk
    void extremeBanner();
    void screenshot();
    void share();
    void relaunch();
    void lateWritableLaunch();
    void writablePathAgain();
    void packagePath();
    void limitedPause();
    void limitedRelaunch();
    void reentrantJava();
    void givePath(const std::optional<std::string>& dir, bool fromOtherThread);
    std::optional<std::string> unusableDirectory();
    void makePackages();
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
    // longStep: a frame of nativeRender, up to a tenth of a second, in which
    // several finds and misses may land.
    void checkFrame(bool longStep = false);
    void checkEvent();
    void checkStoredSettings(bool mustMatchProgress);
    void fail(const std::string& what);
    void injectFault();
    void note(const std::string& text);
    void checkPng(const std::string& path, const std::string& what);

    // --- the game's process: launched on the runner's writable directory;
    // without one, as a device before nativeSetWritablePath; or with no
    // descriptor to spare (the package opened before, as the shell does)
    enum class Launch { Plain, WithoutDirectory, FewDescriptors };
    void launchGame(Launch how = Launch::Plain);
    void endGame();
    // What a launch found: whether the session's values came from what is stored.
    void launched();
    void checkDescriptors(const std::string& after);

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
    // The progress known to be on disk, while it is known (a damaged file
    // forgets it). It may only be replaced by the game's own values, and
    // only while the session's values came from it: never by defaults.
    std::optional<std::pair<int, int>> stored_;
    std::optional<std::pair<int, int>> lastSaved_;  // the game's values at its last save
    bool sessionFromStored_ = true;
    bool directoryInUse_ = true;    // flushes are expected to reach the disk
    bool progressMayJump_ = false;  // the next frame may bring stored progress in
    std::string packageA_, packageB_, badPackage_;
    int baseDescriptors_ = 0;
    long lateDirs_ = 0, pathsAgain_ = 0, packageCalls_ = 0, limited_ = 0, reentrant_ = 0, refused_ = 0;
};

int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n - 1;  // the listing's own
}

// The lowest descriptor number not in use: a limit there makes every open
// fail with EMFILE, as on a device that has run out of them.
rlim_t lowestFreeDescriptor() {
    int fd = 0;
    while (fcntl(fd, F_GETFD) != -1) ++fd;
    return rlim_t(fd);
}

// The descriptor limit lowered while it lives (a passing error: EMFILE on
// every open), and put back after.
class FewDescriptors {
public:
    FewDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        struct rlimit low = saved_;
        low.rlim_cur = lowestFreeDescriptor();
        ok_ = setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~FewDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    FewDescriptors(const FewDescriptors&) = delete;
    FewDescriptors& operator=(const FewDescriptors&) = delete;
    bool ok() const { return ok_; }

private:
    struct rlimit saved_ {};
    bool ok_ = false;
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
        engine::Node* panel = lvl->panelPicture(i);
        if (panel && panel->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) listed.push_back(i);
    }
    if (listed.empty()) return tapRandom();
    const int i = listed[uniform(0, int(listed.size()) - 1)];
    engine::Node* object = lvl->objectPicture(i);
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

void Runner::background() {
    lastSaved_ = std::make_pair(score_global, hint_global);
    game_->background();
}

void Runner::goBackgroundOnly() {
    note("background");
    background();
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

void Runner::launchGame(Launch how) {
    test::GameHarness::Config config;
    config.launch = false;
    config.writableDir = writable_;
    harness_ = std::make_unique<test::GameHarness>(config);
    game_ = harness_.get();
#ifndef STRESS_NO_SDL
    if (sdl_) engine::setRenderer(sdl_.get());  // the harness put its null one in place
#endif
    if (how == Launch::WithoutDirectory) {
        engine::FileUtils::setWritableDir("");
        engine::Settings::shared().close();
    } else if (how == Launch::FewDescriptors) {
        // The launch's read of the stored settings, with no descriptor to
        // spare. (Only that: the sanitizers' own checks need descriptors too.)
        engine::Settings::shared().close();
        FewDescriptors few;
        if (!few.ok()) fail("cannot lower the descriptor limit");
        engine::Settings::shared().open(writable_);
    }
    // As the shell's onCreate does, now and then: the package before the surface.
    if (!packageA_.empty() && chance(0.5)) engine::assets::usePackage(chance(0.5) ? packageA_ : packageB_);
    game_->launch();
    launched();
    directoryInUse_ = how == Launch::Plain || (how == Launch::FewDescriptors && sessionFromStored_);
    // Draw every frame on the null renderer, so the drawing code runs too.
    engine::Director::shared().setDrawingEnabled(true);
    lastScore_ = score_global;
    lastHints_ = hint_global;
    logSeen_ = 0;
    heldTouches_.clear();
}

void Runner::launched() {
    ++launches_;
    lastSaved_.reset();
    sessionFromStored_ = !stored_ || (score_global == stored_->first && hint_global == stored_->second);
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
    // A damaged file takes its progress with it; a sound one keeps it.
    stored_.reset();
    if (expectScore_ && expectHints_) stored_ = std::make_pair(*expectScore_, *expectHints_);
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
    if (stored_ && !sessionFromStored_)
        fail(engine::format("launched with score %d hints %d, stored a=%d b=%d", score_global, hint_global,
                            stored_->first, stored_->second));
    checkFrame();
}

// ------------------------------------------------------------------ device surfaces

std::optional<std::string> Runner::unusableDirectory() {
    switch (uniform(0, 6)) {
        case 0: return std::nullopt;
        case 1: return std::string();
        case 2: return std::string("relative/files");
        case 3: return writable_ + "/settings.txt/files";  // under a regular file
        case 4: return std::string("/proc/self/files");
        case 5: return writable_ + std::string("\0/elsewhere", 11);  // usable up to the NUL
        default: return writable_ + "/../" + std::string(300, 'x') + "/files";  // a name too long
    }
}

void Runner::givePath(const std::optional<std::string>& dir, bool fromOtherThread) {
    std::string shown = dir ? "\"" + *dir + "\"" : "null";
    for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0')) shown.replace(at, 1, "\\0");
    note(engine::format("nativeSetWritablePath(%.80s)%s", shown.c_str(), fromOtherThread ? " from another thread" : ""));
    if (fromOtherThread) std::thread([dir] { engine::jni::setWritablePath(dir); }).join();
    else engine::jni::setWritablePath(dir);
}

// The shell names its files directory only after the launch (and after
// directories that cannot be used); meanwhile the app pauses and resumes,
// callbacks come, the surface goes. When the directory comes, the progress
// stored there is the game's: nothing of the defaults in memory goes over it.
void Runner::lateWritableLaunch() {
    ++lateDirs_;
    goBackgroundOnly();
    endGame();
    note("launch without a writable directory");
    launchGame(Launch::WithoutDirectory);
    for (int k = uniform(1, 6); k > 0; --k) {
        switch (uniform(0, 4)) {
            case 0:
                note("background and foreground, progress in memory");
                background();
                checkStoredSettings(false);
                game_->foreground();
                frame();
                break;
            case 1: javaCallback(chance(0.5)); break;
            case 2: givePath(unusableDirectory(), chance(0.3)); frame(); break;
            case 3: frames(uniform(1, 30)); break;
            default: {
                note("surface-lost and init");
                GameHost host;
                std::string error;
                host.handleCommand("surface-lost", {}, error);
                heldTouches_.clear();
                host.handleCommand("init", {"1280", "800"}, error);
                frame();
            }
        }
        checkStoredSettings(false);
    }
    progressMayJump_ = true;
    givePath(chance(0.2) ? writable_ + "/" : writable_, chance(0.4));
    frame();
    if (stored_ && (score_global != stored_->first || hint_global != stored_->second))
        fail(engine::format("the late writable directory holds a=%d b=%d, the game took score %d hints %d",
                            stored_->first, stored_->second, score_global, hint_global));
    directoryInUse_ = true;
    sessionFromStored_ = true;
    lastSaved_.reset();  // what the pauses before saved was never the stored progress
    checkStoredSettings(false);
}

// The shell gives its directory in every onCreate: the same one again, now
// and then one that cannot be used. The directory in use stays in use.
void Runner::writablePathAgain() {
    ++pathsAgain_;
    if (chance(0.7)) givePath(chance(0.2) ? writable_ + "//" : writable_, chance(0.3));
    else givePath(unusableDirectory(), chance(0.3));
    frame();
    checkStoredSettings(false);
}

// The package given again (every onCreate), another file of the same assets,
// one that cannot be opened, a path holding a NUL, or the directory again;
// also from the shell's UI thread. Never more than one package open.
void Runner::packagePath() {
    ++packageCalls_;
    const int which = uniform(0, 5);
    const bool otherThread = chance(0.3);
    std::string path = which <= 1 ? packageA_ : which == 2 ? packageB_ : which == 3 ? badPackage_ : packageA_ + std::string("\0x", 2);
    note(which == 5 ? std::string("assets from the directory")
                    : engine::format("nativeSetApkPath(%s)%s", which == 4 ? "A with a NUL" : path.c_str(),
                                     otherThread ? " from another thread" : ""));
    auto give = [which, path] {
        if (which == 5) engine::FileUtils::setAssetsDir(TEST_ASSETS_DIR);
        else engine::assets::usePackage(path);
    };
    if (otherThread) std::thread(give).join();
    else give();
    frame();
    checkDescriptors("a package path");
}

// A passing I/O error around a pause: the save fails ("Too many open files")
// and the game goes on; what was stored stays, and a later save stores.
void Runner::limitedPause() {
    ++limited_;
    note("background and foreground with no descriptor to spare");
    {
        FewDescriptors few;
        if (!few.ok()) fail("cannot lower the descriptor limit");
        background();
    }
    heldTouches_.clear();
    game_->foreground();
    frame();
    checkStoredSettings(false);
}

// A passing I/O error at a launch: the stored settings cannot be read now. The game may run
// from memory, but what is stored stays where it is, whole, and the next
// launch takes it.
void Runner::limitedRelaunch() {
    ++limited_;
    goBackgroundOnly();
    endGame();
    note("launch with no descriptor to spare");
    launchGame(Launch::FewDescriptors);
    frame();
    if (sessionFromStored_) return;  // it could read after all
    note(engine::format("running from memory with score %d hints %d", score_global, hint_global));
    checkStoredSettings(false);
    background();
    checkStoredSettings(false);
    endGame();
    note("launch again");
    launchGame();
    if (stored_ && !sessionFromStored_)
        fail(engine::format("after a passing error the launch took score %d hints %d, the stored a=%d b=%d",
                            score_global, hint_global, stored_->first, stored_->second));
    frame();
}

// A Java stand-in that calls back into a native while the game calls it (a
// sound or analytics method that renders, takes a touch, ...). The native may
// run or be refused with a line; the game must go on sound either way.
void Runner::reentrantJava() {
    ++reentrant_;
    static const char* const kNatives[] = {"nativeRender", "nativeOnLowMemory", "nativeOnBackKey",
                                           "nativeTouchesBegin/End", "ScaleMyView", "isAdColonyAdAvailable"};
    const int which = uniform(0, int(std::size(kNatives)) - 1);
    auto budget = std::make_shared<int>(uniform(1, 3));
    note(engine::format("java calls back into %s (%d times)", kNatives[which], *budget));
    engine::jni::setCallObserver([budget, which](const engine::jni::CallRecord&) {
        if (*budget <= 0 || !engine::Director::shared().isEngineThread()) return;
        --*budget;
        switch (which) {
            case 0: Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr); break;
            case 1: Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(nullptr, nullptr); break;
            case 2: Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(nullptr, nullptr); break;
            case 3:
                Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(nullptr, nullptr, 9, 640, 400);
                Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(nullptr, nullptr, 9, 640, 400);
                break;
            case 4: GameEntry::scaleMyView(std::string("70")); break;
            default: GameEntry::isAdColonyAdAvailable(); break;
        }
    });
    // What makes the game call Java, through the natives as on a device (all
    // game code runs inside one): the back key, a tap, frames.
    const int cause = uniform(0, 2);
    if (cause == 0) {
        note("nativeOnBackKey");
        Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(nullptr, nullptr);
    } else if (cause == 1) {
        const engine::Point p = toSurface(engine::Point(uniformF(0, 480), uniformF(0, 320)));
        note(engine::format("nativeTouchesBegin/End at %.0f %.0f (surface), nativeRender between", p.x, p.y));
        Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(nullptr, nullptr, 7, p.x, p.y);
        Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
        checkFrame(true);
        Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(nullptr, nullptr, 7, p.x, p.y);
    }
    const int n = uniform(1, 30);
    note(engine::format("nativeRender %d times", n));
    for (int i = 0; i < n; ++i) {
        Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
        ++frames_;
        checkFrame(true);
    }
    engine::installRecorders();
    heldTouches_.clear();
    refused_ += game_->countLogContaining("called back from Java");
    frame();
}

void Runner::makePackages() {
    // The generated assets as a package (stored: quick to make), a second
    // file of the same bytes, and a truncated one.
    const std::string root = writable_ + ".packages";
    std::filesystem::create_directories(root);
    packageA_ = root + "/app.apk";
    packageB_ = root + "/app-moved.apk";
    badPackage_ = root + "/truncated.apk";
    int error = 0;
    zip_t* z = zip_open(packageA_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) fail("cannot make the package");
    const std::filesystem::path assets(TEST_ASSETS_DIR);
    for (const auto& e : std::filesystem::recursive_directory_iterator(assets)) {
        if (!e.is_regular_file()) continue;
        const std::string name = "assets/" + std::filesystem::relative(e.path(), assets).string();
        zip_source_t* src = zip_source_file(z, e.path().c_str(), 0, -1);
        const zip_int64_t at = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) : -1;
        if (at < 0) fail("cannot add " + name + " to the package");
        zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) fail("cannot write the package");
    std::filesystem::copy_file(packageA_, packageB_, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(packageA_, badPackage_, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(badPackage_, std::filesystem::file_size(badPackage_) / 2);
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
    const int r = uniform(0, 113);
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
    else if (r < 105) relaunch();
    else if (r < 106) lateWritableLaunch();
    else if (r < 108) writablePathAgain();
    else if (r < 110) packagePath();
    else if (r < 111) limitedPause();
    else if (r < 112) limitedRelaunch();
    else reentrantJava();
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

void Runner::checkFrame(bool longStep) {
    // The score moves only through value10 and value5, one label at a time,
    // and stops at the ends of the int range.
    if (progressMayJump_) {
        // A directory given late brings its stored progress in at this frame.
        progressMayJump_ = false;
        lastScore_ = score_global;
        lastHints_ = hint_global;
    }
    const long long delta = (long long)score_global - lastScore_;
    const bool saturated = (score_global == INT_MAX && delta > 0 && delta < 10) ||
                           (score_global == INT_MIN && delta < 0 && delta > -5);
    if (delta != 0 && delta != 10 && delta != -5 && !saturated && !(longStep && delta % 5 == 0)) {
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
            engine::Node* panel = lvl->panelPicture(i);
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
        const std::string scoreText = lvl->scoreText();
        if (std::atoi(scoreText.c_str()) != score_global)
            fail(engine::format("level %d shows score \"%s\", score is %d", lvl->number(), scoreText.c_str(), score_global));
        const std::string hintText = lvl->hintText();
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
        if (stored_) fail(engine::format("the stored progress a=%d b=%d is gone", stored_->first, stored_->second));
        if (mustMatchProgress && directoryInUse_) fail("no settings file after going to the background");
        return;
    }
    // Read only: the checker never moves or writes what it finds.
    const size_t before = game_->log().size();
    engine::Settings stored;
    stored.openReadOnly(dir, "the checker reads what is stored");
    const auto& log = game_->log();
    for (size_t i = before; i < log.size(); ++i)
        if (log[i].text.find("the checker reads") == std::string::npos)
            fail("stored settings unreadable: " + log[i].text);
    if (stored.values().empty()) fail("stored settings file holds nothing");
    const int a = stored.getInt("a", INT_MIN), b = stored.getInt("b", INT_MIN);
    const bool holdsGame = a == score_global && b == hint_global;
    // A save that failed (a passing error) may reach the disk with a later flush.
    const bool holdsSaved = lastSaved_ && a == lastSaved_->first && b == lastSaved_->second;
    // What is stored is replaced only by the play of a session that started
    // from it; never by defaults, never by a session that could not read it.
    if (stored_ && (a != stored_->first || b != stored_->second) && !((holdsGame || holdsSaved) && sessionFromStored_))
        fail(engine::format("the stored progress a=%d b=%d was replaced by a=%d b=%d (the game has score %d hints %d%s)",
                            stored_->first, stored_->second, a, b, score_global, hint_global,
                            sessionFromStored_ ? "" : ", not from what was stored"));
    if (mustMatchProgress && directoryInUse_ && !holdsGame)
        fail(engine::format("stored a=%d b=%d, game has score %d hints %d", a, b, score_global, hint_global));
    if ((holdsGame || holdsSaved) && sessionFromStored_) stored_ = std::make_pair(a, b);
    const float ratio = stored.getFloat("Scale_Ratio", NAN);
    if (!std::isfinite(ratio)) fail("stored Scale_Ratio is not a number");
}

void Runner::checkDescriptors(const std::string& after) {
    const int n = openDescriptors();
    // One package open at most, beside what was open at the start.
    if (n > baseDescriptors_ + 2)
        fail(engine::format("%d descriptors open after %s, %d at the start", n, after.c_str(), baseDescriptors_));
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
    if (index_ % 50 == 0) {
        checkStoredSettings(false);
        checkDescriptors("the event");
    }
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
        stored_ = std::make_pair(uniform(-100, 100) * 5, uniform(0, 4));
        first.setInt("a", stored_->first);
        first.setInt("b", stored_->second);
        first.flush();
    }
    launchGame();
    screenNames_ = screens::names();

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
        makePackages();
        baseDescriptors_ = openDescriptors();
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
    std::filesystem::remove_all(writable_ + ".packages", ec);
    engine::Random::useSystem();
    const long done = status == 0 ? options_.events : index_;
    std::printf("stress: seed %llu, %ld events, %ld frames in %.1f s (%.0f events/s)\n",
                static_cast<unsigned long long>(options_.seed), done, frames_, seconds,
                seconds > 0 ? double(done) / seconds : 0.0);
    std::printf("stress: %ld levels won, %ld lost, %ld finds, %ld misses, %ld hints used, deepest scene stack %zu\n",
                wins_, losses_, finds_, misses_, hintsUsed_, maxDepth_);
    std::printf("stress: %ld launches, %ld extreme banner reports, %ld screenshots, %ld shares\n", launches_,
                banners_, shots_, shares_);
    std::printf("stress: %ld late writable directories, %ld writable paths again, %ld package paths, %ld passing I/O "
                "errors, %ld re-entrant Java calls (%ld refused)\n",
                lateDirs_, pathsAgain_, packageCalls_, limited_, reentrant_, refused_);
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
