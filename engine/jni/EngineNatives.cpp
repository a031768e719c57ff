// The engine's own native methods on org/lumo/engine/EngineRenderer, called by
// a Java host on its GL thread, and on org/lumo/engine/EngineHelper, called by
// the Java shell (the writable directory, the app package, low memory). Each
// entry point is one line of argument unpacking inside a guard: no C++
// exception may cross into the JVM.
#include "engine/jni/EngineNatives.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>

#include "engine/base/Assets.h"
#include "engine/render/Renderer.h"

#include "engine/base/Base.h"
#include "engine/base/Files.h"
#include "engine/director/Director.h"
#include "engine/input/Input.h"
#include "engine/jni/Jni.h"
#include "engine/render/Renderer.h"

namespace engine::jni {

namespace detail {
void keepEngineNatives() {}
}  // namespace detail

namespace {

constexpr const char* kTag = "EngineNatives";

template <class F>
void guarded(const char* what, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        Log::write(LogPriority::Error, kTag, "%s: %s", what, e.what());
    } catch (...) {
        Log::write(LogPriority::Error, kTag, "%s: unknown exception", what);
    }
}

struct ClockState {
    std::mutex mutex;
    FrameClock clock;
    int64_t last = 0;
    bool hasLast = false;
};
ClockState& clockState() {
    static ClockState* s = new ClockState();
    return *s;
}

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The game advances by the time since the previous frame, clamped; see
// kMaxFrameStep.
void renderFrame() {
    Director& d = Director::shared();
    double step = d.getAnimationInterval();
    {
        ClockState& c = clockState();
        std::lock_guard<std::mutex> lock(c.mutex);
        const int64_t now = c.clock ? c.clock() : steadyNanoseconds();
        if (c.hasLast) {
            step = double(now - c.last) * 1e-9;
            if (!(step >= 0)) step = 0;  // a clock that went back
            if (step > kMaxFrameStep) step = kMaxFrameStep;
        }
        c.last = now;
        c.hasLast = true;
    }
    d.drawFrame(float(step));
}

// Pictures nothing shows are released on the engine thread; the rest stay.
void releaseUnusedTextures() {
    TextureCache& cache = TextureCache::shared();
    const size_t count = cache.count(), bytes = cache.byteSize();
    cache.removeUnused();
    ENGINE_LOG("low memory: released %zu textures (%zu KB), %zu KB kept", count - cache.count(),
               (bytes - cache.byteSize()) / 1024, cache.byteSize() / 1024);
}

void onLowMemory() {
    Director& d = Director::shared();
    if (d.isEngineThread()) releaseUnusedTextures();
    else d.runOnEngineThread([] { releaseUnusedTextures(); });
}

void onPause() {
    TouchDispatcher::shared().cancelAll();
    if (Application* app = Application::shared()) app->applicationDidEnterBackground();
}

void onResume() {
    // The time in the background is no frame time.
    restartFrameClock();
    if (Application* app = Application::shared()) app->applicationWillEnterForeground();
}

void useWritableDirectory(const std::string& dir) {
    // Relative to the working directory would be "/" on a device: never that.
    std::string why;
    if (dir.empty()) {
        why = "no directory given";
    } else if (dir[0] != '/') {
        why = "not an absolute path";
    } else if (dir.find('\0') != std::string::npos) {
        // The C library would end the path at the NUL: another directory.
        why = "the path holds a NUL character";
    } else if (files::isWritableDirectory(dir, why)) {
        FileUtils::setWritableDir(dir);
        Settings::shared().open(dir);
        return;
    }
    Log::write(LogPriority::Warn, kTag, "nativeSetWritablePath(\"%s\"): %s; progress is kept in memory", dir.c_str(),
               why.c_str());
}

}  // namespace

void setWritablePath(const std::optional<std::string>& dir) {
    std::string path = dir.value_or("");
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    Director& director = Director::shared();
    // Before the game runs (the shell calls this before the GL surface
    // exists) it takes effect at once; later, on the engine thread.
    if (director.isEngineThread() || !director.getOpenGLView()) {
        useWritableDirectory(path);
    } else {
        director.runOnEngineThread([path] { useWritableDirectory(path); });
    }
}

void setFrameClock(FrameClock clock) {
    ClockState& c = clockState();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.clock = std::move(clock);
    c.hasLast = false;
}

void restartFrameClock() {
    ClockState& c = clockState();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.hasLast = false;
}

}  // namespace engine::jni

using engine::Point;
using engine::TouchDispatcher;
using engine::jni::guarded;

extern "C" {

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject) {
    guarded("nativeRender", [] { engine::jni::renderFrame(); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    guarded("nativeTouchesBegin", [=] { TouchDispatcher::shared().touchDown(int(id), Point(x, y)); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesMove(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    guarded("nativeTouchesMove", [=] { TouchDispatcher::shared().touchMove(int(id), Point(x, y)); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    guarded("nativeTouchesEnd", [=] { TouchDispatcher::shared().touchUp(int(id), Point(x, y)); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesCancel(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    guarded("nativeTouchesCancel", [=] { TouchDispatcher::shared().touchCancel(int(id), Point(x, y)); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(JNIEnv*, jobject) {
    guarded("nativeOnBackKey", [] { engine::BackKeyDispatcher::shared().dispatch(); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnPause(JNIEnv*, jobject) {
    guarded("nativeOnPause", [] { engine::jni::onPause(); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject) {
    guarded("nativeOnResume", [] { engine::jni::onResume(); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeSetWritablePath(JNIEnv* env, jclass, jstring dir) {
    guarded("nativeSetWritablePath", [=] {
        engine::jni::setWritablePath(dir ? std::optional<std::string>(engine::jni::toUtf8(env, dir)) : std::nullopt);
    });
}

// Before the GL surface exists, on the UI thread: assets come from the package.
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeSetApkPath(JNIEnv* env, jclass, jstring path) {
    guarded("nativeSetApkPath", [&] {
        if (!path) {
            engine::Log::write(engine::kBadInputSeverity, "EngineNatives", "nativeSetApkPath(null): assets stay in %s",
                               engine::assets::source()->describe().c_str());
            return;
        }
        engine::assets::usePackage(engine::jni::toUtf8(env, path));
    });
}

// From onTrimMemory, on any thread.
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(JNIEnv*, jclass) {
    guarded("nativeOnLowMemory", [] { engine::jni::onLowMemory(); });
}

}  // extern "C"
