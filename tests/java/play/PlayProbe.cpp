// Test-only natives of hiddentest.PlayProbe (libplayprobe.so, linked against
// libgame.so): where a player would touch, in surface pixels, and what the
// game shows. The Java driver plays a level through the engine's own natives
// with these answers, as a finger would.
#include <cxxabi.h>
#include <jni.h>

#include <cstdlib>
#include <atomic>
#include <string>
#include <typeinfo>
#include <vector>

#include "Globals.h"
#include "LevelCompletedScene.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "PauseScene.h"
#include "SplashActivity.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Scheduler.h"
#include "engine/device/EngineNatives.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/jni/Jni.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace {

std::atomic<double>& gameSeconds() {
    static std::atomic<double> seconds{0};
    return seconds;
}

std::atomic<int64_t>& injectedNanos() {
    static std::atomic<int64_t> nanos{0};
    return nanos;
}

engine::Node* runningLayer() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene || scene->isTransition() || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

template <class T>
T* running() {
    return dynamic_cast<T*>(runningLayer());
}

engine::Node* lowestListedObject(LevelScene* lvl) {
    if (!lvl || lvl->getChildrenCount() == 0 || lvl->isCompletionStarted()) return nullptr;
    for (int i = 1; i <= levels::kObjectCount; ++i) {
        if (lvl->panelPicture(i)->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) return lvl->objectPicture(i);
    }
    return nullptr;
}

engine::Node* targetNode(const std::string& name) {
    if (name == "splashPlay") {
        if (auto* s = running<SplashActivity>()) return s->playButton();
    } else if (name == "mainPlay") {
        if (auto* m = running<MainScreenScene>()) return m->playButton();
    } else if (name == "mainSettings") {
        if (auto* m = running<MainScreenScene>()) return m->settingsItem();
    } else if (name == "level1") {
        if (auto* s = running<LevelSelectionScene>()) return s->levelButton(1);
    } else if (name == "pause") {
        if (auto* l = running<LevelScene>()) return l->pauseButton();
    } else if (name == "listedObject") {
        return lowestListedObject(running<LevelScene>());
    } else if (name == "completedMenu") {
        if (auto* c = running<LevelCompletedScene>()) return c->menuButton();
    }
    return nullptr;
}

std::vector<engine::LogEntry>& capturedLog() {
    static std::vector<engine::LogEntry> log;
    for (auto& e : engine::Log::takeCaptured()) log.push_back(std::move(e));
    return log;
}

}  // namespace

