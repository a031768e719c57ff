// Test-only natives of hiddentest.Probe, in a library of their own that links
// against libgame.so: the Java driver uses them to run the game's bridge
// operations and to read the game's state, inside the very library it loaded.
#include <jni.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameEntry.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "demoClass.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/jni/Jni.h"
#include "engine/scene/SceneRoot.h"

namespace {

// Moves whatever the engine has captured since the previous call onto the end of one list that
// lives as long as the library. Nothing in this probe empties that list, so a caller sees the
// lines taken by earlier calls as well as the new ones.
std::vector<engine::LogEntry>& capturedLog() {
    static std::vector<engine::LogEntry> log;
    for (auto& e : engine::Log::takeCaptured()) log.push_back(std::move(e));
    return log;
}

// The table is built on the first call and then only read. Each entry fixes its arguments, so the
// Java side needs to pass nothing but a key, which must match exactly, case included.
const std::map<std::string, std::function<void()>>& operations() {
    static const std::map<std::string, std::function<void()>> ops = {
        {"showMore", [] { demoClass::LumoPromotion_ShowMoreButton(); }},
        {"hideMore", [] { demoClass::LumoPromotion_HideMoreButton(); }},
        {"popupTrue", [] { demoClass::LumoPromotion_ShowHomeScreenPopup(true); }},
        {"popupFalse", [] { demoClass::LumoPromotion_ShowHomeScreenPopup(false); }},
        {"fullScreenAd", [] { demoClass::ShowFullScreenAd(); }},
        {"share", [] { demoClass::Open_Share_Sheet(); }},
        {"showBanner", [] { demoClass::Show_Banner(); }},
        {"hideBanner", [] { demoClass::Hide_Banner(); }},
        {"multiOn", [] { demoClass::setMultiTouchOn(true); }},
        {"multiOff", [] { demoClass::setMultiTouchOn(false); }},
        {"language7", [] { demoClass::My_LanguageCodeIs(7); }},
        {"adColony", [] { demoClass::ShowAdColonyAd(); }},
        {"gaTracker", [] { GoogleAnalytics::setTrackerWithTrackingId("UA-1"); }},
        {"gaScreen", [] { GoogleAnalytics::sendScreen("Brambleton_MainScreenScene"); }},
        {"gaEvent", [] { GoogleAnalytics::sendEvent("cat", "act", "lab", 42); }},
        {"gaDimension", [] { GoogleAnalytics::setCustomDimension(2, "tablet"); }},
        {"gaUncaught", [] { GoogleAnalytics::setTrackUncaughtExceptions(true); }},
        {"gaInterval", [] { GoogleAnalytics::setDispatchInterval(30); }},
    };
    return ops;
}

}  // namespace

extern "C" {

// Lines already moved into capturedLog's list stay there, so a later countLog still counts them.
JNIEXPORT void JNICALL Java_hiddentest_Probe_startCapture(JNIEnv*, jclass) { engine::Log::startCapture(); }

// Runs the operation on the calling thread, before returning. JNI_FALSE means only that the name
// is not in the table and nothing ran; it does not report how an operation went.
JNIEXPORT jboolean JNICALL Java_hiddentest_Probe_call(JNIEnv* env, jclass, jstring name) {
    const std::string op = engine::jni::toUtf8(env, name);
    auto it = operations().find(op);
    if (it == operations().end()) return JNI_FALSE;
    it->second();
    return JNI_TRUE;
}

JNIEXPORT jfloat JNICALL Java_hiddentest_Probe_scalePixels(JNIEnv*, jclass) { return ScalePixels; }

JNIEXPORT jboolean JNICALL Java_hiddentest_Probe_adAvailable(JNIEnv*, jclass) {
    return demoClass::isAdcolonyAdAvailable() ? JNI_TRUE : JNI_FALSE;
}

// "title|message" per box shown since the last call, joined by ";".
JNIEXPORT jstring JNICALL Java_hiddentest_Probe_messageBoxes(JNIEnv* env, jclass) {
    std::string out;
    for (const auto& box : engine::takeMessageBoxes()) {
        // The separator goes in before every box but the first: boxes A/x and B/y give "A|x;B|y",
        // and no boxes give an empty string.
        if (!out.empty()) out += ";";
        out += box.title + "|" + box.message;
    }
    return env->NewStringUTF(out.c_str());
}

// Counts lines whose whole text equals the argument; a line that merely contains it adds 0. The
// count is cumulative, so to test one step, compare the values before and after it.
JNIEXPORT jint JNICALL Java_hiddentest_Probe_countLog(JNIEnv* env, jclass, jstring text) {
    const std::string wanted = engine::jni::toUtf8(env, text);
    int n = 0;
    for (const auto& e : capturedLog()) n += e.text == wanted;
    return n;
}

JNIEXPORT jint JNICALL Java_hiddentest_Probe_applicationsCreated(JNIEnv*, jclass) {
    return GameEntry::applicationsCreated();
}

// Names the running scene by the class of its first child, or gives an empty string when there is
// no scene or it has no children.
JNIEXPORT jstring JNICALL Java_hiddentest_Probe_sceneName(JNIEnv* env, jclass) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    std::string name;
    if (scene && !scene->getChildren().empty()) name = scene->getChildren().front()->className();
    return env->NewStringUTF(name.c_str());
}

JNIEXPORT jint JNICALL Java_hiddentest_Probe_score(JNIEnv*, jclass) { return score_global; }

// Changes only the global in memory; storedScore reads the settings instead, so the two can
// differ.
JNIEXPORT void JNICALL Java_hiddentest_Probe_setScore(JNIEnv*, jclass, jint value) { score_global = value; }

JNIEXPORT jint JNICALL Java_hiddentest_Probe_storedScore(JNIEnv*, jclass) {
    // The fallback of -1 lets the driver tell a missing entry from a stored 0.
    return engine::Settings::shared().getInt("a", -1);
}

}  // extern "C"
