// Scheduler: timers with interval, repeat and delay on exact frames, per-frame
// updates, unscheduling from callbacks, pausing, engine per-frame functions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;

// Drives the shared Scheduler through made-up frames and checks on which frame number each
// callback lands. run() advances frame_ and calls update(dt) once per frame; a Ticker holds a
// pointer to that counter and appends its value when one of its selectors is called, so expected
// results are plain lists of frames. The scheduler is one object shared by the tests, so TearDown
// empties it and puts the time scale back. Tickers come from ticker() and are released when the
// fixture is destroyed, which is after TearDown.
constexpr float kStep = 1.0f / 60;

// Records the frame number of each call of its selectors.
class Ticker : public Node {
public:
    // Must be set before the first call: the selectors dereference it unchecked.
    int* frame = nullptr;
    std::vector<int> ticks, others, updates;
    // Filled by both tick() and update(), so a test that reads it schedules just one of the two on
    // that ticker.
    std::vector<float> dts;
    std::vector<std::string>* order = nullptr;
    std::string name;
    // Stays set after the first call, so unscheduleAll() is repeated on a target that has nothing
    // left to unschedule.
    Ref* victim = nullptr;
    bool stopSelf = false;

    void tick(float dt) {
        // Logged before any unscheduling, so the call that stops the ticker is itself counted.
        ticks.push_back(*frame);
        dts.push_back(dt);
        if (stopSelf) Scheduler::shared().unschedule(this, scheduleSelector(&Ticker::tick));
        if (victim) Scheduler::shared().unscheduleAll(victim);
    }
    void other(float) { others.push_back(*frame); }
    void update(float dt) override {
        updates.push_back(*frame);
        dts.push_back(dt);
        if (order) order->push_back(name);
        if (victim) Scheduler::shared().unscheduleAll(victim);
    }
};

class SchedulerTest : public ::testing::Test {
protected:
    // A per-frame function left behind would hold references to locals of a test body that has
    // already returned, and would be called in the next test's frames.
    void TearDown() override {
        Scheduler::shared().removeAll();
        Scheduler::shared().timeScale = 1.0;
    }
    // Frames are numbered from 1; frame_ is the frame being run.
    void run(int frames, float dt = kStep) {
        for (int i = 0; i < frames; ++i) {
            // Moved on before the update because callbacks read it during update(); the other way
            // round the first frame would be logged as 0.
            ++frame_;
            Scheduler::shared().update(dt);
        }
    }
    Ticker& ticker() {
        auto* t = new Ticker();
        t->frame = &frame_;
        // Takes over the reference that new gave. The vector holds pointers, so references
        // returned earlier stay good when it grows.
        owned_.emplace_back(t);
        return *t;
    }
    int frame_ = 0;
    struct Releaser {
        void operator()(Ticker* t) const { t->release(); }
    };
    // Declared after frame_ and so destroyed before it: the tickers' pointers to the counter stay
    // valid for as long as the tickers live.
    std::vector<std::unique_ptr<Ticker, Releaser>> owned_;
};

// 36000 frames of 1/60 s are 600 s, hence 600 calls on frames 60, 120 and so on to 36000. A float
// cannot hold 1/60 exactly, so a plain running sum could cross a whole second one frame early or
// late; asking for exact multiples of 60 shows such a slip.
TEST_F(SchedulerTest, OneSecondIntervalFiresOnEverySixtiethFrameForTenMinutes) {
    Ticker& t = ticker();
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 1.0f, Scheduler::kRepeatForever, 0, false);
    run(36000);
    ASSERT_EQ(t.ticks.size(), 600u);
    for (size_t i = 0; i < t.ticks.size(); ++i)
        ASSERT_EQ(t.ticks[i], int(i + 1) * 60) << "call " << i << " drifted";
}