extern "C" {

// Surface pixels of the centre of a named target, or null when it is not there.
JNIEXPORT jfloatArray JNICALL Java_hiddentest_PlayProbe_target(JNIEnv* env, jclass, jstring name) {
    engine::Node* node = targetNode(engine::jni::toUtf8(env, name));
    if (!node) return nullptr;
    const engine::Size s = node->getContentSize();
    const engine::Point w = node->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
    const engine::Point p = engine::GLView::shared().windowToSurface(w);
    jfloatArray out = env->NewFloatArray(2);
    if (!out) return nullptr;
    const jfloat xy[2] = {p.x, p.y};
    env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

// Window points {x, y} (480 x 320, origin bottom left) of a named target's
// centre, or null: where the picture shows it, whatever the GL view maps.
JNIEXPORT jfloatArray JNICALL Java_hiddentest_PlayProbe_windowTarget(JNIEnv* env, jclass, jstring name) {
    engine::Node* node = targetNode(engine::jni::toUtf8(env, name));
    if (!node) return nullptr;
    const engine::Size s = node->getContentSize();
    const engine::Point w = node->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
    jfloatArray out = env->NewFloatArray(2);
    if (!out) return nullptr;
    const jfloat xy[2] = {w.x, w.y};
    env->SetFloatArrayRegion(out, 0, 2, xy);
    return out;
}

JNIEXPORT jstring JNICALL Java_hiddentest_PlayProbe_scene(JNIEnv* env, jclass) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    std::string name;
    if (scene && scene->isTransition()) name = "Transition";
    else if (engine::Node* layer = runningLayer()) name = layer->className();
    return env->NewStringUTF(name.c_str());
}

JNIEXPORT jboolean JNICALL Java_hiddentest_PlayProbe_pauseOpen(JNIEnv*, jclass) {
    auto* l = running<LevelScene>();
    return l && l->isPauseOpen() ? JNI_TRUE : JNI_FALSE;
}

// Seconds left on the running level's countdown; -1 outside a level.
JNIEXPORT jint JNICALL Java_hiddentest_PlayProbe_countdown(JNIEnv*, jclass) {
    auto* l = running<LevelScene>();
    return l ? jint(l->minutesLeft() * 60 + l->secondsLeft()) : -1;
}

JNIEXPORT jint JNICALL Java_hiddentest_PlayProbe_stackDepth(JNIEnv*, jclass) {
    return jint(engine::Director::shared().stackDepth());
}

// score, hints, level, startlevel
JNIEXPORT jintArray JNICALL Java_hiddentest_PlayProbe_globals(JNIEnv* env, jclass) {
    jintArray out = env->NewIntArray(4);
    if (!out) return nullptr;
    const jint v[4] = {score_global, hint_global, level, startlevel};
    env->SetIntArrayRegion(out, 0, 4, v);
    return out;
}

JNIEXPORT jfloat JNICALL Java_hiddentest_PlayProbe_scalePixels(JNIEnv*, jclass) { return ScalePixels; }

// nativeRender then advances the game by exactly 1/60 s a frame, however fast
// the driver calls it (the clock reads one frame later at every call).
JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_fixedFrameStep(JNIEnv*, jclass) {
    engine::jni::setFrameClock([] {
        static int64_t frames = 0;
        return ++frames * 1'000'000'000 / 60;
    });
}

// The clock nativeRender reads, in nanoseconds, set by the driver.
JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_injectClock(JNIEnv*, jclass) {
    engine::jni::setFrameClock([] { return injectedNanos().load(); });
    static bool counting = false;
    if (!counting) {
        counting = true;
        engine::Scheduler::shared().schedulePerFrame([](float dt) { gameSeconds().store(gameSeconds().load() + dt); });
    }
}

// The running level's countdown label ("" outside a level).
JNIEXPORT jstring JNICALL Java_hiddentest_PlayProbe_timerText(JNIEnv* env, jclass) {
    auto* l = running<LevelScene>();
    return env->NewStringUTF(l && l->timerLabel() ? l->timerText().c_str() : "");
}

// Game time the scheduler has advanced since the clock was injected.
JNIEXPORT jdouble JNICALL Java_hiddentest_PlayProbe_gameTime(JNIEnv*, jclass) { return gameSeconds().load(); }

JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_setClock(JNIEnv*, jclass, jlong nanos) { injectedNanos().store(nanos); }

JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_startCapture(JNIEnv*, jclass) { engine::Log::startCapture(); }

// Captured lines (since startCapture or the last clearLog) that contain text.
JNIEXPORT jint JNICALL Java_hiddentest_PlayProbe_countLogContaining(JNIEnv* env, jclass, jstring text) {
    const std::string part = engine::jni::toUtf8(env, text);
    int n = 0;
    for (const auto& e : capturedLog()) n += e.text.find(part) != std::string::npos;
    return n;
}

JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_clearLog(JNIEnv*, jclass) { capturedLog().clear(); }

// Calls of a kind the hand-over queue dropped, summed over its captured
// "hand-over: N earlier KIND calls dropped" lines.
JNIEXPORT jlong JNICALL Java_hiddentest_PlayProbe_droppedCalls(JNIEnv* env, jclass, jstring kind) {
    const std::string marker = " earlier " + engine::jni::toUtf8(env, kind) + " calls dropped";
    jlong n = 0;
    for (const auto& e : capturedLog()) {
        const size_t at = e.text.find(marker), start = e.text.find("hand-over: ");
        if (at != std::string::npos && start != std::string::npos) n += std::atoll(e.text.c_str() + start + 11);
    }
    return n;
}

// Off for a flood of callbacks: millions of lines, counted from the capture instead.
JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_logToStderr(JNIEnv*, jclass, jboolean on) {
    engine::Log::setStderrEnabled(on == JNI_TRUE);
}

JNIEXPORT jint JNICALL Java_hiddentest_PlayProbe_takeMessageBoxes(JNIEnv*, jclass) {
    return jint(engine::takeMessageBoxes().size());
}

JNIEXPORT void JNICALL Java_hiddentest_PlayProbe_seed(JNIEnv*, jclass, jlong seed) {
    engine::Random::seed(uint64_t(seed));
}

JNIEXPORT jstring JNICALL Java_hiddentest_PlayProbe_rendererName(JNIEnv* env, jclass) {
    engine::Renderer* r = engine::rendererOrNull();
    if (!r) return env->NewStringUTF("");
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*r).name(), nullptr, nullptr, &status);
    jstring out = env->NewStringUTF(status == 0 && name ? name : typeid(*r).name());
    std::free(name);
    return out;
}

}  // extern "C"
