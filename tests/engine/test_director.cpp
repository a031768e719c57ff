// Director: the scene stack and the lifecycle calls at each change, the hooks,
// the frame loop (pause, stopped animation, drawing, pool), calls handed over
// from other threads, and the GL view's window size.
#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace {

using namespace engine;

// At this step frame(30) is half a second of engine time, the figure the pause test builds its
// distances on.
constexpr float kStep = 1.0f / 60;

// A scene that writes each lifecycle call into a shared log.
class Stage : public Scene {
public:
    // The new scene belongs to the autorelease pool, so one that nothing retains dies at the next
    // drain. The log must outlive the scene, since even the destructor writes to it.
    static Stage* make(const std::string& name, std::vector<std::string>* log) {
        Stage* s = createAutoreleased<Stage>();
        s->name_ = name;
        s->log_ = log;
        return s;
    }
    ~Stage() override { note("dead"); }
    // The overrides below run the base call first and note afterwards, so a line in the log means
    // the base part of that step is already done.
    void onEnter() override {
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("ready");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        Scene::onExit();
        note("exit");
    }
    void cleanup() override {
        Scene::cleanup();
        note("cleanup");
    }

private:
    void note(const char* what) {
        // The log pointer stays null until make() has set it, so a call that arrives during
        // construction leaves no line.
        if (log_) log_->push_back(name_ + "." + what);
    }
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

// The tests share process-wide singletons, so the fixture resets them on both sides of each test.
// The scenes it hands out stay under the ownership of the director and the pool.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shared().reset();
        GLView::shared().reset();
        Log::startCapture();
    }
    void TearDown() override {
        // Resetting first makes the director let go of its scenes, and the drain then frees those
        // that only the pool still held. Both can add lines to log_, so it is cleared last.
        Director::shared().reset();
        AutoreleasePool::shared().drain();
        Scheduler::shared().removeAll();
        ActionManager::shared().removeAll();
        GLView::shared().reset();
        // Renderers in these tests are locals of the test body and are gone by now, so the global
        // pointer must not survive into the next test.
        setRenderer(nullptr);
        log_.clear();
    }
    Director& d() { return Director::shared(); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) d().drawFrame(kStep);
    }
    // The map keeps a plain pointer that does not hold the scene alive. After the scene's death it
    // is good for nothing but dropping, and a second scene of the same name overwrites the entry.
    Stage* stage(const std::string& name) {
        Stage* s = Stage::make(name, &log_);
        stages_[name] = s;
        return s;
    }
    // Runs a script of scene operations ("run A", "push B", "replace C", "pop",
    // "root", "end", "discard", "frame") and returns the lifecycle log.
    std::vector<std::string> play(const std::string& script) {
        std::istringstream in(script);
        std::string op;
        // Words are read one at a time, and only run, push and replace take a second word as the
        // scene's name. A word that matches no operation does nothing, so a misspelt step would
        // drop out silently.
        while (in >> op) {
            std::string name;
            if (op == "run" || op == "push" || op == "replace") in >> name;
            if (op == "run") d().runWithScene(stage(name));
            if (op == "push") d().pushScene(stage(name));
            if (op == "replace") d().replaceScene(stage(name));
            if (op == "pop") d().popScene();
            if (op == "root") d().popToRootScene();
            if (op == "end") d().end();
            if (op == "discard") d().discardScenesBelowRunning();
            if (op == "frame") frame();
        }
        // This is a copy of everything logged since log_ was last cleared, not just the lines of
        // this script. A second play() in one test returns the first one's lines too.
        return log_;
    }
    // As a fixture member the log is still there when TearDown() releases the last scenes and
    // their destructors write to it.
    std::vector<std::string> log_;
    std::map<std::string, Stage*> stages_;
};

using Log_ = std::vector<std::string>;

