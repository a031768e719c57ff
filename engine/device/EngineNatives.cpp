// The device host: the native methods on org/lumo/engine/EngineRenderer, called
// by a Java host on its GL thread (nativeInit chooses the renderer and starts
// the game through its HostGame), and on org/lumo/engine/EngineHelper, called by
// the Java shell (the writable directory, the app package, low memory). Each
// entry point is one line of argument unpacking inside a guard: no C++
// exception may cross into the JVM. Whatever thread calls, the work runs on
// the engine thread (deliverEach, deliverLatest).
#include "engine/base/Format.h"
#include "engine/device/EngineNatives.h"
#include "engine/device/DeviceRenderer.h"
#include "engine/device/FramePacing.h"
#include "engine/device/SessionRecord.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>

#include "engine/base/Assets.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Files.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/HostGame.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/jni/Jni.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"

namespace engine::jni {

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

// The game nativeInit starts, given by the library's JNI_OnLoad.
std::atomic<host::HostGame*> g_game{nullptr};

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
// kMaxFrameStep and clampFrameStep.
void renderFrame() {
    Director& d = Director::shared();
    double step = d.getAnimationInterval();
    {
        ClockState& c = clockState();
        std::lock_guard<std::mutex> lock(c.mutex);
        const int64_t now = c.clock ? c.clock() : steadyNanoseconds();
        const double asked = takeAskedDelay();
        if (c.hasLast) step = clampFrameStep(double(now - c.last) * 1e-9, asked);
        c.last = now;
        c.hasLast = true;
    }
    d.drawFrame(float(step));
    session::frameDrawn(float(step));
}

}  // namespace

void releaseUnusedTextures() {
    TextureCache& cache = TextureCache::shared();
    const size_t count = cache.count(), bytes = cache.byteSize();
    cache.removeUnused();
    ENGINE_LOG("low memory: released %zu textures (%zu KB), %zu KB kept", count - cache.count(),
               (bytes - cache.byteSize()) / 1024, cache.byteSize() / 1024);
}

namespace {

// The settings are stored once at the end of each frame, launch and pause:
// the flushes asked for during it are one write. Deferral ends with that
// work, also when it threw, so nothing waits for a frame that may never come;
// a pause inside a frame writes at its own end all the same.
class OneStoreForTheWork {
public:
    OneStoreForTheWork() : outer_(Settings::shared().flushesDeferred()) { Settings::shared().setFlushesDeferred(true); }
    ~OneStoreForTheWork() {
        try {
            if (outer_) {
                Settings::shared().storeRequested();
            } else {
                Settings::shared().setFlushesDeferred(false);
            }
        } catch (...) {
            Log::write(kFailedWriteSeverity, kTag, "settings: the store failed; the values are kept for the next one");
        }
    }
    OneStoreForTheWork(const OneStoreForTheWork&) = delete;
    OneStoreForTheWork& operator=(const OneStoreForTheWork&) = delete;

private:
    const bool outer_;
};

// The process may be killed once in the background: what the pause asked
// to store is written before it returns, in one write.
void onPause() {
    OneStoreForTheWork oneWrite;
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
    } else if (int error = 0; files::isWritableDirectory(dir, why, &error) || files::isPassingError(error)) {
        // Out of descriptors or memory for now: the directory is taken all
        // the same, and the settings (whose one line says so) read and write
        // it again at the next store, once it can be had.
        FileUtils::setWritableDir(dir);
        Settings::shared().open(dir);
        session::note("writable-path " + dir);
        session::noteStoredValues();
        session::takeStoredSwitch();
        return;
    }
    session::note("writable-path " + dir);
    Log::write(LogPriority::Warn, kTag, "nativeSetWritablePath(\"%s\"): %s; progress is kept in memory", dir.c_str(),
               why.c_str());
}

void useApkPath(const std::optional<std::string>& path) {
    session::note(path ? "apk-path " + *path : std::string("apk-path"));
    if (!path) {
        Log::write(kBadInputSeverity, kTag, "nativeSetApkPath(null): assets stay in %s",
                   assets::source()->describe().c_str());
        return;
    }
    assets::usePackage(*path);
}

// How deep the calling thread is in natives' work: Java that the game calls
// may call a native back.
thread_local int t_nativeDepth = 0;

struct NativeWork {
    NativeWork() { ++t_nativeDepth; }
    ~NativeWork() { --t_nativeDepth; }
    NativeWork(const NativeWork&) = delete;
    NativeWork& operator=(const NativeWork&) = delete;
};

// A frame runs only on the engine thread, and never inside another frame.
void render() {
    if (!Director::shared().isEngineThread()) {
        Log::write(kBadInputSeverity, kTag,
                   "nativeRender off the engine thread (the one that called nativeInit): no frame");
        return;
    }
    runUnlessReentrant("nativeRender", renderFrame);
}

void deliver(const char* name, Director::Pending policy, std::function<void()> work) {
    Director& director = Director::shared();
    if (director.isEngineThread() && t_nativeDepth == 0) {
        NativeWork scope;
        work();
        return;
    }
    if (t_nativeDepth > 0)
        Log::write(kBadInputSeverity, kTag, "%s inside another native's work (called back from Java): at the next frame",
                   name);
    director.runOnEngineThread(name, policy, std::move(work));
}

}  // namespace

void deliverEach(const char* name, std::function<void()> work) {
    deliver(name, Director::Pending::Each, std::move(work));
}

void deliverLatest(const char* name, std::function<void()> work) {
    deliver(name, Director::Pending::Latest, std::move(work));
}

bool runUnlessReentrant(const char* name, const std::function<void()>& fn) {
    if (t_nativeDepth > 0) {
        Log::write(kBadInputSeverity, kTag, "%s inside another native's work (called back from Java): refused", name);
        return false;
    }
    OneStoreForTheWork deferred;
    NativeWork scope;
    fn();
    return true;
}

