// Frames on demand: Director::nextFrameIn (when the picture may next change by
// itself), the frame-step rule of a frame that comes when it was asked for,
// and nativeNextFrameIn driving frames the way a shell that follows it would.
#include <jni.h>

#include <cmath>
#include <functional>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Selectors.h"
#include "engine/base/Settings.h"
#include "engine/device/EngineNatives.h"
#include "engine/device/FramePacing.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "scene_fixture.h"

extern "C" JNIEXPORT void JNICALL Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject);
extern "C" JNIEXPORT jfloat JNICALL Java_org_lumo_engine_EngineRenderer_nativeNextFrameIn(JNIEnv*, jobject);

namespace {

using namespace scenetest;

constexpr float kFrame = 1.0f / 60;

class Ticking : public Layer {
public:
    static Ticking* create() {
        auto* t = new Ticking();
        t->init();
        t->autorelease();
        return t;
    }
    void tick(float) { ++ticks; }
    void update(float) override {}
    int ticks = 0;
};

class NextFrameTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Director::shared().reset();
        Director::shared().setOpenGLView(&GLView::shared());
        Director::shared().setEngineThreadToCurrent();
        scene_ = Scene::create();
        layer_ = Ticking::create();
        scene_->addChild(layer_);
        Director::shared().runWithScene(scene_);
        frames(1);  // the scene is on stage
    }
    void TearDown() override {
        engine::jni::setFrameClock(nullptr);
        Scheduler::shared().timeScale = 1.0;
        Director::shared().reset();
        SceneTest::TearDown();
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) Director::shared().drawFrame(dt);
    }
    double next() { return Director::shared().nextFrameIn(); }
    Scene* scene_ = nullptr;
    Ticking* layer_ = nullptr;
};

TEST_F(NextFrameTest, AStillSceneNeedsNoFrameUntilInput) {
    EXPECT_LT(next(), 0);
    Node* s = Node::create();
    layer_->addChild(s);
    frames(3);
    EXPECT_LT(next(), 0) << "a sprite standing still";
}

TEST_F(NextFrameTest, ATimerAsksForItsNextRunAndNothingBefore) {
    layer_->schedule(scheduleSelector(&Ticking::tick), 1.0f);
    EXPECT_NEAR(next(), 1.0, 1e-9);
    frames(18);  // 0.3 s
    EXPECT_NEAR(next(), 0.7, 1e-6);
    frames(1, 0.7f);
    EXPECT_EQ(layer_->ticks, 1);
    EXPECT_NEAR(next(), 1.0, 1e-6) << "the next second";
    // A one-shot with a delay counts from its delay; the earliest timer wins.
    layer_->scheduleOnce(scheduleSelector(&Ticking::update), 0.25f);
    EXPECT_NEAR(next(), 0.25, 1e-6);
    // Game time runs at half speed: twice the real time.
    layer_->unschedule(scheduleSelector(&Ticking::update));
    Scheduler::shared().timeScale = 0.5;
    EXPECT_NEAR(next(), 2.0, 1e-5);
    Scheduler::shared().timeScale = 0;
    EXPECT_LT(next(), 0) << "game time stands still";
    Scheduler::shared().timeScale = 1;
    // Every frame: now.
    layer_->schedule(scheduleSelector(&Ticking::update));
    EXPECT_EQ(next(), 0);
}

TEST_F(NextFrameTest, PausedTargetsStoppedAnimationAndAPausedDirectorWaitForInput) {
    layer_->schedule(scheduleSelector(&Ticking::tick), 1.0f);
    layer_->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    EXPECT_EQ(next(), 0);
    Scheduler::shared().pauseTarget(layer_);
    ActionManager::shared().pauseTarget(layer_);
    EXPECT_LT(next(), 0) << "paused timer and action";
    Scheduler::shared().resumeTarget(layer_);
    ActionManager::shared().resumeTarget(layer_);
    Director::shared().pause();
    EXPECT_LT(next(), 0) << "the director paused: nothing runs";
    Director::shared().resume();
    Director::shared().stopAnimation();
    EXPECT_LT(next(), 0) << "no frames until startAnimation";
    Director::shared().startAnimation();
    EXPECT_EQ(next(), 0);
}

