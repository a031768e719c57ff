// How the game is started and reached from outside: the renderer
// initialisation (GameEntry::Game, which the device host calls at nativeInit
// and our hosts through GameHost) and the callbacks of the Java bridge class
// AndroidJNI (jni/), so a device and a script take the same path.
#pragma once

#include <optional>
#include <string>

#include "engine/director/HostGame.h"

namespace GameEntry {

inline constexpr const char* kLogTag = "HiddenObjects";

// Surface (re)created with its size in pixels; the calling thread becomes the
// engine thread. The first call in a process creates GameApplication and runs
// it; later calls give the GL view the surface's size (touches and the design
// policy follow it) and restore the GL state. A side that is not 1 to 16384
// pixels logs one line and 480x320 is taken.
void rendererInit(int widthPixels, int heightPixels);

// The game as the hosts call it: the device host (handed it by the library's
// JNI_OnLoad) and, through GameHost, the headless and desktop hosts.
class Game : public engine::host::HostGame {
public:
    // rendererInit.
    void surfaceCreated(int widthPixels, int heightPixels) override;
    // Live touches are cancelled (they do not survive the app leaving the
    // screen), then the application hears of it.
    void enterBackground() override;
    void enterForeground() override;
};
// The device's, made on first use and never destroyed.
Game& game();

// AndroidJNI callbacks. Safe from any thread: off the engine thread the work is
// handed to the engine thread and runs at the start of the next frame
// (engine::jni::deliver). Banner reports supersede each other: only the last
// waits for the frame. Message boxes and share reports wait each, at most
// Director::kMaxPendingPerKind of a kind; the stored ad flag is written once
// a frame with the last value reported.
void isAdColonyAdAvailable();
void adColonyVideoShown();
void saveShareCallback();
// text: the Java string's UTF-8 characters, or nullopt for a null string.
void scaleMyView(std::optional<std::string> text);

// The decimal integer at the start of text: leading white space skipped, an
// optional sign, digits up to the first non-digit. No digits (or null) give 0;
// values beyond int are clamped to INT_MIN / INT_MAX. Bytes are taken as they
// are, so malformed UTF-8 only ends the number.
int parseScaleText(const char* text);

// Number of GameApplication objects this process has created.
int applicationsCreated();
// Deletes the application object so that the next rendererInit is a first
// launch again (tests that boot the game more than once per process).
void endApplication();

}  // namespace GameEntry
