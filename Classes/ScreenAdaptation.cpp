#include "ScreenAdaptation.h"

#include "engine/base/Geometry.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/scene/SceneRoot.h"

void applySceneConstructionRule(engine::Scene* scene) {
    if (!scene) return;
    // The anchor is only the pivot of the squeeze: scenes ignore it for position.
    const bool bannerAtBottom = engine::Settings::shared().getBool("Ad_Gravity_Bottom");
    scene->setAnchorPoint(bannerAtBottom ? engine::Point(0.5f, 1.0f) : engine::Point(0.5f, 0.0f));
}

void applySceneChangeRule(engine::Scene* running, engine::Scene* next) {
    if (running) {
        // A squeeze still animating must not carry on into a scene that leaves.
        running->stopAllActions();
        running->setScaleY(1.0f);
    }
    if (next) {
        next->setScaleY(1.0f);
        next->setScaleY(engine::Settings::shared().getFloat("Scale_Ratio"));
    }
}

float bannerShare(float reportedPercent) {
    if (reportedPercent > 100.0f) return 100.0f;
    return reportedPercent >= 0.0f ? reportedPercent : 0.0f;
}

void installScreenAdaptation() {
    engine::Director& director = engine::Director::shared();
    director.setSceneConstructionHook(&applySceneConstructionRule);
    director.setSceneChangeHook(&applySceneChangeRule);
}