TEST_F(NextFrameTest, TouchesQueuedCallsAndSceneChangesAskForTheNextFrame) {
    layer_->schedule(scheduleSelector(&Ticking::tick), 1.0f);
    EXPECT_GT(next(), 0);
    TouchDispatcher::shared().touchDown(3, Point(10, 10));
    EXPECT_EQ(next(), 0) << "a finger down";
    TouchDispatcher::shared().touchUp(3, Point(10, 10));
    EXPECT_GT(next(), 0);
    Director::shared().runOnEngineThread([] {});
    EXPECT_EQ(next(), 0) << "a call waits in the hand-over queue";
    Director::shared().runPendingCalls();
    EXPECT_GT(next(), 0);
    Settings& settings = Settings::shared();
    settings.open("");
    settings.setFlushesDeferred(true);
    settings.flush();
    EXPECT_EQ(next(), 0) << "a settings store waits for the frame's end";
    settings.storeRequested();
    EXPECT_GT(next(), 0);
    settings.close();
    Director::shared().replaceScene(Scene::create());
    EXPECT_EQ(next(), 0) << "a scene change is pending";
    frames(1);
    EXPECT_LT(next(), 0) << "the new scene is still";
    Director::shared().end();
    EXPECT_EQ(next(), 0) << "the end is pending";
}

// Actions: a wait says how long it waits; anything that moves asks for every
// frame, and composites add up their parts.
TEST_F(NextFrameTest, ActionsAskForFramesWhileTheyChangeSomething) {
    struct Case {
        const char* what;
        std::function<Action*()> make;
        double afterQuarter;  // seconds to the next change after 0.25 s (15 frames)
    };
    auto call = [] { return CallFunc::create(nullptr, nullptr); };
    const Case cases[] = {
        {"a move", [] { return MoveBy::create(1, Point(10, 0)); }, 0},
        {"a delay alone", [] { return DelayTime::create(1); }, 0.75},
        {"a delay, then a call", [&] { return Sequence::createWithTwoActions(DelayTime::create(1), call()); }, 0.75},
        {"two delays, then a scale",
         [] {
             return Sequence::create({DelayTime::create(0.5f), DelayTime::create(0.5f), ScaleTo::create(1, 2)});
         },
         0.75},
        {"a scale, then a delay", [] { return Sequence::createWithTwoActions(ScaleTo::create(0.5f, 2), DelayTime::create(1)); }, 0},
        {"a delay beside a move", [] { return Spawn::createWithTwoActions(DelayTime::create(2), MoveBy::create(1, Point(1, 1))); }, 0},
        {"a delay beside a longer delay", [] { return Spawn::createWithTwoActions(DelayTime::create(2), DelayTime::create(1)); }, 1.75},
        {"a delay eased", [] { return Ease::create(EaseKind::In, DelayTime::create(1), 2); }, 0},
        {"a delay repeated", [] { return Repeat::create(DelayTime::create(0.4f), 3); }, 0.15},
        {"a pulse: delay then scale, for ever",
         [] { return RepeatForever::create(Sequence::createWithTwoActions(DelayTime::create(1), ScaleBy::create(0.2f, 1.1f))); },
         0.75},
    };
    for (const Case& c : cases) {
        Node* s = Node::create();
        layer_->addChild(s);
        s->runAction(c.make());
        EXPECT_EQ(next(), 0) << c.what << ": its first step comes with the next frame";
        frames(1);  // the first step (progress 0)
        frames(15);
        EXPECT_NEAR(next(), c.afterQuarter, 1e-5) << c.what;
        s->removeFromParent(true);
    }
}

