/*
 * Runs the real game inside a test process and gathers what it does for the test to check. The
 * constructor points the engine's shared objects at the harness's own renderer, audio recorder and
 * settings directory, then launches unless told not to. Input calls feed one event to the engine
 * and draw a frame, so the game has reacted by the time they return. Queries first pull the newest
 * records out of the engine into the harness's lists through collect(). Since the engine state is
 * shared by the process, harnesses must follow one another and not overlap.
 */
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "ScreenAdaptation.h"
#include "ScreenRegistry.h"
#include "engine/actions/Actions.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/director/EngineReset.h"
#include "engine/director/MessageBox.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

#ifndef TEST_ASSETS_DIR
#define TEST_ASSETS_DIR "Resources"
#endif

namespace test {

namespace {

// mkdtemp replaces the X's in the string it is given, so the pattern itself becomes the
// directory's name. When it fails, the test is marked as failed but goes on with a relative name.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hidden-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot create a temporary writable directory";
        return "writable-test";
    }
    return pattern;
}

}  // namespace

std::string argText(const engine::jni::Arg& arg) {
    if (const std::string* s = std::get_if<std::string>(&arg)) return *s;
    if (const int* i = std::get_if<int>(&arg)) return std::to_string(*i);
    if (const bool* b = std::get_if<bool>(&arg)) return *b ? "true" : "false";
    // The last case uses the throwing form of std::get, so a type that none of the tests above
    // handles raises std::bad_variant_access.
    return std::to_string(std::get<long long>(arg));
}

void GameHarness::resetEngineAndGame() {
    engine::resetEngine();
    GameEntry::endApplication();
    resetGlobalState();
    // The records are drained last, so anything the resets above produced is thrown away as well
    // and does not show up in the next harness.
    engine::jni::takeRecords();
    engine::takeMessageBoxes();
    engine::Log::takeCaptured();
}

GameHarness::GameHarness() : GameHarness(Config{}) {}

GameHarness::GameHarness(const Config& config)
    : config_(config), renderer_(engine::Size(float(config.surfaceWidth), float(config.surfaceHeight))) {
    engine::setRenderer(&renderer_);
    resetEngineAndGame();
    ownsWritable_ = config_.writableDir.empty();
    writable_ = ownsWritable_ ? makeTempDir() : config_.writableDir;
    engine::FileUtils::setAssetsDir(TEST_ASSETS_DIR);
    engine::FileUtils::setWritableDir(writable_);
    engine::Settings::shared().open(writable_);
    engine::setAudioEngine(&audio_);
    // Capture starts after the settings file was opened, so lines logged by that open are not in
    // log(), while those of the launch below are.
    engine::Log::startCapture();
    engine::Director::shared().setEngineThreadToCurrent();
    // Scenes built before (or without) a launch follow the same rules.
    installScreenAdaptation();
    if (config_.launch) launch();
}

GameHarness::~GameHarness() {
    // The pending log lines must be fetched before the reset below, which discards them.
    collect();
    if (!allowMissing_) {
        for (const engine::LogEntry& e : log_) {
            if (e.text.find("missing file") != std::string::npos) {
                ADD_FAILURE() << "unexpected log line: " << e.tag << ": " << e.text;
            }
        }
    }
    resetEngineAndGame();
    // The engine holds plain pointers to members of this object, so they are taken back before
    // those members are destroyed, but after the reset, which still runs with both installed.
    engine::setAudioEngine(nullptr);
    engine::setRenderer(nullptr);
    if (ownsWritable_) {
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }
}

void GameHarness::launch() {
    rendererInit(config_.surfaceWidth, config_.surfaceHeight);
    frame();  // the first scene takes over
}

void GameHarness::rendererInit(int widthPixels, int heightPixels) {
    GameHost host;
    host.surfaceCreated(widthPixels, heightPixels);
}

void GameHarness::frame() { engine::Director::shared().drawFrame(kFrame); }

void GameHarness::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

// At 60 frames a second, 0.5 s gives 30 frames and 0.01 s gives one (0.6 rounded), but 0.008 s
// gives none (0.48 rounded).
void GameHarness::wait(double seconds) { frames(static_cast<int>(std::lround(seconds * 60.0))); }

engine::Point GameHarness::toSurface(float x, float y) const {
    engine::GLView& view = engine::GLView::shared();
    if (view.hasFrame()) return view.windowToSurface(engine::Point(x, y));
    // Not launched yet: the same exact-fit mapping by hand.
    return engine::Point(x * config_.surfaceWidth / 480.0f, (320.0f - y) * config_.surfaceHeight / 320.0f);
}

void GameHarness::touchDown(int id, float x, float y) {
    engine::TouchDispatcher::shared().touchDown(id, toSurface(x, y));
    frame();
}

void GameHarness::touchMove(int id, float x, float y) {
    engine::TouchDispatcher::shared().touchMove(id, toSurface(x, y));
    frame();
}

