// The engine's own natives (engine/jni/EngineNatives.cpp): the frame clock
// nativeRender advances the game by, and what the natives of
// org/lumo/engine/EngineHelper do.
#pragma once

#include <cstdint>
#include <functional>

namespace engine::jni {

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

}  // namespace engine::jni