TEST_F(NextFrameTest, AForeverPulseAsksForEveryFrameOfItsScaleAndWaitsOutItsDelay) {
    Node* s = Node::create();
    layer_->addChild(s);
    s->runAction(RepeatForever::create(Sequence::createWithTwoActions(DelayTime::create(1), ScaleBy::create(0.5f, 1.1f))));
    frames(1);
    // A shell that draws only when asked: 1 frame for the delay, every frame of the scale.
    int drawn = 0;
    double t = 0;
    while (t < 2.999) {  // two cycles
        double wait = next();
        ASSERT_GE(wait, 0);
        float dt = wait > 0 ? float(wait) : kFrame;
        frames(1, dt);
        t += dt;
        ++drawn;
    }
    EXPECT_LE(drawn, 2 * (1 + 30 + 1)) << "per cycle: the wake-up, the 0.5 s scale, its end";
    EXPECT_GE(drawn, 2 * 30);
    EXPECT_NEAR(s->getScaleX(), 1.1f * 1.1f, 1e-4) << "the picture is that of a run that drew every frame";
}

TEST(FrameStepRule, AFrameThatComesWhenAskedAdvancesByTheRealTime) {
    struct Case {
        double elapsed, asked, step;
    } cases[] = {
        {0.016, 0, 0.016},   // drawing every frame
        {5.0, 0, 0.1},       // a stall: the plain clamp
        {5.0, -1, 0.1},      // after "only on input"
        {1.0, 1.0, 1.0},     // woken as asked
        {0.98, 1.0, 0.98},   // a touch came first
        {1.05, 1.0, 1.05},   // a little late
        {1.1, 1.0, 1.1},     // late by the clamp itself
        {3.0, 1.0, 1.1},     // a stall beyond the wake-up
        {0.05, 0.02, 0.05},  // a short wake-up never clamps below the plain clamp
        {-0.2, 1.0, 0},      // a clock that went back
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::jni::clampFrameStep(c.elapsed, c.asked), c.step, 1e-12)
            << "elapsed " << c.elapsed << ", asked " << c.asked;
}

// As a shell that follows nativeNextFrameIn: a one-second timer (the
// countdown) gets one frame per run, on time, for a minute of wall clock.
TEST_F(NextFrameTest, AShellThatWaitsAsAskedRunsAOneSecondTimerOnceASecondAtWallClockSpeed) {
    int64_t now = 1'000'000'000;
    engine::jni::setFrameClock([&now] { return now; });
    layer_->schedule(scheduleSelector(&Ticking::tick), 1.0f);
    Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);  // the first frame: the interval
    const int64_t start = now;
    for (int run = 1; run <= 60; ++run) {
        const float wait = Java_org_lumo_engine_EngineRenderer_nativeNextFrameIn(nullptr, nullptr);
        ASSERT_GT(wait, 0) << "a timer alone never asks for the next frame at once";
        now += int64_t(std::ceil(double(wait) * 1e9));
        Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
        ASSERT_EQ(layer_->ticks, run) << "one frame for each run";
    }
    // The first frame took the interval without wall time.
    EXPECT_NEAR(double(now - start) * 1e-9, 60 - 1.0 / 60, 1e-4) << "wall-clock speed";
    // The same without the native: every stalled frame is clamped as before.
    const int ticks = layer_->ticks;
    now += int64_t(1e9);
    Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
    now += int64_t(1e9);
    Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
    EXPECT_EQ(layer_->ticks, ticks) << "0.2 s of game time for 2 s of a shell that never asked";
}

TEST_F(NextFrameTest, TheNativeSaysNeverAsANegativeNumberAndNowAsZero) {
    EXPECT_LT(Java_org_lumo_engine_EngineRenderer_nativeNextFrameIn(nullptr, nullptr), 0);
    layer_->scheduleUpdate();
    EXPECT_EQ(Java_org_lumo_engine_EngineRenderer_nativeNextFrameIn(nullptr, nullptr), 0.0f);
    layer_->unscheduleUpdate();
    layer_->scheduleOnce(scheduleSelector(&Ticking::tick), 1.0f / 3);
    const float wait = Java_org_lumo_engine_EngineRenderer_nativeNextFrameIn(nullptr, nullptr);
    EXPECT_GE(double(wait), 1.0 / 3) << "rounded up, never a hair early";
    EXPECT_NEAR(wait, 1.0 / 3, 1e-6);
}

}  // namespace
