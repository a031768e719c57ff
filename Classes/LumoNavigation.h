// Scene navigation of the Lumo kit: thin calls on the director, and the 34
// transition kinds.
//
// Keeping the scene stack bounded: the game pushes the level-failed screen over
// a level and never pops. Every presentView first drops the scenes below the
// running one (engine::Director::discardScenesBelowRunning), so leaving a
// pushed screen through presentView leaves a stack of one scene. The covered
// scenes are never shown again in the game, so the player sees no difference.
#pragma once

namespace engine { class Scene; }

// int-valued: any number can be passed; values outside 0..33 show nothing.
enum LumoTransition : int {
    CrossFade = 0,
    FadeColor = 1,  // through black
    FadeTilesBottomLeft = 2,
    FadeTilesDown = 3,
    FadeTilesTopRight = 4,
    FadeTilesUp = 5,
    FlipAngular = 6,
    FlipX = 7,
    FlipY = 8,
    JumpZoom = 9,
    MoveInBottom = 10,
    MoveInLeft = 11,
    MoveInRight = 12,
    MoveInTop = 13,
    PageTurn = 14,
    Progress = 15,
    ProgressHorizontal = 16,
    ProgressInOut = 17,
    ProgressOutIn = 18,
    ProgressRadialCCW = 19,
    ProgressRadialCW = 20,
    ProgressVertical = 21,
    RotoZoom = 22,
    ShrinkGrow = 23,
    SlideInBottom = 24,
    SlideInLeft = 25,
    SlideInRight = 26,
    SlideInTop = 27,
    SplitCols = 28,
    SplitRows = 29,
    TurnOffTiles = 30,
    ZoomFlipAngular = 31,
    ZoomFlipX = 32,
    ZoomFlipY = 33,
};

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