// Cleanup tells a scene that leaves for good from one that is only covered. A push logs exitStart
// and exit for the old scene and no cleanup, so a later pop can enter it a second time, while a
// replace adds cleanup and dead.
TEST_F(DirectorTest, SceneChangesGiveTheseLifecycleCalls) {
    struct Case {
        const char* script;
        // The place of a "dead" line shows who held the scene last. A replaced scene from an
        // earlier frame has left the pool and dies during the change, before B.enter. In the
        // double replacement B is still in the pool, so it dies at the end of the frame, after
        // C.ready.
        Log_ expected;
        // The depth counts the running scene, those below it and one still waiting for its first
        // frame: "run A" without a frame already gives 1 although nothing runs yet.
        size_t depth;
        const char* running;  // "" = none
    } cases[] = {
        {"run A", {}, 1, ""},
        {"run A frame", {"A.enter", "A.ready"}, 1, "A"},
        {"run A frame replace B frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "A.cleanup", "A.dead", "B.enter", "B.ready"}, 1, "B"},
        {"run A frame push B frame", {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready"}, 2, "B"},
        {"run A frame push B frame pop frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready", "B.exitStart", "B.exit", "B.cleanup",
          "B.dead", "A.enter", "A.ready"},
         1, "A"},
        // B was pushed over and never runs again: it goes at once.
        {"run A frame push B frame push C frame root",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready", "B.exitStart", "B.exit", "C.enter",
          "C.ready", "B.cleanup", "B.dead"},
         1, "C"},
        {"run A frame push B frame push C frame root frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready", "B.exitStart", "B.exit", "C.enter",
          "C.ready", "B.cleanup", "B.dead", "C.exitStart", "C.exit", "C.cleanup", "C.dead", "A.enter", "A.ready"},
         1, "A"},
        // Only the last of two replacements in one frame is shown; the first never enters.
        {"run A frame replace B replace C frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "A.cleanup", "A.dead", "C.enter", "C.ready", "B.dead"}, 1,
         "C"},
        {"run A frame push B frame end frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready", "B.exitStart", "B.exit", "B.cleanup",
          "A.cleanup", "A.dead", "B.dead"},
         0, ""},
        {"run A frame pop frame", {"A.enter", "A.ready", "A.exitStart", "A.exit", "A.cleanup", "A.dead"}, 0, ""},
        {"run A frame push B frame discard",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready", "A.cleanup", "A.dead"}, 1, "B"},
        // Discarding while a push is pending: the old scene leaves for good at the change.
        {"run A frame push B discard frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "A.cleanup", "A.dead", "B.enter", "B.ready"}, 1, "B"},
        {"run A frame push B frame replace C frame pop frame",
         {"A.enter", "A.ready", "A.exitStart", "A.exit", "B.enter", "B.ready", "B.exitStart", "B.exit", "B.cleanup",
          "B.dead", "C.enter", "C.ready", "C.exitStart", "C.exit", "C.cleanup", "C.dead", "A.enter", "A.ready"},
         1, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(play(c.script), c.expected);
        EXPECT_EQ(d().stackDepth(), c.depth);
        // An empty name stands for no running scene and becomes a null pointer. at() throws on a
        // name the script did not create, where operator[] would add a null entry and make the
        // comparison mean something else.
        Scene* want = *c.running ? stages_.at(c.running) : nullptr;
        EXPECT_EQ(d().getRunningScene(), want);
        if (want) { EXPECT_TRUE(want->isRunning()); }
        // All cases share one fixture, so each must leave nothing behind. The reset and the drain
        // log the last exits and deaths of this case, which is why the log is cleared after them
        // and not before. The map goes too, as its pointers now dangle.
        d().reset();
        AutoreleasePool::shared().drain();
        log_.clear();
        stages_.clear();
    }
}

TEST_F(DirectorTest, EndIsReportedAndAFreshRunStartsAgain) {
    play("run A frame end");
    EXPECT_FALSE(d().isEnded()) << "the end comes with the next frame";
    frame();
    EXPECT_TRUE(d().isEnded());
    EXPECT_EQ(d().getRunningScene(), nullptr);
    // The end has emptied the stack, so a first scene is accepted again. The ended flag falls with
    // this call, before any frame is drawn.
    d().runWithScene(stage("B"));
    EXPECT_FALSE(d().isEnded());
    frame();
    EXPECT_EQ(d().getRunningScene(), stages_["B"]);
}

TEST_F(DirectorTest, ASceneAlreadyOnStageIsNotEnteredAgain) {
    // A transition enters its incoming scene itself and then hands over.
    play("run A frame");
    Stage* b = stage("B");
    // Entering by hand makes the scene running before the director has seen it. The frame below
    // must notice that and skip its own onEnter().
    b->onEnter();
    d().replaceScene(b);
    frame();
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "B.enter"), 1);
    // Only the enter step is skipped. The test did not send the "transition finished" call, so
    // this one line has to come from the director.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "B.ready"), 1);
    EXPECT_EQ(d().getRunningScene(), b);
}

