// The game's own native entry points (org/brambleton/hidden/AndroidJNI) and
// the library's load hook, which hands the device host (engine/device) the
// game it starts. Each unpacks its arguments inside a guard: nothing may
// unwind into the JVM.
#include <jni.h>

#include <exception>
#include <optional>
#include <string>

#include "GameEntry.h"
#include "engine/base/Log.h"
#include "engine/device/EngineNatives.h"
#include "engine/jni/Jni.h"

namespace {

template <class Fn>
void guarded(const char* entry, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        engine::Log::write(engine::LogPriority::Error, GameEntry::kLogTag, "%s failed: %s", entry, e.what());
    } catch (...) {
        engine::Log::write(engine::LogPriority::Error, GameEntry::kLogTag, "%s failed", entry);
    }
}

// The characters are copied at once: the callback may run later, on the
// engine thread, after the Java string is gone.
std::optional<std::string> copyJavaString(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    return engine::jni::toUtf8(env, text);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    guarded("JNI_OnLoad", [&] { engine::jni::onLoad(vm, GameEntry::game()); });
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_org_brambleton_hidden_AndroidJNI_isAdColonyAdAvailable(JNIEnv*, jclass) {
    guarded("isAdColonyAdAvailable", [] { GameEntry::isAdColonyAdAvailable(); });
}

JNIEXPORT void JNICALL Java_org_brambleton_hidden_AndroidJNI_AdColonyVideoShown(JNIEnv*, jclass) {
    guarded("AdColonyVideoShown", [] { GameEntry::adColonyVideoShown(); });
}

JNIEXPORT void JNICALL Java_org_brambleton_hidden_AndroidJNI_saveShareCallback(JNIEnv*, jclass) {
    guarded("saveShareCallback", [] { GameEntry::saveShareCallback(); });
}

JNIEXPORT void JNICALL Java_org_brambleton_hidden_AndroidJNI_ScaleMyView(JNIEnv* env, jclass, jstring text) {
    guarded("ScaleMyView", [&] { GameEntry::scaleMyView(copyJavaString(env, text)); });
}

}  // extern "C"
