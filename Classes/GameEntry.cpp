#include "GameEntry.h"

#include <cctype>
#include <climits>
#include <memory>

#include "GameApplication.h"
#include "Globals.h"
#include "demoClass.h"
#include "engine/audio/Audio.h"
#include "engine/audio/java/JavaAudioEngine.h"
#include "engine/base/Assets.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Settings.h"
#include "engine/device/EngineNatives.h"
#include "engine/device/SessionRecord.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/jni/Jni.h"
#include "engine/render/RendererInterface.h"

namespace {

int g_created = 0;
GameApplication* g_app = nullptr;

// The stored ad flag takes the last report: one store a frame, however many
// reports came since the last.
void storeAdFlag(bool available) {
    engine::jni::deliverLatest("AdColony flag", [available] {
        engine::Settings::shared().setBool("isAdColonyAdAvailable", available);
        engine::Settings::shared().flush();
    });
}

// A Java host without a window (or a host that set nothing up) still needs a
// renderer and a settings file before the game can launch.
void ensureServices() {
    if (!engine::rendererOrNull()) engine::setRenderer(&engine::fallbackRenderer());
    // On a device (a JavaVM is present) sound and dialogs go through Java,
    // unless a host installed its own audio engine.
    if (engine::jni::javaVM()) {
        static engine::JavaAudioEngine javaAudio;
        if (!engine::hasAudioEngine()) engine::setAudioEngine(&javaAudio);
        engine::setMessageBoxPresenter([](const engine::MessageBoxRecord& box) {
            engine::jni::callStaticVoid("org/lumo/engine/EngineHelper", "showDialog",
                                        "(Ljava/lang/String;Ljava/lang/String;)V", {box.title, box.message});
        });
        if (!engine::assets::packageInUse()) {
            const std::string notOpened = engine::assets::packageNotOpened();
            const std::string from = engine::assets::source()->describe();
            if (!notOpened.empty()) {
                engine::Log::write(engine::kBadInputSeverity, GameEntry::kLogTag,
                                   "the app package %s could not be opened: assets are read from %s",
                                   notOpened.c_str(), from.c_str());
            } else {
                engine::Log::write(engine::kBadInputSeverity, GameEntry::kLogTag,
                                   "no app package given (EngineHelper.nativeSetApkPath): assets are read from %s",
                                   from.c_str());
            }
        }
    }
    // Without a directory (a device before nativeSetWritablePath) the
    // settings stay in memory: nothing is written relative to the working
    // directory, which on a device is "/".
    engine::Settings& settings = engine::Settings::shared();
    if (!settings.isOpen()) settings.open(engine::FileUtils::writableDir());
}

}  // namespace

namespace GameEntry {

void rendererInit(int widthPixels, int heightPixels) {
    engine::Director& director = engine::Director::shared();
    // The renderer calls us on its GL thread: that is where all game code runs.
    // What other threads handed over before (on a device the package and the
    // writable directory, given before the surface exists) applies first.
    director.setEngineThreadToCurrent();
    director.runPendingCalls();
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > engine::kMaxTextureSide ||
        heightPixels > engine::kMaxTextureSide) {
        engine::Log::write(engine::LogPriority::Warn, kLogTag, "surface size %dx%d invalid, using 480x320", widthPixels,
                           heightPixels);
        widthPixels = 480;
        heightPixels = 320;
    }
    // Every surface, the first and each new one (another orientation, a
    // window resized, a fold): picture, touches and the design policy follow it.
    engine::GLView::shared().setFrameSize(static_cast<float>(widthPixels), static_cast<float>(heightPixels));
    if (!director.getOpenGLView()) {
        ensureServices();
        if (!g_app) {
            g_app = new GameApplication();
            ++g_created;
        }
        engine::Application::shared()->run();
        return;
    }
    // GL surface re-created. The device's GL renderer re-makes its program
    // and textures itself when a new context shows (the device host tells it
    // first); the game hears of it through the notification, and the
    // director's drawing state goes back to its defaults.
    engine::NotificationCenter::shared().post("event_come_to_foreground", nullptr);
    director.setGLDefaultValues();
}

void Game::surfaceCreated(int widthPixels, int heightPixels) { rendererInit(widthPixels, heightPixels); }

void Game::enterBackground() {
    engine::TouchDispatcher::shared().cancelAll();
    if (engine::Application* app = engine::Application::shared()) app->applicationDidEnterBackground();
}

void Game::enterForeground() {
    if (engine::Application* app = engine::Application::shared()) app->applicationWillEnterForeground();
}

Game& game() {
    static Game* g = new Game();
    return *g;
}

void isAdColonyAdAvailable() {
    engine::jni::deliverEach("isAdColonyAdAvailable",
                             [] {
                                 engine::messageBox("AdColony ad Available", "AdColony ad Available");
                                 engine::session::note("java isAdColonyAdAvailable");
                             });
    storeAdFlag(true);
}

void adColonyVideoShown() {
    engine::jni::deliverEach("AdColonyVideoShown",
                             [] {
                                 engine::messageBox("AdColony Video Compelte", "AdColony Video Compelte");
                                 engine::session::note("java AdColonyVideoShown");
                             });
    storeAdFlag(false);
}

void saveShareCallback() {
    engine::jni::deliverEach("saveShareCallback",
                             [] {
                                 engine::Log::write(engine::LogPriority::Debug, kLogTag, "Sharing Done");
                                 engine::session::note("java saveShareCallback");
                             });
}

// A later report supersedes an earlier one: the view takes the last squeeze
// reported (the earlier ones' animations would be cut short by it anyway).
void scaleMyView(std::optional<std::string> text) {
    const int n = parseScaleText(text ? text->c_str() : nullptr);
    engine::jni::deliverLatest("ScaleMyView", [n] {
        ScalePixels = static_cast<float>(n);
        demoClass::ScaleMyView_Global();
        engine::Log::write(engine::LogPriority::Debug, kLogTag, "%d View Scale", n);
        // The number it was read as: a report's text replays as its number.
        engine::session::note("java ScaleMyView " + std::to_string(n));
    });
}

int parseScaleText(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;  // magnitude, saturated just past the int range
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > limit) value = limit;
    }
    if (negative) return value >= limit ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int applicationsCreated() { return g_created; }

void endApplication() {
    // Stored before the game goes, whatever a frame left asked.
    engine::Settings::shared().storeRequested();
    delete g_app;
    g_app = nullptr;
}

}  // namespace GameEntry
