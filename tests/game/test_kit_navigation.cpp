// LumoNavigation: the director's scene operations and the 34 transition kinds.
#include "KitFixture.h"
#include "LumoNavigation.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;
using kittest::KitWorld;

namespace {

// A scene that reports its destruction.
class ProbeScene : public Scene {
public:
    // The scene belongs to the autorelease pool alone until somebody retains it. A test that
    // compares the pointer after further frames holds its own reference. The flag is written from
    // the destructor, so the variable has to outlive the scene.
    static ProbeScene* make(bool* destroyed = nullptr) {
        auto* s = new ProbeScene();
        s->destroyed_ = destroyed;
        s->autorelease();
        return s;
    }
    ~ProbeScene() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_ = nullptr;
};

// Base of the navigation tests. LumoNavigation is called through its static functions, and the
// results are read from the shared director. Scene changes are requested first and carried out by
// the next frame.
class KitNavigation : public KitWorld {
protected:
    Director& director = Director::shared();
};

// Valid kinds are 0 to 33, so 34 is the first one past the end. Negative values must be refused
// too and not be used as an index.
TEST_F(KitNavigation, KindsOutsideTheTableShowNothingAndLeakNothing) {
    for (int kind : {34, -1, 35, 1000, -34}) {
        bool destroyed = false;
        // Deliberately not retained: with only the pool's reference, the scene dies when the pool
        // is emptied, unless the refused call kept a reference of its own.
        ProbeScene* next = ProbeScene::make(&destroyed);
        LumoNavigation::presentView(next, static_cast<LumoTransition>(kind), 1.0f);
        EXPECT_EQ(director.getNextScene(), nullptr) << kind;
        frames(3);
        EXPECT_EQ(director.getRunningScene(), scene) << kind;
        EXPECT_EQ(director.stackDepth(), 1u) << kind;
        EXPECT_TRUE(destroyed) << "kind " << kind << ": the unused scene must be freed";
    }
}

// Without a kind the new scene replaces the old one directly: no transition scene runs in between
// and the stack does not grow.
TEST_F(KitNavigation, PresentWithoutKindShowsTheSceneInTheNextFrame) {
    ProbeScene* next = ProbeScene::make();
    // The test's own reference keeps the pointer valid for the comparisons, whatever the director
    // does with the scene.
    next->retain();
    LumoNavigation::presentView(next);
    EXPECT_EQ(director.getRunningScene(), scene);  // not before the frame
    frame();
    EXPECT_EQ(director.getRunningScene(), next);
    EXPECT_FALSE(director.getRunningScene()->isTransition());
    EXPECT_EQ(director.stackDepth(), 1u);
    next->release();
}

// While the fade lasts, the running scene is a wrapper that holds the new scene as its incoming
// one. With a duration of 1 s it is still there after 0.9 s and has handed over after 1.1 s.
TEST_F(KitNavigation, FadeColorRunsATransitionThenHandsOver) {
    ProbeScene* next = ProbeScene::make();
    next->retain();
    LumoNavigation::presentView(next, FadeColor, 1.0f);
    frame();
    auto* transition = dynamic_cast<TransitionScene*>(director.getRunningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->kind(), TransitionKind::FadeColor);
    EXPECT_FLOAT_EQ(transition->duration(), 1.0f);
    EXPECT_EQ(transition->inScene(), next);
    wait(0.9);
    EXPECT_TRUE(director.getRunningScene()->isTransition());
    wait(0.2);
    EXPECT_EQ(director.getRunningScene(), next);
    next->release();
}

// The kit's number is expected to equal the engine's number for all 34 kinds, so the two enums
// must stay in the same order.
TEST_F(KitNavigation, EveryKindSelectsTheSameEngineTransition) {
    for (int kind = 0; kind < 34; ++kind) {
        ProbeScene* next = ProbeScene::make();
        next->retain();
        LumoNavigation::presentView(next, static_cast<LumoTransition>(kind), 0.1f);
        frame();
        auto* transition = dynamic_cast<TransitionScene*>(director.getRunningScene());
        ASSERT_NE(transition, nullptr) << "kind " << kind;
        EXPECT_EQ(int(transition->kind()), kind);
        EXPECT_EQ(transition->inScene(), next) << "kind " << kind;
        // More than twice the 0.1 s duration, so the handover is complete before the next kind
        // replaces this scene.
        wait(0.25);
        EXPECT_EQ(director.getRunningScene(), next) << "kind " << kind;
        next->release();
    }
    // The kit's names keep their numbers.
    EXPECT_EQ(int(CrossFade), 0);
    // The loop above works with bare numbers and would not notice a renamed or moved entry. These
    // lines tie names along the range to their values.
    EXPECT_EQ(int(FadeColor), 1);
    EXPECT_EQ(int(PageTurn), 14);
    EXPECT_EQ(int(SlideInBottom), 24);
    EXPECT_EQ(int(ZoomFlipY), 33);
}

// A push keeps the old scene on the stack and stops it; a pop brings the same object back. The
// second half goes two levels up and returns to the bottom in one call.
TEST_F(KitNavigation, PushKeepsTheSceneBelowAndPopComesBack) {
    ProbeScene* over = ProbeScene::make();
    LumoNavigation::pushView(over);
    frame();
    EXPECT_EQ(director.getRunningScene(), over);
    EXPECT_EQ(director.stackDepth(), 2u);
    EXPECT_FALSE(scene->isRunning());  // suspended
    LumoNavigation::popView();
    frame();
    EXPECT_EQ(director.getRunningScene(), scene);
    EXPECT_EQ(director.stackDepth(), 1u);

    LumoNavigation::pushView(ProbeScene::make());
    // A frame after each push lets the first one take effect before the second is requested.
    frame();
    LumoNavigation::pushView(ProbeScene::make());
    frame();
    EXPECT_EQ(director.stackDepth(), 3u);
    LumoNavigation::popToRootView();
    frame();
    EXPECT_EQ(director.getRunningScene(), scene);
    EXPECT_EQ(director.stackDepth(), 1u);
}

TEST_F(KitNavigation, LeavingAPushedScreenDropsTheScenesItCovered) {
    // The failed screen's pattern: push over a level, then present a new level,
    // again and again. The stack stays at one scene after each present.
    for (int round = 0; round < 6; ++round) {
        // Lives for one round only, and the destructor of level writes to it, so the scene has to
        // be gone before the round ends. The last check of the round confirms that.
        bool coveredGone = false;
        ProbeScene* level = ProbeScene::make(&coveredGone);
        LumoNavigation::presentView(level);
        frame();
        ASSERT_EQ(director.getRunningScene(), level);
        LumoNavigation::pushView(ProbeScene::make());
        frame();
        EXPECT_EQ(director.stackDepth(), 2u);
        ProbeScene* next = ProbeScene::make();
        next->retain();
        // Even rounds leave through a transition and odd rounds directly, as the covered scene has
        // to be dropped on both paths.
        if (round % 2 == 0)
            LumoNavigation::presentView(next, FadeColor, 0.1f);
        else
            LumoNavigation::presentView(next);
        wait(0.3);
        EXPECT_EQ(director.getRunningScene(), next) << "round " << round;
        EXPECT_EQ(director.stackDepth(), 1u) << "round " << round;
        EXPECT_TRUE(coveredGone) << "round " << round << ": the covered scene was kept";
        next->release();
    }
}

// Pause and resume act at once, while ending is carried out by the next frame and leaves no
// running scene.
TEST_F(KitNavigation, PauseResumeAndEnd) {
    LumoNavigation::pause();
    EXPECT_TRUE(director.isPaused());
    LumoNavigation::resume();
    EXPECT_FALSE(director.isPaused());
    LumoNavigation::end();
    frame();
    EXPECT_TRUE(director.isEnded());
    EXPECT_EQ(director.getRunningScene(), nullptr);
}

TEST_F(KitNavigation, NullScenesAreRefusedWithALogLine) {
    // The result is dropped on purpose: lines logged before this point should not take part in the
    // check below.
    logLines();
    LumoNavigation::presentView(nullptr);
    LumoNavigation::presentView(nullptr, CrossFade, 1);
    LumoNavigation::pushView(nullptr);
    frame();
    EXPECT_EQ(director.getRunningScene(), scene);
    EXPECT_EQ(director.stackDepth(), 1u);
    std::vector<std::string> lines = logLines();
    EXPECT_GE(findLine(lines, "presentView: null scene"), 0);
    EXPECT_GE(findLine(lines, "pushView: null scene"), 0);
}

}  // namespace
