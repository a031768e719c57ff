/*
 * Takes the game through launch, background and foreground, and moves score and hints between the
 * globals and the settings. Launch prepares scaling, analytics, the view and the settings, loads
 * the progress and only then runs the splash scene. Going to the background writes the globals
 * out, and coming back reads them in again. storedScore_ and storedHints_ follow every such read
 * and write, which lets the settings listener tell new play from stored progress.
 */
#include "GameApplication.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "GameEntry.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "JavaClasses.h"
#include "ScreenAdaptation.h"
#include "SplashActivity.h"
#include "engine/audio/Audio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"

namespace {

bool isValidTrackingId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    // The unsigned type matters: isalnum is undefined for the negative values a plain char can
    // hold.
    for (unsigned char c : id) {
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    }
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but white space ends here, as substr would throw on npos.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

int withinInt(long long value) { return int(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

void logLine(engine::LogPriority priority, const std::string& text) {
    // The text goes in as an argument, so a percent sign in a configured value is not taken as a
    // format.
    engine::Log::write(priority, GameEntry::kLogTag, "%s", text.c_str());
}

}  // namespace

GameApplication::GameApplication() = default;
GameApplication::~GameApplication() {
    // The listener's lambda captures this, so it must not outlive the object. 0 means that none
    // was added.
    if (settingsListener_) engine::NotificationCenter::shared().removeListener(settingsListener_);
}

std::string GameApplication::trackingId() {
    // Once the variable is set, it decides: an empty or malformed value leads to the default, and
    // the asset file is not consulted.
    if (const char* fromEnv = std::getenv("HIDDEN_OBJECTS_TRACKING_ID")) {
        std::string id = trim(fromEnv);
        if (isValidTrackingId(id)) return id;
        logLine(engine::LogPriority::Warn, "bad HIDDEN_OBJECTS_TRACKING_ID, using " + std::string(kDefaultTrackingId));
        return kDefaultTrackingId;
    }
    std::vector<uint8_t> bytes;
    if (!engine::FileUtils::readAsset("analytics.cfg", bytes)) return kDefaultTrackingId;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    // The first tracking_id line settles the result, even when its value is bad. Trimming both
    // sides of the first '=' lets " tracking_id = UA-1 " give "UA-1", and also drops the carriage
    // return of a Windows line ending.
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "tracking_id") continue;
        std::string id = trim(line.substr(eq + 1));
        if (isValidTrackingId(id)) return id;
        logLine(engine::LogPriority::Warn, "bad tracking_id in analytics.cfg, using " + std::string(kDefaultTrackingId));
        return kDefaultTrackingId;
    }
    logLine(engine::LogPriority::Warn, "no tracking_id in analytics.cfg, using " + std::string(kDefaultTrackingId));
    return kDefaultTrackingId;
}

bool GameApplication::applicationDidFinishLaunching() {
    // The rules must be in place before the first scene is constructed.
    installScreenAdaptation();

    GoogleAnalytics::setTrackerWithTrackingId(trackingId());

    engine::Director& director = engine::Director::shared();
    engine::GLView& view = engine::GLView::shared();
    director.setProjection(engine::Director::Projection::TwoD);
    // GameEntry::rendererInit runs the application only while the director has no view, so from
    // here on a new surface counts as a re-creation, not a launch.
    director.setOpenGLView(&view);
    view.setDesignResolutionSize(480, 320, engine::GLView::Policy::ExactFit);

    engine::Settings& settings = engine::Settings::shared();
    // Score and hints count up and down: what a session did before its stored
    // progress could be read is added to that progress, never put in its place.
    settings.declareCounter("a");
    settings.declareCounter("b");
    settings.setFloat("Scale_Ratio", 1.0f);
    settings.flush();
    settings.setBool("Ad_Gravity_Bottom", true);
    settings.flush();

    director.setAnimationInterval(1.0 / 60.0);

    loadProgress();
    // On a device whose files directory came after the launch (or whose file
    // could not be read at first), the stored progress arrives late. The
    // settings have merged what was stored meanwhile; what was played since
    // the last store is still only here, and goes on top.
    if (!settingsListener_) {
        settingsListener_ = engine::NotificationCenter::shared().addListener(engine::kSettingsLoaded, [this](engine::Ref*) {
            // Both differences must be taken before loadProgress, which overwrites the globals and
            // the stored values. With 0 stored, 30 played and 100 arriving late, the score becomes
            // 100 + 30 = 130, while storedScore_ is 100, so the 30 still counts as not stored.
            const long long playedScore = (long long)score_global - storedScore_;
            const long long playedHints = (long long)hint_global - storedHints_;
            loadProgress();
            // The sum is formed in long long and then clamped, so a score near INT_MAX stops there
            // instead of overflowing.
            score_global = withinInt(score_global + playedScore);
            hint_global = withinInt(hint_global + playedHints);
        });
    }

    director.runWithScene(SplashActivity::scene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::shared().stopAnimation();
    if (music == 1) {
        engine::audio().setBackgroundMusicVolume(0.0f);
        engine::audio().setEffectsVolume(0.0f);
    }
    engine::Settings& settings = engine::Settings::shared();
    settings.setInt("a", score_global);
    // Moves along with the setting; otherwise a later settings notification would add the play
    // just stored a second time.
    storedScore_ = score_global;
    settings.flush();
    settings.setInt("b", hint_global);
    storedHints_ = hint_global;
    settings.flush();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::shared().startAnimation();
    if (music == 1) {
        engine::audio().setBackgroundMusicVolume(10.0f);
        engine::audio().setEffectsVolume(10.0f);
    }
    // Replaces the globals with what the settings hold, so it relies on the background handler
    // having stored them first.
    loadProgress();
}

void GameApplication::loadProgress() {
    engine::Settings& settings = engine::Settings::shared();
    // Global and stored value are set together, so the play not yet stored starts again from zero.
    score_global = storedScore_ = settings.getInt("a", 0);
    hint_global = storedHints_ = settings.getInt("b", 999);
}

void GameApplication::showFullScreenAd() {
    // "()V" is the JNI signature of a method without arguments or result; the Java method must be
    // static and match it.
    engine::jni::callStaticVoid(java::kEngineActivity, "showInterstitialAd", "()V");
}
