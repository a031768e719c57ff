// Test-only natives of hiddentest.FramesProbe (libframesprobe.so, linked
// against libgame.so): the clock nativeRender reads, set by the driver, with
// nothing of the probe's own scheduled in the engine (a per-frame function
// would ask for every frame).
#include <jni.h>

#include <atomic>
#include <cstdint>

#include "engine/device/EngineNatives.h"

namespace {
std::atomic<int64_t>& nanos() {
    static std::atomic<int64_t> value{0};
    return value;
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_hiddentest_FramesProbe_useClock(JNIEnv*, jclass) {
    engine::jni::setFrameClock([] { return nanos().load(); });
}

JNIEXPORT void JNICALL Java_hiddentest_FramesProbe_setNanos(JNIEnv*, jclass, jlong value) { nanos().store(value); }

}  // extern "C"