TEST_F(DirectorTest, RunWithSceneOnABusyStackAndNullScenesAreRefused) {
    play("run A frame");
    // Lines captured up to here are thrown away, so the count below covers the three refused calls
    // alone.
    Log::takeCaptured();
    d().runWithScene(stage("B"));
    d().replaceScene(nullptr);
    d().pushScene(nullptr);
    // Had one of the refused calls queued a scene after all, this frame would bring it on stage
    // and the two checks below would catch it.
    frame();
    EXPECT_EQ(d().getRunningScene(), stages_["A"]);
    EXPECT_EQ(d().stackDepth(), 1u);
    int asserts = 0;
    // rfind with position 0 can match only at the start of the text, so this counts lines that
    // begin with the assert prefix. One is expected for each refusal: the busy stack, the null
    // replace and the null push.
    for (const LogEntry& e : Log::takeCaptured())
        if (e.text.rfind("Assert failed:", 0) == 0) ++asserts;
    EXPECT_EQ(asserts, 3);
}

TEST_F(DirectorTest, ChangeHookSeesRunningAndNextAtReplaceAndPushOnly) {
    struct Seen {
        Scene* running;
        Scene* next;
        Scene* recordedNext;
    };
    std::vector<Seen> seen;
    // The next scene is read inside the hook because its value at that moment is what matters;
    // after the frame it has been taken over and is null again.
    d().setSceneChangeHook([&](Scene* running, Scene* next) {
        seen.push_back({running, next, Director::shared().getNextScene()});
    });
    Stage* a = stage("A");
    // The first run goes through the hook as well, with null as the running scene. Together with
    // the push and the replace this makes the three entries checked below.
    d().runWithScene(a);
    frame();
    Stage* b = stage("B");
    d().pushScene(b);
    frame();
    Stage* c = stage("C");
    // The replacement happens on top of the pushed scene, so the hook must report B as running
    // here and not A at the bottom of the stack.
    d().replaceScene(c);
    frame();
    d().popScene();
    frame();
    ASSERT_EQ(seen.size(), 3u) << "pop does not run the hook";
    EXPECT_EQ(seen[0].running, nullptr);
    EXPECT_EQ(seen[0].next, a);
    EXPECT_EQ(seen[1].running, a);
    EXPECT_EQ(seen[1].next, b);
    EXPECT_EQ(seen[2].running, b);
    EXPECT_EQ(seen[2].next, c);
    for (const Seen& s : seen) EXPECT_EQ(s.recordedNext, s.next) << "next is recorded before the hook runs";
}

TEST_F(DirectorTest, ConstructionHookRunsForEverySceneUntilReset) {
    std::vector<Scene*> built;
    // The hook sees a scene while it is being created, and a derived Stage as well as a plain
    // Scene. What it sets, here the anchor point, is still in place when the creator gets the
    // pointer.
    d().setSceneConstructionHook([&](Scene* s) {
        built.push_back(s);
        s->setAnchorPoint(Point(0.5f, 1.0f));
    });
    Scene* a = Scene::create();
    Stage* b = stage("B");
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0], a);
    EXPECT_EQ(built[1], b);
    EXPECT_EQ(b->getAnchorPoint(), Point(0.5f, 1.0f));
    // Reset drops the hook, so the scene created next must leave the list at two entries.
    d().reset();
    Scene::create();
    EXPECT_EQ(built.size(), 2u);
}

TEST_F(DirectorTest, NextSceneTakesOverAtTheStartOfTheNextFrame) {
    play("run A frame");
    std::vector<Scene*> seenByScheduler;
    // The callback runs in the middle of a frame and records who is on stage then. Finding B in
    // its first entry shows that the change comes before the scheduler within the same frame.
    Scheduler::shared().schedulePerFrame([&](float) { seenByScheduler.push_back(Director::shared().getRunningScene()); });
    d().replaceScene(stage("B"));
    EXPECT_EQ(d().getRunningScene(), stages_["A"]) << "nothing changes before the frame";
    EXPECT_EQ(d().getNextScene(), stages_["B"]);
    frame();
    ASSERT_EQ(seenByScheduler.size(), 1u);
    EXPECT_EQ(seenByScheduler[0], stages_["B"]);
    EXPECT_EQ(d().getNextScene(), nullptr);
}