TEST_F(SchedulerTest, IntervalRepeatAndDelayGiveTheseFrames) {
    const auto forever = Scheduler::kRepeatForever;
    struct Case {
        const char* what;
        float interval;
        // Runs after the first one: 0 gives a single call, 2 gives three.
        unsigned repeat;
        // Seconds to the first run. When above 0 it takes the place of the first interval: delay 1
        // s with interval 0.25 s fires on frame 60, not 75, and then on 60 + 15 = 75.
        float delay;
        int frames;
        std::vector<int> expected;
    } cases[] = {
        {"every frame", 0, forever, 0, 4, {1, 2, 3, 4}},
        {"every frame, 2 extra runs", 0, 2, 0, 6, {1, 2, 3}},
        {"half second, forever", 0.5f, forever, 0, 130, {30, 60, 90, 120}},
        {"half second, 2 extra runs", 0.5f, 2, 0, 300, {30, 60, 90}},
        {"once after 2 s", 0, 0, 2.0f, 300, {120}},
        {"once after 2 s, interval ignored", 5.0f, 0, 2.0f, 600, {120}},
        {"delay 1 s then every 0.25 s, one extra", 0.25f, 1, 1.0f, 300, {60, 75}},
        {"delay 0.5 s then every frame, 2 extra", 0, 2, 0.5f, 100, {30, 31, 32}},
        {"interval 0.1", 0.1f, forever, 0, 31, {6, 12, 18, 24, 30}},
    };
    for (const Case& c : cases) {
        Ticker& t = ticker();
        // Numbering restarts for each case. Tickers of earlier cases share the counter, but they
        // were unscheduled at the end of their own case.
        frame_ = 0;
        Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), c.interval, c.repeat, c.delay, false);
        run(c.frames);
        EXPECT_EQ(t.ticks, c.expected) << c.what;
        // Each finite case runs well past its last expected frame, so by now the timer must have
        // removed itself.
        const bool finite = c.repeat != forever;
        if (finite) { EXPECT_FALSE(Scheduler::shared().isScheduled(&t, scheduleSelector(&Ticker::tick))) << c.what; }
        Scheduler::shared().unscheduleAll(&t);
    }
}

// The argument is the time since the timer's own last run, 30 frames or 0.5 s, not the 1/60 s of
// the current frame. The tolerance covers the rounding of the summed steps.
TEST_F(SchedulerTest, CallbackGetsTheTimeSinceItsLastRun) {
    Ticker& t = ticker();
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 0.5f, Scheduler::kRepeatForever, 0, false);
    run(60);
    ASSERT_EQ(t.dts.size(), 2u);
    EXPECT_NEAR(t.dts[0], 0.5, 1e-4);
    EXPECT_NEAR(t.dts[1], 0.5, 1e-4);
}

TEST_F(SchedulerTest, LongFrameCatchesUpMissedRuns) {
    Ticker& t = ticker();
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 1.0f, Scheduler::kRepeatForever, 0, false);
    // All three runs happen inside this one update, so the same frame number is logged three
    // times.
    run(1, 3.5f);
    EXPECT_EQ(t.ticks.size(), 3u);
    run(30);  // 0.5 s left over + 0.5 s
    EXPECT_EQ(t.ticks.size(), 4u);
}

// The timer is removed while the scheduler is in the middle of calling it, so the scheduler must
// cope with losing the entry it is running.
TEST_F(SchedulerTest, UnscheduleFromInsideTheCallbackStopsIt) {
    Ticker& t = ticker();
    t.stopSelf = true;
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    run(10);
    EXPECT_EQ(t.ticks, std::vector<int>{1});
    EXPECT_FALSE(Scheduler::shared().isScheduled(&t, scheduleSelector(&Ticker::tick)));
}

