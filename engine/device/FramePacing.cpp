// nativeNextFrameIn and the frame-step rule it feeds (see FramePacing.h).
#include "engine/device/FramePacing.h"

#include <jni.h>

#include <atomic>
#include <cmath>
#include <exception>

#include "engine/base/Log.h"
#include "engine/device/EngineNatives.h"
#include "engine/director/Director.h"

namespace engine::jni {

namespace {
// Holds the wake-up delay in seconds between answerNextFrameIn, which overwrites it, and
// takeAskedDelay, which empties it; being atomic, it needs no lock.
std::atomic<double>& askedDelay() {
    static std::atomic<double> seconds{0};
    return seconds;
}
}  // namespace

// The negated comparison also turns a NaN time into 0. With 1 s asked the limit is 1.1 s: 1.05 s
// elapsed passes unchanged, 5 s becomes 1.1.
double clampFrameStep(double elapsedSeconds, double asked) {
    if (!(elapsedSeconds >= 0)) return 0;  // a clock that went back
    const double limit = (asked > 0 ? asked : 0) + kMaxFrameStep;
    return elapsedSeconds < limit ? elapsedSeconds : limit;
}

float answerNextFrameIn() {
    const double next = Director::shared().nextFrameIn();
    askedDelay().store(next > 0 ? next : 0);
    // Any negative delay becomes exactly -1; zero and NaN both become 0.
    if (!(next > 0)) return next < 0 ? -1.0f : 0.0f;
    float out = float(next);
    if (double(out) < next) out = std::nextafter(out, INFINITY);
    return out;
}

// Reading and clearing in one exchange keeps a single answer from widening two frames.
double takeAskedDelay() { return askedDelay().exchange(0); }

}  // namespace engine::jni

extern "C" JNIEXPORT jfloat JNICALL Java_org_lumo_engine_EngineRenderer_nativeNextFrameIn(JNIEnv*, jobject) {
    // Drawing is the safe answer whatever goes wrong.
    try {
        return engine::jni::answerNextFrameIn();
    } catch (const std::exception& e) {
        engine::Log::write(engine::LogPriority::Error, "EngineNatives", "nativeNextFrameIn: %s", e.what());
    } catch (...) {
        engine::Log::write(engine::LogPriority::Error, "EngineNatives", "nativeNextFrameIn: unknown exception");
    }
    // Reached only after a catch, so no C++ exception crosses into Java.
    return 0;
}
