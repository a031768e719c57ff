// Scene navigation of the Lumo kit: thin calls on the director, and the 34
// transition kinds.
//
// Keeping the scene stack bounded: the game pushes the level-failed screen over
// a level and never pops. Every presentView first drops the scenes below the
// running one (engine::Director::discardScenesBelowRunning), so leaving a
// pushed screen through presentView leaves a stack of one scene. The covered
// scenes are never shown again in the game, so the player sees no difference.
#pragma once

#include "engine/director/Transitions.h"

// The 34 transition kinds are the engine's own (numbered 0..33, FadeColor
// through black); any number can be passed, and values outside 0..33 show
// nothing.
using LumoTransition = engine::TransitionKind;
using enum engine::TransitionKind;

class LumoNavigation {
public:
    // Replaces the running scene through a transition of that kind lasting
    // duration seconds. Any other kind: nothing happens (the autoreleased
    // scene is simply not used).
    static void presentView(engine::Scene* scene, LumoTransition kind, float duration);
    // Replaces the running scene at once (shown from the next frame).
    static void presentView(engine::Scene* scene);
    // The running scene stays suspended below scene.
    static void pushView(engine::Scene* scene);
    static void popView();
    static void popToRootView();
    static void end();
    static void pause();
    static void resume();
};