void GameHarness::touchUp(int id, float x, float y) {
    engine::TouchDispatcher::shared().touchUp(id, toSurface(x, y));
    frame();
}

void GameHarness::touchCancel(int id, float x, float y) {
    engine::TouchDispatcher::shared().touchCancel(id, toSurface(x, y));
    frame();
}

void GameHarness::tap(float x, float y) {
    touchDown(0, x, y);
    touchUp(0, x, y);
}

void GameHarness::drag(float x0, float y0, float x1, float y1, int steps) {
    // At least one step keeps the division below valid and guarantees a move to the end point.
    if (steps < 1) steps = 1;
    touchDown(0, x0, y0);
    for (int i = 1; i <= steps; ++i) {
        // The last step has t = 1, so the finger is already at the end when it lifts. A drag from
        // x 0 to 80 in 8 steps moves to 10, 20 and so on up to 80, and takes 10 frames with the
        // down and the up.
        const float t = float(i) / float(steps);
        touchMove(0, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
    }
    touchUp(0, x1, y1);
}

void GameHarness::back() {
    engine::BackKeyDispatcher::shared().dispatch();
    frame();
}

// No frame is drawn here, unlike after input, so a check right after it sees what the handler
// itself did.
void GameHarness::background() {
    GameHost host;
    host.enterBackground();
}

void GameHarness::foreground() {
    GameHost host;
    host.enterForeground();
}

void GameHarness::javaScaleMyView(const char* text) {
    GameEntry::scaleMyView(text ? std::optional<std::string>(text) : std::nullopt);
}
void GameHarness::javaIsAdColonyAdAvailable() { GameEntry::isAdColonyAdAvailable(); }
void GameHarness::javaAdColonyVideoShown() { GameEntry::adColonyVideoShown(); }
void GameHarness::javaSaveShareCallback() { GameEntry::saveShareCallback(); }

engine::Scene* GameHarness::scene() const { return engine::Director::shared().getRunningScene(); }

engine::Node* GameHarness::firstLayer() const {
    engine::Scene* s = scene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
}

std::string GameHarness::sceneName() const {
    engine::Scene* s = scene();
    if (!s) return "";
    if (s->isTransition()) return "Transition";
    engine::Node* layer = firstLayer();
    return layer ? layer->className() : "";
}

bool GameHarness::open(const std::string& className) {
    screens::SceneFactory factory = screens::find(className);
    // An unknown name leaves the running scene alone and draws no frame.
    if (!factory) return false;
    engine::Director::shared().replaceScene(factory());
    frame();
    return true;
}

// Each source is emptied as it is read, so a record is counted once however often the queries run.
// Order is kept within a kind, but not between a log line and an audio call, for example.
void GameHarness::collect() {
    for (engine::LogEntry& e : engine::Log::takeCaptured()) log_.push_back(std::move(e));
    for (engine::AudioCall& c : audio_.takeCalls()) audioCalls_.push_back(std::move(c));
    for (engine::jni::CallRecord& r : engine::jni::takeRecords()) java_.push_back(std::move(r));
    for (engine::MessageBoxRecord& b : engine::takeMessageBoxes()) boxes_.push_back(std::move(b));
}

const std::vector<engine::LogEntry>& GameHarness::log() {
    collect();
    return log_;
}

int GameHarness::countLog(const std::string& text) {
    int n = 0;
    for (const engine::LogEntry& e : log()) n += e.text == text;
    return n;
}

int GameHarness::countLogContaining(const std::string& part) {
    int n = 0;
    for (const engine::LogEntry& e : log()) n += e.text.find(part) != std::string::npos;
    return n;
}

void GameHarness::clearLog() {
    // Collecting first also drops lines still waiting in the engine, which would otherwise appear
    // in the next count. Dropped lines are no longer seen by the destructor's check for missing
    // files.
    collect();
    log_.clear();
}

const std::vector<engine::AudioCall>& GameHarness::audioCalls() {
    collect();
    return audioCalls_;
}

int GameHarness::countAudio(const std::string& call) {
    int n = 0;
    for (const engine::AudioCall& c : audioCalls()) n += c.call == call;
    return n;
}

void GameHarness::clearAudio() {
    collect();
    audioCalls_.clear();
}

const std::vector<engine::jni::CallRecord>& GameHarness::javaCalls() {
    collect();
    return java_;
}

int GameHarness::countJava(const std::string& method) {
    int n = 0;
    // Only the method name is compared, so calls with different arguments count together.
    for (const engine::jni::CallRecord& r : javaCalls()) n += r.method == method;
    return n;
}

void GameHarness::clearJava() {
    collect();
    java_.clear();
}

const std::vector<engine::MessageBoxRecord>& GameHarness::messageBoxes() {
    collect();
    return boxes_;
}

}  // namespace test