TEST_F(DirectorTest, PauseStopsSchedulerAndActionsButKeepsDrawing) {
    NullRenderer r;
    setRenderer(&r);
    d().setDrawingEnabled(true);
    play("run A frame");
    Node* mover = Node::create();
    stages_["A"]->addChild(mover);
    // Sixty points in one second are one point per frame at kStep, which makes the distances below
    // easy to check.
    mover->runAction(MoveBy::create(1.0f, Point(60, 0)));
    int ticks = 0;
    Scheduler::shared().schedulePerFrame([&](float) { ++ticks; });
    frame(30);
    EXPECT_EQ(ticks, 30);
    const float moved = mover->getPositionX();
    // The bound is loose on purpose: thirty frames are worth about 30 points, and all that is
    // needed is a move well under way and far from its end.
    EXPECT_GT(moved, 25);
    const int drawn = r.stats().frames;
    d().pause();
    EXPECT_TRUE(d().isPaused());
    frame(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(mover->getPositionX(), moved) << "actions stand still while paused";
    EXPECT_EQ(r.stats().frames, drawn + 30);
    d().resume();
    frame(30);
    EXPECT_EQ(ticks, 60);
    // Thirty frames after the resume are half a second, so 60 * 0.5 = 30 points. Time spent paused
    // is not caught up; otherwise the move would have run on to its end at 60.
    EXPECT_NEAR(mover->getPositionX() - moved, 30, 0.01) << "half a second more of the move";
}

TEST_F(DirectorTest, StoppedAnimationRunsOnlyHandedOverCalls) {
    NullRenderer r;
    setRenderer(&r);
    d().setDrawingEnabled(true);
    play("run A frame");
    int ticks = 0, calls = 0;
    Scheduler::shared().schedulePerFrame([&](float) { ++ticks; });
    const uint64_t frames = d().frameCount();
    const int drawn = r.stats().frames;
    d().stopAnimation();
    EXPECT_FALSE(d().isAnimating());
    // Both a scene change and a call are left waiting while the animation is stopped. Five frames
    // must then run the call once, because the queue is emptied by the first, and leave the scene
    // alone.
    d().replaceScene(stage("B"));
    d().runOnEngineThread([&] { ++calls; });
    frame(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(d().frameCount(), frames);
    EXPECT_EQ(r.stats().frames, drawn);
    EXPECT_EQ(d().getRunningScene(), stages_["A"]) << "no scene change while stopped";
    d().startAnimation();
    // One frame after the restart gives one tick and one count, so the five idle frames are not
    // made up for. The scene change that waited is carried out now.
    frame();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(d().getRunningScene(), stages_["B"]);
    EXPECT_EQ(d().frameCount(), frames + 1);
}

TEST_F(DirectorTest, DrawsOnlyWhenEnabledAndARendererIsSet) {
    play("run A frame");
    frame();  // no renderer: nothing to draw with, nothing breaks
    NullRenderer r;
    setRenderer(&r);
    // Here a renderer is set but drawing is off, and in the frame before it was the other
    // condition that failed. Only with both met does the counter move.
    frame();
    EXPECT_EQ(r.stats().frames, 0) << "drawing is off by default";
    d().setDrawingEnabled(true);
    frame(3);
    EXPECT_EQ(r.stats().frames, 3);
}

TEST_F(DirectorTest, FrameEndDrainsThePool) {
    play("run A frame");
    bool dead = false;
    struct Mortal : Node {
        // The destructor writes through this pointer without a check, so it must be set before the
        // object can die, and the flag it points to must live longer than the object.
        bool* dead;
        ~Mortal() override { *dead = true; }
    };
    auto* m = createAutoreleased<Mortal>();
    m->dead = &dead;
    auto* kept = createAutoreleased<Mortal>();
    bool keptDead = false;
    kept->dead = &keptDead;
    // The parent takes a reference of its own, so the drain removes this node from the pool
    // without destroying it. The other node has the pool alone and dies at the end of the frame.
    stages_["A"]->addChild(kept);
    EXPECT_FALSE(dead);
    frame();
    EXPECT_TRUE(dead);
    EXPECT_FALSE(keptDead);
    EXPECT_EQ(AutoreleasePool::shared().size(), 0u);
    const uint64_t before = d().frameCount();
    frame(2);
    EXPECT_EQ(d().frameCount(), before + 2);
    // The reset has to happen inside the test body: the kept node's destructor writes to keptDead,
    // a local that would be gone by the time TearDown() ran.
    d().reset();
    EXPECT_TRUE(keptDead) << "the scene took its child with it";
}

TEST_F(DirectorTest, CallsFromOtherThreadsRunOnTheEngineThreadInOrder) {
    d().setEngineThreadToCurrent();
    EXPECT_TRUE(d().isEngineThread());
    constexpr int kThreads = 4, kCalls = 250;
    static const char* const kinds[kThreads] = {"thread 0", "thread 1", "thread 2", "thread 3"};
    // The vector needs no lock. The workers only queue calls that will fill it, and it is filled
    // by those calls during the frame, after the workers have been joined.
    std::vector<std::pair<int, int>> ran;  // touched on the engine thread only
    std::atomic<int> offEngine{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // worker runs.
        threads.emplace_back([&, t] {
            if (!Director::shared().isEngineThread()) ++offEngine;
            // Each worker queues its 250 calls under one kind with Pending::Each, and the total
            // below holds only if none of them is merged or dropped.
            for (int i = 0; i < kCalls; ++i)
                Director::shared().runOnEngineThread(kinds[t], Director::Pending::Each, [&, t, i] {
                    EXPECT_TRUE(Director::shared().isEngineThread());
                    ran.emplace_back(t, i);
                });
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(offEngine.load(), kThreads);
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
    frame();
    // Four threads with 250 calls each make 1000, all run by a single frame.
    ASSERT_EQ(ran.size(), size_t(kThreads * kCalls));
    std::vector<int> next(kThreads, 0);
    // Order is promised per thread and not between threads, so each thread has its own expected
    // number. The sequence (0,0) (2,0) (0,1) passes, while (0,1) ahead of (0,0) fails.
    for (auto [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t << " calls out of order";
}

TEST_F(DirectorTest, CallsQueuedByQueuedCallsWaitForTheNextFrame) {
    int outer = 0, inner = 0;
    // A frame runs the calls that were waiting when it began on the queue. If it also took those
    // added meanwhile, a call that queues itself again would keep the frame from ending.
    d().runOnEngineThread([&] {
        ++outer;
        Director::shared().runOnEngineThread([&] { ++inner; });
    });
    frame();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    frame();
    EXPECT_EQ(inner, 1);
}

TEST_F(DirectorTest, ResetForgetsStackQueueHooksAndFlags) {
    int hooked = 0, called = 0;
    d().setSceneChangeHook([&](Scene*, Scene*) { ++hooked; });
    play("run A frame push B frame");
    // Each flag is moved away from its default and a call is left in the queue, so a reset that
    // forgot one of them would show in the checks below.
    d().pause();
    d().stopAnimation();
    d().setDrawingEnabled(true);
    d().runOnEngineThread([&] { ++called; });
    d().reset();
    EXPECT_EQ(d().stackDepth(), 0u);
    EXPECT_EQ(d().getRunningScene(), nullptr);
    EXPECT_FALSE(d().isPaused());
    EXPECT_TRUE(d().isAnimating());
    EXPECT_FALSE(d().isDrawingEnabled());
    EXPECT_EQ(d().frameCount(), 0u);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "B.exit"), 1) << "the running scene leaves at the reset";
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "A.exit"), 1) << "pushed over once, not again";
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "A.dead"), 1);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "B.dead"), 1);
    const int hooksBefore = hooked;
    // A fresh run would trigger the change hook, and the frame after it would run the queued call,
    // if either had survived the reset.
    d().runWithScene(Scene::create());
    frame();
    EXPECT_EQ(hooked, hooksBefore);
    EXPECT_EQ(called, 0);
}

