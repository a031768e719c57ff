// Frames on demand: what nativeNextFrameIn tells the Java shell after a frame
// (engine/device/FramePacing.cpp), and how far the next frame may then advance
// the game. Hosts that draw on demand use the same rule.
#pragma once

namespace engine::jni {

// The stall clamp (kMaxFrameStep), widened by a wake-up the engine asked
// for: a frame that comes up to `askedDelay` + kMaxFrameStep after the
// previous one advances the game by the real time; a later one by exactly
// that much. askedDelay <= 0 (draw at once; only after input) leaves the
// plain clamp. So the countdown keeps wall-clock speed at one frame a second
// while a real stall still costs the player at most a tenth of a second.
double clampFrameStep(double elapsedSeconds, double askedDelay);

// Director::nextFrameIn for the shell, rounded up to a float so that a frame
// after that delay never lands a hair before the change it waits for; kept
// for the next frame's clamp.
float answerNextFrameIn();
// The delay last answered, and forgotten: each answer widens one frame.
double takeAskedDelay();

}  // namespace engine::jni
