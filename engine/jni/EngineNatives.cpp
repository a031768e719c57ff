// The engine's own native methods on org/lumo/engine/EngineRenderer, called by
// a Java host on its GL thread. Each entry point is one line of argument
// unpacking inside a guard: no C++ exception may cross into the JVM.
#include <exception>

#include "engine/base/Base.h"
#include "engine/director/Director.h"
#include "engine/input/Input.h"
#include "engine/jni/Jni.h"

namespace engine::jni {

namespace detail {
void keepEngineNatives() {}
}  // namespace detail

namespace {

constexpr const char* kTag = "EngineNatives";
constexpr const char* kRendererClass = "org/lumo/engine/EngineRenderer";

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

// A device delivers frames at the frame interval; the step is that interval,
// so a Java host drives the same deterministic frames as the script host.
void renderFrame() {
    Director& d = Director::shared();
    d.drawFrame(float(d.getAnimationInterval()));
}

void onPause() {
    TouchDispatcher::shared().cancelAll();
    if (Application* app = Application::shared()) app->applicationDidEnterBackground();
}

void onResume() {
    if (Application* app = Application::shared()) app->applicationWillEnterForeground();
}

}  // namespace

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

}  // extern "C"

namespace engine::jni {

void registerEngineNatives(JNIEnv* e) {
    guarded("registerEngineNatives", [e] {
        if (!e) return;
        // The exported symbols above are found by name anyway; registering
        // explicitly also works where the library is loaded without symbol lookup.
        jclass cls = e->FindClass(kRendererClass);
        if (!cls) {
            if (e->ExceptionCheck()) e->ExceptionClear();
            Log::write(LogPriority::Debug, kTag, "no %s: engine natives not registered", kRendererClass);
            return;
        }
        static const JNINativeMethod methods[] = {
            {const_cast<char*>("nativeRender"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeRender)},
            {const_cast<char*>("nativeTouchesBegin"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin)},
            {const_cast<char*>("nativeTouchesMove"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeTouchesMove)},
            {const_cast<char*>("nativeTouchesEnd"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd)},
            {const_cast<char*>("nativeTouchesCancel"), const_cast<char*>("(IFF)V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeTouchesCancel)},
            {const_cast<char*>("nativeOnBackKey"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeOnBackKey)},
            {const_cast<char*>("nativeOnPause"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeOnPause)},
            {const_cast<char*>("nativeOnResume"), const_cast<char*>("()V"), reinterpret_cast<void*>(&Java_org_lumo_engine_EngineRenderer_nativeOnResume)},
        };
        // One at a time: a Java class that declares only some of them still
        // gets those.
        for (const auto& m : methods) {
            if (e->RegisterNatives(cls, &m, 1) != 0) {
                if (e->ExceptionCheck()) e->ExceptionClear();
                Log::write(LogPriority::Debug, kTag, "%s.%s%s not declared in Java", kRendererClass, m.name, m.signature);
            }
        }
        e->DeleteLocalRef(cls);
    });
}

}  // namespace engine::jni