TEST_F(SchedulerTest, ACallbackCanUnscheduleAnotherTargetThatWouldRunLaterInTheFrame) {
    // By an update, before the victim's own update and timer.
    Ticker& killer = ticker();
    Ticker& victim = ticker();
    killer.victim = &victim;
    // Priority 0 runs ahead of the victim's 5, so the victim is gone before its turn on frame 1.
    // Its timer stays silent too, which needs updates to run before timers within a frame.
    Scheduler::shared().scheduleUpdate(&killer, 0, false);
    Scheduler::shared().scheduleUpdate(&victim, 5, false);
    Scheduler::shared().schedule(&victim, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    run(3);
    EXPECT_TRUE(victim.ticks.empty());
    EXPECT_TRUE(victim.updates.empty());
    EXPECT_EQ(killer.updates.size(), 3u);

    // By a timer, before a later timer.
    Ticker& first = ticker();
    Ticker& second = ticker();
    Scheduler::shared().schedule(&first, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    Scheduler::shared().schedule(&second, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    // One frame without a victim shows that the second timer does run; on frame 2 the first,
    // scheduled earlier, removes it before its turn.
    run(1);
    first.victim = &second;
    run(2);
    EXPECT_EQ(second.ticks.size(), 1u);
    EXPECT_EQ(first.ticks.size(), 3u);
}

// Target and selector together identify a timer, so the second schedule() has to change the
// existing one; a second timer would add frames of its own to the list.
TEST_F(SchedulerTest, SchedulingAgainUpdatesTheIntervalAndKeepsOneTimer) {
    Ticker& t = ticker();
    const auto sel = scheduleSelector(&Ticker::tick);
    Scheduler::shared().schedule(&t, sel, 1.0f, Scheduler::kRepeatForever, 0, false);
    run(10);
    Scheduler::shared().schedule(&t, sel, 0.25f, Scheduler::kRepeatForever, 0, false);
    run(35);
    // The 10 frames already waited count toward the new 15-frame interval.
    EXPECT_EQ(t.ticks, (std::vector<int>{15, 30, 45}));
    Scheduler::shared().unschedule(&t, sel);
    EXPECT_FALSE(Scheduler::shared().isScheduled(&t, sel));
    run(60);
    EXPECT_EQ(t.ticks.size(), 3u);
}

TEST_F(SchedulerTest, ScheduleOnceAgainFromItsOwnCallbackRunsAgain) {
    struct Again : Node {
        int runs = 0;
        void once(float) {
            // Calls 1 and 2 schedule the next one and call 3 does not. The new entry is made while
            // the old single run is still finishing, and must not be dropped along with it.
            if (++runs < 3) Scheduler::shared().schedule(this, scheduleSelector(&Again::once), 0, 0, 0.5f, false);
        }
    };
    auto* a = new Again();
    Scheduler::shared().schedule(a, scheduleSelector(&Again::once), 0, 0, 0.5f, false);
    run(200);
    EXPECT_EQ(a->runs, 3);
    EXPECT_FALSE(Scheduler::shared().isScheduled(a, scheduleSelector(&Again::once)));
    // Released by hand, because owned_ holds only Tickers.
    a->release();
}

TEST_F(SchedulerTest, PausedTargetsNeitherRunNorCountTime) {
    Ticker& t = ticker();
    Ticker& other = ticker();
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 1.0f, Scheduler::kRepeatForever, 0, false);
    Scheduler::shared().scheduleUpdate(&t, 0, false);
    Scheduler::shared().schedule(&other, scheduleSelector(&Ticker::tick), 1.0f, Scheduler::kRepeatForever, 0, false);
    run(30);
    Scheduler::shared().pauseTarget(&t);
    EXPECT_TRUE(Scheduler::shared().isTargetPaused(&t));
    EXPECT_FALSE(Scheduler::shared().isTargetPaused(&other));
    // Scheduled while paused: it waits with the rest of the target.
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::other), 0, Scheduler::kRepeatForever, 0, false);
    // Frames 31 to 130. The resumed target then gets frames 131 to 160, and its timer goes on from
    // the 30 frames it had already waited.
    run(100);
    EXPECT_TRUE(t.ticks.empty());
    EXPECT_TRUE(t.others.empty());
    EXPECT_EQ(t.updates.size(), 30u);
    EXPECT_EQ(other.ticks, (std::vector<int>{60, 120}));
    Scheduler::shared().resumeTarget(&t);
    run(30);
    EXPECT_EQ(t.ticks, std::vector<int>{160}) << "30 frames before the pause + 30 after";
    EXPECT_EQ(t.others.size(), 30u);
}

TEST_F(SchedulerTest, ScheduledPausedWaitsForResume) {
    Ticker& t = ticker();
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, true);
    Scheduler::shared().scheduleUpdate(&t, 0, true);
    // These frames are not made up for later: after the resume there is one call a frame, starting
    // with frame 6.
    run(5);
    EXPECT_TRUE(t.ticks.empty());
    EXPECT_TRUE(t.updates.empty());
    Scheduler::shared().resumeTarget(&t);
    run(2);
    EXPECT_EQ(t.ticks, (std::vector<int>{6, 7}));
    EXPECT_EQ(t.updates, (std::vector<int>{6, 7}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    std::vector<std::string> order;
    // Scheduled out of priority order, so running them as they were added would give a different
    // list. Lower numbers go first.
    const std::pair<const char*, int> entries[] = {{"zero-a", 0}, {"late", 10}, {"early", -5}, {"zero-b", 0}};
    for (auto [name, priority] : entries) {
        Ticker& t = ticker();
        t.name = name;
        t.order = &order;
        Scheduler::shared().scheduleUpdate(&t, priority, false);
    }
    run(1);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "zero-a", "zero-b", "late"}));
    order.clear();
    run(1);
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(SchedulerTest, UpdateGetsDtTimesTimeScale) {
    Ticker& t = ticker();
    Scheduler::shared().scheduleUpdate(&t, 0, false);
    Scheduler::shared().timeScale = 0.5;
    run(1, 0.1f);
    ASSERT_EQ(t.dts.size(), 1u);
    EXPECT_FLOAT_EQ(t.dts[0], 0.05f);
    Scheduler::shared().unscheduleUpdate(&t);
    run(1);
    EXPECT_EQ(t.updates.size(), 1u);
}

