/*
 * Forwards game requests to the app's Java side as static JNI calls and fits the running scene
 * beside the ad banner. Promotion calls go to static activity methods whose result is dropped,
 * while the banner calls first fetch an activity object and then call an instance method on it.
 * The scaling code shares state with the rest of the game through the settings store, reading the
 * banner's side from it and leaving the computed scale there.
 */
#include "demoClass.h"

#include <string>

#include "GameEntry.h"
#include "Globals.h"
#include "JavaClasses.h"
#include "ScreenAdaptation.h"
#include "engine/actions/Actions.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"
#include "engine/scene/SceneRoot.h"

namespace jni = engine::jni;

namespace {

// The activity's promotion methods are declared to return the activity; the
// result is of no use to the game.
void callActivityDiscard(const char* method) {
    // JNI finds a method by name and full signature, so the return type has to be spelled out even
    // though the result is dropped.
    jni::callStaticObjectDiscard(java::kAppActivity, method, java::kReturnsAppActivity);
}

// "getAd" hands out the activity; the banner call is an instance method on it.
void callOnAdActivity(const char* method) {
    jobject activity = jni::callStaticObject(java::kAppActivity, "getAd", java::kReturnsAppActivity);
    // Without an activity there is no object to call on, and no reference to give back either.
    if (!activity) return;
    jni::callVoidMethod(activity, java::kAppActivity, method, "()V");
    // The activity arrives as a global reference that this function owns; left undeleted, each
    // banner call would pin another one.
    jni::deleteGlobal(activity);
}

}  // namespace

void demoClass::LumoPromotion_ShowMoreButton() { callActivityDiscard("showMore"); }

void demoClass::LumoPromotion_HideMoreButton() { callActivityDiscard("hideMore"); }

void demoClass::LumoPromotion_ShowHomeScreenPopup(bool mainScreen) {
    callActivityDiscard(mainScreen ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::ShowFullScreenAd() {
    if (engine::Application* app = engine::Application::shared()) app->showFullScreenAd();
}

void demoClass::Open_Share_Sheet() {
    jni::callStaticVoid(java::kAndroidJNI, "SaveImageAndroidJNI", "(Ljava/lang/String;)V",
                        {std::string("Image_Save.png")});
}

void demoClass::Show_Banner() { callOnAdActivity("adshow"); }

void demoClass::Hide_Banner() { callOnAdActivity("adhide"); }

void demoClass::setMultiTouchOn(bool on) {
    jni::callStaticVoid(java::kEngineSurfaceView, on ? "multitouchon" : "multitouchoff", "()V");
}

void demoClass::My_LanguageCodeIs(int language) {
    // The Java method takes a string, so the number travels as decimal text: 3 becomes "3".
    jni::callStaticVoid(java::kAppActivity, "call_multilang", "(Ljava/lang/String;)V",
                        {engine::format("%d", language)});
}

void demoClass::ShowAdColonyAd() { jni::callStaticVoid(java::kAdActivity, "showAdColonyVideoAd", "()V"); }

bool demoClass::isAdcolonyAdAvailable() {
    // Reads only the stored flag and makes no Java call, so the answer is as fresh as the last
    // write to that setting.
    return engine::Settings::shared().getBool("isAdColonyAdAvailable", false);
}

void demoClass::ScaleMyView_Global() {
    using engine::Log;
    using engine::LogPriority;
    engine::Settings& settings = engine::Settings::shared();
    engine::Director& director = engine::Director::shared();
    // Before the first frame the launch scene is still only the next scene.
    engine::Scene* scene = director.getRunningScene() ? director.getRunningScene() : director.getNextScene();
    const float percent = bannerShare(ScalePixels);
    if (percent != ScalePixels) {
        Log::write(engine::kBadInputSeverity, GameEntry::kLogTag,
                   "ScaleMyView: %.0f percent is no share of the screen; taken as %.0f", ScalePixels, percent);
    }

    // Both branches reach the same scale, since the second negates and then takes the absolute
    // value: 90 percent gives 0.91 either way. What differs is the anchor, y 1 holding the top
    // edge for a bottom banner and y 0 holding the bottom edge.
    float s;
    if (settings.getBool("Ad_Gravity_Bottom")) {
        if (scene) scene->setAnchorPoint(engine::Point(0.5f, 1.0f));
        s = static_cast<float>(static_cast<double>(percent / 100.0f) + 0.01);
    } else {
        Log::write(LogPriority::Debug, GameEntry::kLogTag, "Scale :e %f", percent);
        if (scene) scene->setAnchorPoint(engine::Point(0.5f, 0.0f));
        const float v = static_cast<float>(static_cast<double>(-(percent / 100.0f)) - 0.01);
        s = v >= 0 ? v : -v;
    }
    Log::write(LogPriority::Debug, GameEntry::kLogTag, "Scale : %f", s);

    if (!scene) {
        // Nothing shows yet: keep the squeeze for the first scene.
        Log::write(LogPriority::Warn, GameEntry::kLogTag, "ScaleMyView before any scene; stored only");
    } else if (s == scene->getScaleY()) {
        // The scene already has this scale, so neither the animation nor the settings write is
        // repeated.
        return;
    } else {
        scene->runAction(engine::ScaleTo::create(0.5f, 1.0f, s));
    }
    settings.setFloat("Scale_Ratio", s);
    settings.flush();
    Log::write(LogPriority::Debug, GameEntry::kLogTag, "Scale : %f", settings.getFloat("Scale_Ratio"));
}
