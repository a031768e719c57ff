#include "LumoNavigation.h"

#include "LumoKitUtil.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

// Scenes below the running one are only ever there because a screen was
// pushed over them (the level-failed screen over its level); nothing pops back
// to them, so they are dropped before the top is replaced.
void dropCoveredScenes() {
    Director& director = Director::shared();
    if (director.stackDepth() > 1) director.discardScenesBelowRunning();
}

}  // namespace

void LumoNavigation::presentView(Scene* scene, LumoTransition kind, float duration) {
    if (int(kind) < 0 || int(kind) >= kTransitionKindCount) {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "presentView: transition kind %d does not exist, nothing shown", int(kind));
        return;
    }
    if (!scene) {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "presentView: null scene, nothing shown");
        return;
    }
    TransitionScene* transition = createTransition(kind, duration, scene);
    if (!transition) return;
    dropCoveredScenes();
    Director::shared().replaceScene(transition);
}

void LumoNavigation::presentView(Scene* scene) {
    if (!scene) {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "presentView: null scene, nothing shown");
        return;
    }
    dropCoveredScenes();
    Director::shared().replaceScene(scene);
}

void LumoNavigation::pushView(Scene* scene) {
    if (!scene) {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "pushView: null scene, nothing shown");
        return;
    }
    Director::shared().pushScene(scene);
}

void LumoNavigation::popView() { Director::shared().popScene(); }
void LumoNavigation::popToRootView() { Director::shared().popToRootScene(); }
void LumoNavigation::end() { Director::shared().end(); }
void LumoNavigation::pause() { Director::shared().pause(); }
void LumoNavigation::resume() { Director::shared().resume(); }