TEST_F(SchedulerTest, EntriesAddedDuringAFrameStartNextFrame) {
    struct Spawner : Node {
        Ticker* child = nullptr;
        bool done = false;
        void update(float) override {
            if (done) return;
            done = true;
            // Priority -100 lies ahead of the running update and the timer comes after it, so the
            // new entries fall on both sides of the current position; neither may run in this
            // frame.
            Scheduler::shared().scheduleUpdate(child, -100, false);
            Scheduler::shared().schedule(child, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
        }
    };
    Ticker& t = ticker();
    auto* s = new Spawner();
    s->child = &t;
    Scheduler::shared().scheduleUpdate(s, 0, false);
    run(1);
    EXPECT_TRUE(t.updates.empty());
    EXPECT_TRUE(t.ticks.empty());
    run(1);
    EXPECT_EQ(t.updates, std::vector<int>{2});
    EXPECT_EQ(t.ticks, std::vector<int>{2});
    Scheduler::shared().unscheduleAll(s);
    s->release();
}

TEST_F(SchedulerTest, PerFrameFunctionsRunEachFrameAndMayRemoveThemselves) {
    int calls = 0, other = 0;
    // Declared ahead of the lambda and captured by reference, since the id is known only once
    // schedulePerFrame() has returned.
    int id = 0;
    id = Scheduler::shared().schedulePerFrame([&](float dt) {
        EXPECT_FLOAT_EQ(dt, kStep);
        // Removes the entry being run; the function after it must still get its call in this
        // frame, or other would end at 9.
        if (++calls == 3) Scheduler::shared().unschedulePerFrame(id);
    });
    const int otherId = Scheduler::shared().schedulePerFrame([&](float) { ++other; });
    EXPECT_GT(id, 0);
    EXPECT_NE(id, otherId);
    run(10);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(other, 10);
    Scheduler::shared().unschedulePerFrame(otherId);
    run(1);
    EXPECT_EQ(other, 10);
}

TEST_F(SchedulerTest, CleanupOrDestructionOfANodeUnschedulesIt) {
    Ticker& t = ticker();
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    Scheduler::shared().scheduleUpdate(&t, 0, false);
    t.cleanup();
    EXPECT_FALSE(Scheduler::shared().isScheduled(&t, scheduleSelector(&Ticker::tick)));
    run(2);
    EXPECT_TRUE(t.ticks.empty());

    // A node destroyed while scheduled leaves nothing behind to call.
    auto* gone = new Ticker();
    gone->frame = &frame_;
    Scheduler::shared().schedule(gone, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    Scheduler::shared().scheduleUpdate(gone, 0, false);
    // Drops the only reference the test holds. If the scheduler kept one of its own, the node
    // would live on and stay scheduled.
    gone->release();
    // From here the pointer is only an address to look up; the scheduler may compare it but must
    // not dereference it.
    EXPECT_FALSE(Scheduler::shared().isScheduled(gone, scheduleSelector(&Ticker::tick)));
    run(2);  // a dangling call would crash here (and be reported under the sanitizers)
    EXPECT_FALSE(Scheduler::shared().isTargetPaused(gone));
}

TEST_F(SchedulerTest, RemoveAllStopsEverything) {
    Ticker& t = ticker();
    int perFrame = 0;
    Scheduler::shared().schedule(&t, scheduleSelector(&Ticker::tick), 0, Scheduler::kRepeatForever, 0, false);
    Scheduler::shared().scheduleUpdate(&t, 0, false);
    Scheduler::shared().schedulePerFrame([&](float) { ++perFrame; });
    Scheduler::shared().removeAll();
    run(3);
    EXPECT_TRUE(t.ticks.empty());
    EXPECT_TRUE(t.updates.empty());
    EXPECT_EQ(perFrame, 0);
}

}  // namespace