// Later calls supersede earlier ones: only the last waits for the frame.
void setWritablePath(const std::optional<std::string>& dir) {
    std::string path = dir.value_or("");
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    deliverLatest("nativeSetWritablePath", [path] { useWritableDirectory(path); });
}

void onLoad(JavaVM* vm, host::HostGame& game) {
    session::observe();
    setJavaVM(vm);
    g_game.store(&game);
}

// The renderer first (the device's choice), then the game on it. Never inside
// another native's work (Java called from the game).
void init(int widthPixels, int heightPixels) {
    runUnlessReentrant("nativeInit", [&] {
        // The first launch draws a seed a record can give again.
        static bool launched = false;
        if (!launched) {
            launched = true;
            session::observe();
            if (!Random::isSeeded()) Random::seed(Random::drawSeed());
        }
        device::surfaceCreated(widthPixels, heightPixels);
        if (host::HostGame* game = g_game.load()) {
            game->surfaceCreated(widthPixels, heightPixels);
        } else {
            ENGINE_MISUSE("nativeInit before the library's JNI_OnLoad named its game: nothing starts");
        }
        // A size the game cannot take is replayed as the one it takes instead.
        const bool valid = widthPixels > 0 && heightPixels > 0 && widthPixels <= kMaxTextureSide &&
                           heightPixels <= kMaxTextureSide;
        if (!valid)
            session::note("# nativeInit(" + std::to_string(widthPixels) + ", " + std::to_string(heightPixels) +
                          "): no surface size, 480x320 taken");
        session::note(valid ? "init " + std::to_string(widthPixels) + " " + std::to_string(heightPixels)
                            : std::string("init 480 320"));
    });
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
using engine::jni::deliverEach;
using engine::jni::deliverLatest;
using engine::jni::guarded;

namespace {
// "touch PHASE ID X Y": surface pixels as the shell gave them.
void noteTouch(const char* phase, jint id, jfloat x, jfloat y) {
    if (!engine::session::wanted()) return;
    engine::session::note(std::string("touch ") + phase + " " + std::to_string(int(id)) + " " +
                          engine::shortestText(x) + " " + engine::shortestText(y));
}

// One touch phase: dispatched on the engine thread, then noted for the record.
using TouchPhase = void (TouchDispatcher::*)(int, Point);
void deliverTouch(const char* native, const char* phase, TouchPhase apply, jint id, jfloat x, jfloat y) {
    guarded(native, [=] {
        deliverEach(native, [=] {
            (TouchDispatcher::shared().*apply)(int(id), Point(x, y));
            noteTouch(phase, id, x, y);
        });
    });
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeInit(JNIEnv*, jclass, jint w, jint h) {
    guarded("nativeInit", [=] { engine::jni::init(int(w), int(h)); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject) {
    guarded("nativeRender", [] { engine::jni::render(); });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    deliverTouch("nativeTouchesBegin", "begin", &TouchDispatcher::touchDown, id, x, y);
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesMove(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    deliverTouch("nativeTouchesMove", "move", &TouchDispatcher::touchMove, id, x, y);
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    deliverTouch("nativeTouchesEnd", "end", &TouchDispatcher::touchUp, id, x, y);
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeTouchesCancel(JNIEnv*, jobject, jint id, jfloat x, jfloat y) {
    deliverTouch("nativeTouchesCancel", "cancel", &TouchDispatcher::touchCancel, id, x, y);
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(JNIEnv*, jobject) {
    guarded("nativeOnBackKey", [] {
        deliverEach("nativeOnBackKey", [] {
            engine::BackKeyDispatcher::shared().dispatch();
            engine::session::note("back");
        });
    });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnPause(JNIEnv*, jobject) {
    guarded("nativeOnPause", [] {
        deliverEach("nativeOnPause", [] {
            engine::jni::onPause();
            engine::session::note("pause");
            engine::session::store();  // the process may be killed in the background
        });
    });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject) {
    guarded("nativeOnResume", [] {
        deliverEach("nativeOnResume", [] {
            engine::jni::onResume();
            engine::session::note("resume");
        });
    });
}

JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeSetWritablePath(JNIEnv* env, jclass, jstring dir) {
    guarded("nativeSetWritablePath", [=] {
        engine::jni::setWritablePath(dir ? std::optional<std::string>(engine::jni::toUtf8(env, dir)) : std::nullopt);
    });
}

// Usually before the GL surface exists, on the UI thread: assets come from
// the package from the first nativeInit on. The last package given wins.
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeSetApkPath(JNIEnv* env, jclass, jstring path) {
    guarded("nativeSetApkPath", [&] {
        std::optional<std::string> given;
        if (path) given = engine::jni::toUtf8(env, path);
        deliverLatest("nativeSetApkPath", [given] { engine::jni::useApkPath(given); });
    });
}

// From onTrimMemory, on any thread: however often it comes, one sweep a frame.
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(JNIEnv*, jclass) {
    guarded("nativeOnLowMemory", [] {
        deliverLatest("nativeOnLowMemory", [] {
            engine::jni::releaseUnusedTextures();
            engine::session::note("low-memory");
        });
    });
}

// The session record on or off (off by default), over the stored
// "Record_Session"; from onCreate, before the surface exists, it also keeps
// what the launch brings.
JNIEXPORT void JNICALL Java_org_lumo_engine_EngineHelper_nativeRecordSession(JNIEnv*, jclass, jboolean on) {
    guarded("nativeRecordSession", [=] {
        const bool wanted = on == JNI_TRUE;
        deliverLatest("nativeRecordSession", [wanted] { engine::session::setRecording(wanted); });
    });
}

}  // extern "C"
