// Scene transitions. A transition is a scene that draws the outgoing and the
// incoming scene for its duration and then hands over to the incoming scene by
// a further replaceScene (which runs the director's change hook like any other
// replacement). While it runs it is the running scene and the touch dispatcher
// is off.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/SceneRoot.h"

namespace engine {

class Renderer;

// Numbered, because games pass the numbers (the kit's LumoTransition is this
// enum); nothing in the engine relies on their order.
enum class TransitionKind : int {
    CrossFade = 0,
    FadeColor = 1,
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
// Kinds are 0 .. kTransitionKindCount - 1.
inline constexpr int kTransitionKindCount = int(TransitionKind::ZoomFlipY) + 1;

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    bool isTransition() const override { return true; }
    const char* className() const override { return "Transition"; }
    Scene* inScene() const { return in_; }
    Scene* outScene() const { return out_; }
    float duration() const { return duration_; }
    TransitionKind kind() const { return kind_; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& r, const AffineTransform& parent, float parentOpacity) override;
    // 0..1 progress through the transition.
    float progress() const;
    struct Impl;

protected:
    friend TransitionScene* createTransition(TransitionKind, float, Scene*, Color3B);
    TransitionScene();
    void finish();  // hands over to the incoming scene
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    float elapsed_ = 0;
    TransitionKind kind_ = TransitionKind::CrossFade;
    Color3B color_{0, 0, 0};
    bool finished_ = false;
    Impl* impl_ = nullptr;
};

// The transition of that kind over duration seconds to scene (autoreleased).
// color is used by FadeColor only (black by default).
TransitionScene* createTransition(TransitionKind kind, float duration, Scene* scene, Color3B color = Color3B{0, 0, 0});

}  // namespace engine