TEST_F(DirectorTest, WindowIsTheDesignResolutionWhateverTheSurface) {
    GLView& view = GLView::shared();
    d().setOpenGLView(&view);
    view.setFrameSize(1280, 800);
    // ExactFit scales each axis on its own: 1280 / 480 is about 2.67 across and 800 / 320 is 2.5
    // down. The window size stays at the design resolution whatever these come to.
    view.setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
    EXPECT_EQ(d().getWinSize(), Size(480, 320));
    EXPECT_FLOAT_EQ(view.scaleX(), 1280.0f / 480);
    EXPECT_FLOAT_EQ(view.scaleY(), 800.0f / 320);
    // Surface points count y from the top and GL points from the bottom. So x = 640 / (1280 / 480)
    // = 240, and y = 320 - 0 / 2.5 = 320, the top edge.
    const Point gl = d().convertToGL(Point(640, 0));
    EXPECT_FLOAT_EQ(gl.x, 240);
    EXPECT_FLOAT_EQ(gl.y, 320);
    // The way back scales up and flips again: x = 480 * (1280 / 480) = 1280 and y = (320 - 0) *
    // 2.5 = 800, the bottom right corner of the surface.
    const Point ui = d().convertToUI(Point(480, 0));
    EXPECT_FLOAT_EQ(ui.x, 1280);
    EXPECT_FLOAT_EQ(ui.y, 800);
    d().setProjection(Director::Projection::TwoD);
    EXPECT_EQ(d().getProjection(), Director::Projection::TwoD);
}

}  // namespace
