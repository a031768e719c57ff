// Scene transitions. A transition is a scene that draws the outgoing and the
// incoming scene for its duration and then hands over to the incoming scene by
// a further replaceScene (which runs the director's change hook like any other
// replacement). While it runs it is the running scene and the touch dispatcher
// is off.
#pragma once

#include "engine/base/Base.h"
#include "engine/scene/Scene.h"

namespace engine {

enum class TransitionKind {
    CrossFade, FadeColor, FadeTilesBottomLeft, FadeTilesDown, FadeTilesTopRight, FadeTilesUp,
    FlipAngular, FlipX, FlipY, JumpZoom, MoveInBottom, MoveInLeft, MoveInRight, MoveInTop,
    PageTurn, Progress, ProgressHorizontal, ProgressInOut, ProgressOutIn, ProgressRadialCCW,
    ProgressRadialCW, ProgressVertical, RotoZoom, ShrinkGrow, SlideInBottom, SlideInLeft,
    SlideInRight, SlideInTop, SplitCols, SplitRows, TurnOffTiles, ZoomFlipAngular, ZoomFlipX,
    ZoomFlipY,
};
inline constexpr int kTransitionKindCount = 34;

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
