// The device host (engine/device/EngineNatives.cpp): every native of
// org/lumo/engine/EngineRenderer and EngineHelper, the game nativeInit starts,
// the frame clock nativeRender advances the game by, what the natives of
// org/lumo/engine/EngineHelper do, and how every native's work (the game's
// too) reaches the engine thread without ever holding a Java caller.
#pragma once

#include <jni.h>

#include <cstdint>
#include <functional>

namespace engine::host {
class HostGame;
}

namespace engine::jni {

// From the library's JNI_OnLoad: keeps the JavaVM, and the game every
// nativeInit hands its surface to (after choosing the renderer, see
// DeviceRenderer.h) through the interface the desktop and headless hosts call.
// A nativeInit before it starts nothing (one line).
void onLoad(JavaVM* vm, host::HostGame& game);

// nativeRender advances the game by the monotonic time since the previous
// frame, at most this much: a stall (a debugger, a long garbage collection,
// the app coming back) then costs the player a tenth of a second of the
// countdown instead of leaping it forward, while every phone that draws ten or
// more frames a second still plays at wall-clock speed. The first frame, and
// the first after nativeOnResume, take the frame interval.
inline constexpr double kMaxFrameStep = 0.1;

// Monotonic nanoseconds. Tests inject their own; an empty function restores
// the steady clock.
using FrameClock = std::function<int64_t()>;
void setFrameClock(FrameClock clock);
// The next frame takes the frame interval (its previous one is forgotten).
void restartFrameClock();

// The work of the native `name`: run at once on the engine thread (the one
// that called nativeInit), else handed over to the start of the next frame as
// a call of kind `name` (Director::runOnEngineThread, which never waits):
// deliverLatest for work whose later call supersedes the earlier (only the
// latest waits), deliverEach for work that must run each time (the newest
// Director::kMaxPendingPerKind wait). Before the first nativeInit no thread is
// the engine thread, so what arrives then is applied at its start. Work that
// arrives while this thread is inside another native's work (Java, called
// from the game, calling back) is handed over too, with one line: game code
// never runs in the middle of a frame. `name` is a literal.
void deliverEach(const char* name, std::function<void()> work);
void deliverLatest(const char* name, std::function<void()> work);

// For a native that is itself a frame or a launch (nativeRender, nativeInit):
// runs fn as that native's work, unless this thread is already inside a
// native's work; then one line refuses it and false is returned. From the
// first such native on, settings flushes are deferred: the end of each of
// these natives and each pause store what was asked for, in one write.
bool runUnlessReentrant(const char* name, const std::function<void()>& fn);

// nativeOnLowMemory's work: every texture nothing on screen uses is
// released, with one line.
void releaseUnusedTextures();

}  // namespace engine::jni
