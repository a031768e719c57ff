// Actions and the action manager: end states and mid-points of every kind,
// the time model, composition (sequence, spawn, repeat, repeat forever) and
// removal while the manager is stepping.
#include <functional>
#include <string>
#include <vector>

#include "scene_fixture.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/String.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using namespace engine;
using scenetest::Probe;
using scenetest::SceneTest;

// Records every call-back it receives, in order.
class Recorder : public Ref {
public:
    // The tests compare this whole list when order matters and use count() when only the number of
    // calls does.
    std::vector<std::string> calls;
    // This pointer and the two below are plain copies that hold no reference, so a test that reads
    // through them must keep the object alive itself.
    Node* lastNode = nullptr;
    void* lastData = nullptr;
    Ref* lastObject = nullptr;
    void a() { calls.push_back("a"); }
    void b() { calls.push_back("b"); }
    void n(Node* node) {
        calls.push_back("n");
        lastNode = node;
    }
    void nd(Node* node, void* data) {
        calls.push_back("nd");
        lastNode = node;
        lastData = data;
    }
    void o(Ref* object) {
        calls.push_back("o");
        lastObject = object;
    }
    int count(const std::string& name) const { return int(std::count(calls.begin(), calls.end(), name)); }
};

// An interval action that reports its destruction.
class ProbeAction : public ActionInterval {
public:
    // The new reference goes to the autorelease pool, so once the pool is drained the action lives
    // only as long as the manager holds it. The destructor writes through destroyed, so that flag
    // must outlive the action.
    static ProbeAction* make(float duration, bool* destroyed) {
        auto* a = new ProbeAction();
        a->initWithDuration(duration);
        a->destroyed_ = destroyed;
        a->autorelease();
        return a;
    }
    ~ProbeAction() override {
        if (destroyed_) *destroyed_ = true;
    }
    bool* destroyed_ = nullptr;
};

// Drives the action manager directly instead of drawing director frames, so each test picks its
// exact time steps. A node and a recorder are held for the whole test, since many tests drain the
// pool or run call-backs that drop references.
class ActionsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        node = keep(Node::create());
        rec = keep(createAutoreleased<Recorder>());
    }
    void TearDown() override {
        // Actions go first, while their targets and call-back receivers are still held by kept_.
        // The base class resets the engine last, after the test has given up its own references.
        ActionManager::shared().removeAll();
        for (Ref* r : kept_) r->release();
        SceneTest::TearDown();
    }
    // Holds an object for the whole test, across pool drains.
    template <class T>
    T* keep(T* object) {
        // Each call adds one reference and one entry, and TearDown releases once per entry, so
        // keeping the same object twice still balances.
        object->retain();
        kept_.push_back(object);
        return object;
    }
    // Adds straight to the manager rather than through Node::runAction, so actions step on nodes
    // that never had onEnter() called. Without a target the fixture's node is used.
    void run(Action* a, Node* target = nullptr) { ActionManager::shared().addAction(a, target ? target : node, false); }
    // The first update after run() only starts an action at t = 0, so n frames bring a fresh
    // action to (n - 1) * dt. For example, frames(3, 0.25f) leaves it at 0.5 s.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) ActionManager::shared().update(dt);
    }
    unsigned running(Node* target = nullptr) const {
        return ActionManager::shared().numberOfRunningActionsInTarget(target ? target : node);
    }

    Node* node = nullptr;
    Recorder* rec = nullptr;
    // One release is owed for each entry, paid in TearDown.
    std::vector<Ref*> kept_;
};

// ------------------------------------------------------------------ every kind

struct State {
    // The properties that the table of kinds can change. Comparing all of them also catches an
    // action that touches a property it should leave alone.
    Point pos;
    float sx = 1, sy = 1, rot = 0;
    int opacity = 255;
    bool visible = true;
};

// The initialiser is positional, so it must follow the field order of State: position, the two
// scales, rotation, opacity, visibility.
State snapshot(Node* n) {
    return {n->getPosition(), n->getScaleX(), n->getScaleY(), n->getRotation(), n->getOpacity(), n->isVisible()};
}

::testing::AssertionResult sameState(const State& got, const State& want, bool exact) {
    // Mid-points may be off by 0.001 but ends must match to the last bit. Opacity and visibility
    // are compared exactly in both modes, so a fade must round to the very integer given in the
    // table.
    float eps = exact ? 0.0f : 1e-3f;
    auto off = [&](float g, float w) { return std::fabs(g - w) > eps; };
    if (off(got.pos.x, want.pos.x) || off(got.pos.y, want.pos.y) || off(got.sx, want.sx) || off(got.sy, want.sy) ||
        off(got.rot, want.rot) || got.opacity != want.opacity || got.visible != want.visible)
        return ::testing::AssertionFailure()
               << "expected pos (" << want.pos.x << ", " << want.pos.y << ") scale (" << want.sx << ", " << want.sy
               << ") rot " << want.rot << " opacity " << want.opacity << " visible " << want.visible << "; got pos ("
               << got.pos.x << ", " << got.pos.y << ") scale (" << got.sx << ", " << got.sy << ") rot " << got.rot
               << " opacity " << got.opacity << " visible " << got.visible;
    return ::testing::AssertionSuccess();
}

// One row of the table. The action is stored as a factory, so it is created when its row runs and
// not while the table is being built.
struct KindCase {
    const char* name;
    State start;
    std::function<Action*()> make;
    // For an instant action this is the state after its first step, which is already the end
    // state.
    State mid;  // at half the duration
    State end;
};

TEST_F(ActionsTest, EveryKindReachesItsMidPointAndEndsExactly) {
    // Deliberately not the default state: with a start scale of 2, ScaleTo 4 ends at 4 while
    // ScaleBy 3 ends at 6, so mixing up absolute and relative kinds shows.
    const State s0{{10, 10}, 2, 2, 30, 255, true};
    // Copies s0 and lets f change the copy, so a row names just the properties that differ and the
    // rest are still checked against s0.
    auto with = [&](auto f) {
        State s = s0;
        f(s);
        return s;
    };
    // Mid-points are worked out by hand from the start state. JumpBy goes from (10, 10) by (100,
    // 0) with height 50, so half-way it is at x = 60 and at the top, y = 10 + 50 = 60. FadeIn is
    // at 127.5 half-way and must round up to 128.
    const std::vector<KindCase> cases = {
        {"MoveTo", s0, [] { return MoveTo::create(1, Point(110, -30)); },
         with([](State& s) { s.pos = {60, -10}; }), with([](State& s) { s.pos = {110, -30}; })},
        {"MoveBy", s0, [] { return MoveBy::create(1, Point(30, -20)); },
         with([](State& s) { s.pos = {25, 0}; }), with([](State& s) { s.pos = {40, -10}; })},
        {"ScaleTo uniform", s0, [] { return ScaleTo::create(1, 4); },
         with([](State& s) { s.sx = s.sy = 3; }), with([](State& s) { s.sx = s.sy = 4; })},
        {"ScaleTo per axis", s0, [] { return ScaleTo::create(1, 3, 0); },
         with([](State& s) { s.sx = 2.5f; s.sy = 1; }), with([](State& s) { s.sx = 3; s.sy = 0; })},
        {"ScaleBy uniform", s0, [] { return ScaleBy::create(1, 3); },
         with([](State& s) { s.sx = s.sy = 4; }), with([](State& s) { s.sx = s.sy = 6; })},
        {"ScaleBy per axis", s0, [] { return ScaleBy::create(1, 2, 0.5f); },
         with([](State& s) { s.sx = 3; s.sy = 1.5f; }), with([](State& s) { s.sx = 4; s.sy = 1; })},
        {"RotateTo", s0, [] { return RotateTo::create(1, 90); },
         with([](State& s) { s.rot = 60; }), with([](State& s) { s.rot = 90; })},
        // From 350 to -90 the short way is 80 degrees back, not 280 forward.
        {"RotateTo the short way", with([](State& s) { s.rot = 350; }), [] { return RotateTo::create(1, -90); },
         with([](State& s) { s.rot = 310; }), with([](State& s) { s.rot = 270; })},
        // From 10 to 300 the short way is 70 degrees back, ending at -60 (= 300).
        {"RotateTo the short way back", with([](State& s) { s.rot = 10; }), [] { return RotateTo::create(1, 300); },
         with([](State& s) { s.rot = -25; }), with([](State& s) { s.rot = -60; })},
        {"RotateBy", s0, [] { return RotateBy::create(1, 360); },
         with([](State& s) { s.rot = 210; }), with([](State& s) { s.rot = 390; })},
        {"JumpBy", s0, [] { return JumpBy::create(1, Point(100, 0), 50, 1); },
         with([](State& s) { s.pos = {60, 60}; }), with([](State& s) { s.pos = {110, 10}; })},
        // Two jumps: half-way is a landing.
        {"JumpTo", s0, [] { return JumpTo::create(1, Point(50, 30), 10, 2); },
         with([](State& s) { s.pos = {30, 20}; }), with([](State& s) { s.pos = {50, 30}; })},
        {"FadeTo", s0, [] { return FadeTo::create(1, 55); },
         with([](State& s) { s.opacity = 155; }), with([](State& s) { s.opacity = 55; })},
        {"FadeIn", with([](State& s) { s.opacity = 0; }), [] { return FadeIn::create(1); },
         with([](State& s) { s.opacity = 128; }), with([](State& s) { s.opacity = 255; })},
        {"FadeOut", s0, [] { return FadeOut::create(1); },
         with([](State& s) { s.opacity = 128; }), with([](State& s) { s.opacity = 0; })},
        {"DelayTime", s0, [] { return DelayTime::create(1); }, s0, s0},
        {"Hide", s0, [] { return Hide::create(); },
         with([](State& s) { s.visible = false; }), with([](State& s) { s.visible = false; })},
        {"Show", with([](State& s) { s.visible = false; }), [] { return Show::create(); }, s0, s0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, so nothing a previous kind left behind can affect the next.
        Node* n = Node::create();
        n->setPosition(c.start.pos);
        n->setScaleX(c.start.sx);
        n->setScaleY(c.start.sy);
        n->setRotation(c.start.rot);
        n->setOpacity(uint8_t(c.start.opacity));
        n->setVisible(c.start.visible);
        Action* a = c.make();
        // Instant actions finish on their first step, so they get one frame and skip the check
        // that the action is still running at 0.75 s.
        bool instant = dynamic_cast<ActionInstant*>(a) != nullptr;
        run(a, n);
        // Steps of 0.25 s on a 1 s action: t = 0, 0.25, 0.5, 0.75, 1.
        frames(instant ? 1 : 3, 0.25f);
        EXPECT_TRUE(sameState(snapshot(n), c.mid, false)) << "mid-point";
        if (!instant) {
            // This fourth frame stands at 0.75 s, where the action must still be running; the next
            // one reaches 1 s and ends it.
            frames(1, 0.25f);
            EXPECT_EQ(running(n), 1u) << "over before its time";
            frames(1, 0.25f);
        }
        EXPECT_EQ(running(n), 0u) << "still running after its duration";
        EXPECT_TRUE(sameState(snapshot(n), c.end, true)) << "end";
        // Extra frames show that a finished action no longer writes to its node.
        frames(2, 0.25f);
        EXPECT_TRUE(sameState(snapshot(n), c.end, true)) << "changed after the end";
    }
}

TEST_F(ActionsTest, FirstStepCountsAsStartAndZeroDurationEndsAtOnce) {
    node->setPosition(0, 0);
    run(MoveBy::create(1, Point(60, 0)));
    frames(1, 0.5f);  // the first step's dt does not count
    EXPECT_EQ(node->getPositionX(), 0);
    // 0.5 s after the start frame, so x = 60 * 0.5 = 30. Had the first dt counted as well, the
    // move would already be at 60.
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);

    Node* other = Node::create();
    // With no duration the start frame is also the end frame: one short step must put the node on
    // the target and remove the action.
    run(MoveTo::create(0, Point(7, 8)), other);
    frames(1, 1.0f / 60);
    EXPECT_TRUE(scenetest::near(other->getPosition(), Point(7, 8)));
    EXPECT_EQ(running(other), 0u);
}

TEST_F(ActionsTest, FixedFrameStepEndsOnTheExpectedFrame) {
    // 0.6 s at 1/60 s: the t = 0 frame plus 36 frames.
    run(MoveBy::create(0.6f, Point(10, 0)));
    // The start frame plus 35 steps is about 0.583 s, just short of the end. The next frame
    // reaches 36/60 = 0.6 s. A sum of 1/60 steps in float need not hit 0.6 exactly, yet the end
    // may not slip by a frame.
    frames(36, 1.0f / 60);
    EXPECT_EQ(running(), 1u);
    frames(1, 1.0f / 60);
    EXPECT_EQ(running(), 0u);
    EXPECT_EQ(node->getPositionX(), 10);
}

// Uses EXPECT_EQ on floats on purpose: the last step has to give the target itself, not a value
// interpolated towards it. The two actions change different properties, so they can share the
// node.
TEST_F(ActionsTest, AbsoluteActionsLandExactlyOnTheirTarget) {
    // Chosen so that start + (end - start) rounds away from end in float.
    node->setPosition(0.3f, 3.3f);
    node->setScale(0.3f);
    run(MoveTo::create(1, Point(1.9f, 0.1f)));
    run(ScaleTo::create(1, 1.9f, 0.1f));
    // The start frame plus 69 steps is 1.15 s, enough to finish both one-second actions.
    frames(70, 1.0f / 60);
    EXPECT_EQ(node->getPosition(), Point(1.9f, 0.1f));
    EXPECT_EQ(node->getScaleX(), 1.9f);
    EXPECT_EQ(node->getScaleY(), 0.1f);
}

TEST_F(ActionsTest, RelativeActionsEndAtStartPlusDeltaExactly) {
    node->setPosition(0.1f, 0.7f);
    node->setRotation(0);
    run(RotateBy::create(1.5f, 360));
    run(MoveBy::create(1.5f, Point(0.2f, 1.3f)));
    frames(200, 1.0f / 60);
    EXPECT_EQ(node->getRotation(), 360.0f);
    // The expected value is the same float sum of start and delta, so both sides round alike.
    // Relative actions are held to that sum, where absolute ones are held to the given target.
    EXPECT_EQ(node->getPositionX(), 0.1f + 0.2f);
    EXPECT_EQ(node->getPositionY(), 0.7f + 1.3f);
}

// ------------------------------------------------------------------ call-backs

TEST_F(ActionsTest, CallBackFormsPassTheirArguments) {
    int data = 0;
    String* object = keep(String::create("payload"));
    run(Sequence::create({CallFunc::create(rec, callSelector(&Recorder::a)),
                          CallFuncN::create(rec, callNSelector(&Recorder::n)),
                          CallFuncND::create(rec, callNDSelector(&Recorder::nd), &data),
                          CallFuncO::create(rec, callOSelector(&Recorder::o), object)}));
    AutoreleasePool::shared().drain();  // the call-with-object action keeps its object
    // All four call-backs take no time, so the whole sequence runs on its start frame.
    frames(1, 1.0f / 60);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"a", "n", "nd", "o"}));
    EXPECT_EQ(rec->lastNode, node);
    EXPECT_EQ(rec->lastData, &data);
    EXPECT_EQ(rec->lastObject, object);
    EXPECT_EQ(static_cast<String*>(rec->lastObject)->text(), "payload");
}

TEST_F(ActionsTest, SequenceCallsEachCallBackOnceWhateverTheStep) {
    // The sequence lasts 0.5 + 1 + 0.25 = 1.75 s. A step of 1/60 crosses its boundaries one at a
    // time, 1.0 crosses several together and 100 skips from the start past the end; the calls and
    // their order must not change.
    for (float dt : {1.0f / 60, 0.3f, 1.0f, 100.0f}) {
        SCOPED_TRACE(dt);
        Node* n = Node::create();
        Recorder* r = createAutoreleased<Recorder>();
        run(Sequence::create({CallFunc::create(r, callSelector(&Recorder::a)), DelayTime::create(0.5f),
                              CallFuncN::create(r, callNSelector(&Recorder::n)), MoveBy::create(1, Point(10, 0)),
                              CallFunc::create(r, callSelector(&Recorder::b)), DelayTime::create(0.25f),
                              CallFuncO::create(r, callOSelector(&Recorder::o), n)}),
            n);
        // Covers about 3 s plus spare frames. For dt = 100 the division gives 0, and the 3 added
        // frames are the start, the step that finishes and one more to catch a repeated call.
        frames(int(3 / dt) + 3, dt);
        EXPECT_EQ(r->calls, (std::vector<std::string>{"a", "n", "b", "o"}));
        // A move that a large step jumps over completely must still be applied in full.
        EXPECT_EQ(n->getPositionX(), 10);
        EXPECT_EQ(running(n), 0u);
    }
}

// The parts last 1 s and 3 s, so the first owns a quarter of the total. The first call to frames()
// below is the start frame and adds no time.
TEST_F(ActionsTest, SequenceSplitsItsTimeByTheDurations) {
    node->setPosition(0, 0);
    run(Sequence::createWithTwoActions(MoveBy::create(1, Point(10, 0)), MoveBy::create(3, Point(0, 30))));
    frames(1, 0.5f);
    frames(1, 0.5f);  // 0.5 s: first half of the first move
    EXPECT_TRUE(scenetest::near(node->getPosition(), Point(5, 0)));
    frames(1, 0.5f);  // 1.0 s: the first move is over, the second starts from there
    EXPECT_TRUE(scenetest::near(node->getPosition(), Point(10, 0)));
    frames(3, 0.5f);  // 2.5 s: half of the second
    EXPECT_TRUE(scenetest::near(node->getPosition(), Point(10, 15)));
    // Steps to 3, 3.5 and 4 s, which is the full length, so the position must now be exact.
    frames(3, 0.5f);
    EXPECT_EQ(node->getPosition(), Point(10, 30));
    EXPECT_EQ(running(), 0u);
}

// An empty list gives null rather than an empty action, so callers that build lists at run time
// must allow for it. A single member still gives a working sequence, and the extra frames show its
// call-back is not repeated.
TEST_F(ActionsTest, SequenceOfOneAndEmptySequence) {
    EXPECT_EQ(Sequence::create({}), nullptr);
    EXPECT_EQ(Spawn::create({}), nullptr);
    Sequence* one = Sequence::create({CallFunc::create(rec, callSelector(&Recorder::a))});
    ASSERT_NE(one, nullptr);
    run(one);
    frames(3, 1.0f / 60);
    EXPECT_EQ(rec->calls, std::vector<std::string>{"a"});
}

TEST_F(ActionsTest, SpawnRunsTogetherAndPadsTheShorter) {
    node->setPosition(0, 0);
    node->setRotation(0);
    Spawn* s = Spawn::create({MoveBy::create(1, Point(10, 0)), RotateBy::create(2, 90),
                              Sequence::create({DelayTime::create(0.5f), CallFunc::create(rec, callSelector(&Recorder::a))})});
    ASSERT_NE(s, nullptr);
    // The parts last 1, 2 and 0.5 s, and the spawn takes the longest.
    EXPECT_FLOAT_EQ(s->getDuration(), 2);
    run(s);
    frames(1, 0.5f);
    frames(2, 0.5f);  // 1.0 s
    EXPECT_TRUE(scenetest::near(node->getPosition(), Point(10, 0)));
    // At 1 s the turn is half done, 90 / 2 = 45. The call-back fired at 0.5 s and must not fire
    // again while its part waits for the longest one.
    EXPECT_NEAR(node->getRotation(), 45, 1e-3);
    EXPECT_EQ(rec->count("a"), 1);
    // Steps to 1.5 and 2 s. The move ended at 1 s, so its node must stay exactly in place during
    // the padding.
    frames(2, 0.5f);
    EXPECT_EQ(node->getRotation(), 90);
    EXPECT_EQ(node->getPosition(), Point(10, 0));
    EXPECT_EQ(rec->count("a"), 1);
    EXPECT_EQ(running(), 0u);
}

// ------------------------------------------------------------------ repeat

TEST_F(ActionsTest, RepeatRunsItsCountFromTheThenCurrentState) {
    struct Case {
        const char* name;
        float dt;
    };
    // Three cycles of 0.5 s take 1.5 s in all. The last case has to run all three, call-backs
    // included, inside a single step.
    for (Case c : {Case{"small steps", 1.0f / 60}, Case{"one step per cycle", 0.5f}, Case{"one huge step", 50.0f}}) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        Recorder* r = createAutoreleased<Recorder>();
        run(Repeat::create(Sequence::create({MoveBy::create(0.5f, Point(10, 0)),
                                             CallFunc::create(r, callSelector(&Recorder::a))}),
                           3),
            n);
        // Covers about 2 s plus the start frame. For dt = 50 this is int(0.04) + 2 = 2 frames: the
        // start and the one huge step.
        frames(int(2 / c.dt) + 2, c.dt);
        EXPECT_EQ(r->count("a"), 3);
        // Each cycle moves on by 10 from where the last one stopped, giving 30. Restarting from
        // the original position would leave the node at 10.
        EXPECT_EQ(n->getPositionX(), 30);
        EXPECT_EQ(running(n), 0u);
    }
}

// The repeated action has no length, so all four passes belong to the start frame, and later
// frames must not add more.
TEST_F(ActionsTest, RepeatOfInstantActionFiresEveryTime) {
    run(Repeat::create(CallFunc::create(rec, callSelector(&Recorder::a)), 4));
    frames(1, 1.0f / 60);
    EXPECT_EQ(rec->count("a"), 4);
    EXPECT_EQ(running(), 0u);
    frames(3, 1.0f / 60);
    EXPECT_EQ(rec->count("a"), 4);

    // Nested: a sequence holding an instant repeat fires it once per pass.
    Node* n = Node::create();
    run(Sequence::create({DelayTime::create(0.1f), Repeat::create(CallFunc::create(rec, callSelector(&Recorder::b)), 2),
                          DelayTime::create(0.1f)}),
        n);
    // The sequence lasts 0.2 s and these frames cover about 0.48 s, so a repeat that fired again
    // in the second delay or after the end would show up in the count.
    frames(30, 1.0f / 60);
    EXPECT_EQ(rec->count("b"), 2);
}

TEST_F(ActionsTest, RepeatZeroTimesDoesNothing) {
    // Five frames of 0.1 s would be enough for the inner sequence to call back, so a count of zero
    // means it really was skipped.
    run(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create(rec, callSelector(&Recorder::a))}), 0));
    frames(5, 0.1f);
    EXPECT_EQ(rec->count("a"), 0);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, RepeatForeverRunsEveryCycleWithItsCallBacks) {
    // The pause overlay's button loop: turn, call, wait, call, scale, scale, wait.
    auto make = [&](Recorder* r) {
        // One cycle lasts 0.5 + 1.5 + 1 + 1 + 1 = 5 s, with "a" called at 0.5 s and "b" at 2 s.
        // The recorder is a parameter so that the two runs below count separately.
        return RepeatForever::create(Sequence::create(
            {RotateBy::create(0.5f, 360), CallFunc::create(r, callSelector(&Recorder::a)), DelayTime::create(1.5f),
             CallFunc::create(r, callSelector(&Recorder::b)), ScaleTo::create(1, 1.1f), ScaleTo::create(1, 1.1f),
             DelayTime::create(1)}));
    };
    node->setRotation(0);
    run(make(rec));
    frames(1, 1.0f / 60);
    frames(60 * 21, 1.0f / 60);  // 21 s: four 5 s cycles done, the fifth 1 s in
    // The fifth cycle is 1 s in, past the call at 0.5 s but not the one at 2 s, hence 5 and 4.
    EXPECT_EQ(rec->count("a"), 5);
    EXPECT_EQ(rec->count("b"), 4);
    // The fifth turn is finished as well. Rotation adds up over the cycles and is not wrapped at
    // 360.
    EXPECT_EQ(node->getRotation(), 5 * 360.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.1f);
    EXPECT_EQ(running(), 1u);

    // Steps longer than a cycle still run every cycle's call-backs.
    Node* n = Node::create();
    Recorder* r = createAutoreleased<Recorder>();
    run(make(r), n);
    frames(1, 12.0f);
    frames(2, 12.0f);  // 24 s: four cycles done, the fifth 4 s in
    // At 4 s the fifth cycle is past both calls, so this time the two counts are equal. Each 12 s
    // step has to work through several cycles.
    EXPECT_EQ(r->count("a"), 5);
    EXPECT_EQ(r->count("b"), 5);
    EXPECT_EQ(n->getRotation(), 5 * 360.0f);
}

// With a cycle length of zero, no number of cycles would ever use up the frame's time, so the
// action is limited to one pass per frame whatever the dt.
TEST_F(ActionsTest, RepeatForeverOfAZeroLengthActionRunsOncePerFrame) {
    run(RepeatForever::create(Sequence::create({CallFunc::create(rec, callSelector(&Recorder::a)),
                                                CallFunc::create(rec, callSelector(&Recorder::b))})));
    frames(5, 1.0f / 60);
    EXPECT_EQ(rec->count("a"), 5);
    EXPECT_EQ(rec->count("b"), 5);
    frames(1, 1000.0f);
    EXPECT_EQ(rec->count("a"), 6) << "a long frame is still one pass, not an endless loop";
    EXPECT_EQ(running(), 1u);
}

// ------------------------------------------------------------------ easing on actions

TEST_F(ActionsTest, EasedMoveOvershootsAndStillEndsOnTarget) {
    node->setPosition(0, 0);
    run(Ease::create(EaseKind::BackOut, MoveTo::create(1, Point(100, 0))));
    // The overshoot is seen only between the start and the end, so the largest x is tracked while
    // stepping. The start frame plus 20 steps of 0.05 s makes the full second.
    float maxX = 0;
    frames(1, 0.05f);
    for (int i = 0; i < 20; ++i) {
        frames(1, 0.05f);
        maxX = std::max(maxX, node->getPositionX());
    }
    EXPECT_GT(maxX, 100.0f) << "back-out should pass the target before settling";
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, CallBackAtTheEndOfAnOvershootingEaseFiresOnce) {
    // Back-out passes t = 1 well before the end and stays above it: the
    // sequence's last call-back must not fire again on every later frame.
    run(Ease::create(EaseKind::BackOut, Sequence::create({MoveBy::create(1, Point(10, 0)),
                                                          CallFunc::create(rec, callSelector(&Recorder::a))})));
    frames(1, 0.05f);
    // Only 0.5 s of the 1 s has passed here, but the eased time is already beyond 1, so the inner
    // sequence has reached its end and made its call.
    frames(10, 0.05f);
    EXPECT_EQ(rec->count("a"), 1) << "fired once the eased time passed 1";
    // Brings the total to 1.25 s, through the rest of the overshoot and past the end of the ease.
    frames(15, 0.05f);
    EXPECT_EQ(rec->count("a"), 1);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, BaseBounceSnapMovesLikeBounceOut) {
    Node* a = Node::create();
    Node* b = Node::create();
    // Two nodes run the same move under the two kinds and are compared on each frame without
    // tolerance, so both must follow one curve. The move takes 6 steps, and the 8 in the loop also
    // cover the end.
    run(Ease::create(EaseKind::Bounce, MoveTo::create(0.1f, Point(200, 0))), a);
    run(Ease::create(EaseKind::BounceOut, MoveTo::create(0.1f, Point(200, 0))), b);
    frames(1, 1.0f / 60);
    for (int i = 0; i < 8; ++i) {
        frames(1, 1.0f / 60);
        EXPECT_EQ(a->getPositionX(), b->getPositionX());
    }
    EXPECT_EQ(a->getPositionX(), 200);
}

// ------------------------------------------------------------------ manager

TEST_F(ActionsTest, PausedTargetKeepsItsActionsWithoutStepping) {
    node->setPosition(0, 0);
    run(MoveBy::create(1, Point(10, 0)));
    // The start frame is used up before the pause, so the first step after resuming counts as real
    // time.
    frames(1, 0.5f);
    ActionManager::shared().pauseTarget(node);
    // These frames add up to 2 s, enough to finish the move if paused time were counted.
    frames(4, 0.5f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(running(), 1u);
    ActionManager::shared().resumeTarget(node);
    // The move goes on from where it stood: one step of 0.5 s gives 5, with no catching up for the
    // pause and no second start frame.
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
}

TEST_F(ActionsTest, NodeLeavingTheStagePausesItsActions) {
    node->setPosition(0, 0);
    // Puts the node on stage by hand, without a scene. The action is then added through
    // runAction(), the way nodes normally do it, instead of the fixture's run().
    node->onEnter();
    node->runAction(MoveBy::create(1, Point(10, 0)));
    frames(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    node->onExit();
    frames(4, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    node->onEnter();
    // The 0.5 s left over from before onExit() completes the move, so entering again resumes the
    // action rather than restarting it.
    frames(1, 0.5f);
    EXPECT_EQ(node->getPositionX(), 10);
    node->onExit();
}

TEST_F(ActionsTest, FinishedActionsAreRemovedAndReleased) {
    bool destroyed = false;
    run(ProbeAction::make(0.1f, &destroyed));
    // Drops the pool's reference, leaving the manager as the sole owner of the action.
    AutoreleasePool::shared().drain();
    EXPECT_FALSE(destroyed) << "the manager holds the running action";
    frames(1, 0.1f);
    EXPECT_FALSE(destroyed);
    // Reaches the full 0.1 s. The action must be taken out and freed within this same update, not
    // on a later one.
    frames(1, 0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, TagsFindAndRemoveActions) {
    Action* move = MoveBy::create(1, Point(10, 0));
    move->setTag(7);
    Action* spin = RotateBy::create(1, 90);
    spin->setTag(8);
    run(move);
    run(spin);
    EXPECT_EQ(running(), 2u);
    // Looked up once through the manager and once through the node, which must agree; an unknown
    // tag gives null.
    EXPECT_EQ(ActionManager::shared().getActionByTag(7, node), move);
    EXPECT_EQ(node->getActionByTag(8), spin);
    EXPECT_EQ(ActionManager::shared().getActionByTag(9, node), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(running(), 1u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    node->stopAction(spin);
    EXPECT_EQ(running(), 0u);
}

TEST_F(ActionsTest, RunningActionCannotBeAddedTwice) {
    Action* move = MoveBy::create(1, Point(10, 0));
    Node* other = Node::create();
    run(move);
    // The second add names another target and must still be refused: an action can run for one
    // target at a time, and the first run goes on undisturbed.
    run(move, other);
    EXPECT_EQ(running(), 1u);
    EXPECT_EQ(running(other), 0u);
    EXPECT_GE(logged("already running", false), 1);
}

// A call-back that does damage to its own node while the manager steps it.
class Vandal : public Ref {
public:
    // Not retained, because one test needs the victim to die while this object is still alive.
    Node* victim = nullptr;
    Node* bystander = nullptr;
    int calls = 0;
    void stopAll() {
        ++calls;
        victim->stopAllActions();
    }
    // May drop the last reference to the victim, so nothing here touches the pointer after the
    // call.
    void removeWithCleanup() {
        ++calls;
        victim->removeFromParent(true);
    }
    void stopOther() {
        ++calls;
        bystander->stopAllActions();
    }
    // Adds an action to the very target whose list it has just emptied, while the manager is still
    // in the middle of stepping that target.
    void restart() {
        ++calls;
        victim->stopAllActions();
        ActionManager::shared().addAction(MoveBy::create(1, Point(1, 0)), victim, false);
    }
};

TEST_F(ActionsTest, CallBackStopsAllActionsOfItsOwnTarget) {
    Vandal* v = keep(createAutoreleased<Vandal>());
    v->victim = node;
    node->setPosition(0, 0);
    // The call-back comes first in the sequence, so everything is stopped on the start frame.
    // Neither the rest of this sequence nor the other two actions may have any effect after that.
    run(Sequence::create({CallFunc::create(v, callSelector(&Vandal::stopAll)), MoveBy::create(1, Point(10, 0))}));
    run(MoveBy::create(1, Point(0, 10)));
    run(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create(rec, callSelector(&Recorder::a))})));
    frames(30, 0.1f);
    EXPECT_EQ(v->calls, 1);
    EXPECT_EQ(running(), 0u);
    EXPECT_EQ(node->getPosition(), Point(0, 0));
    EXPECT_EQ(rec->count("a"), 0);
}

TEST_F(ActionsTest, CallBackRemovesItsNodeWhichDies) {
    bool destroyed = false;
    Node* parent = Node::create();
    // The reference is held by hand and given back on the last line of the test, instead of
    // through keep().
    parent->retain();
    Probe* child = Probe::make(&destroyed);
    parent->addChild(child);
    Vandal* v = keep(createAutoreleased<Vandal>());
    v->victim = child;
    // The repeat forever outer action must stop too, not step its dead node.
    run(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create(v, callSelector(&Vandal::removeWithCleanup)),
                                                 MoveBy::create(1, Point(10, 0))})),
        child);
    run(MoveBy::create(1, Point(0, 10)), child);
    AutoreleasePool::shared().drain();  // only the parent holds the child now
    // The call-back fires at 0.1 s, on the third frame; the others run after the node has been
    // removed.
    frames(10, 0.05f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(v->calls, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(running(child), 0u);
    // A repeat that survived its node would begin another cycle here and call the vandal again.
    frames(5, 0.05f);
    EXPECT_EQ(v->calls, 1);
    parent->release();
}

// Empties the whole manager from inside its own update, taking away the entry being stepped
// together with those before and after it.
class Wiper : public Ref {
public:
    int calls = 0;
    void wipe() {
        ++calls;
        ActionManager::shared().removeAll();
    }
};

TEST_F(ActionsTest, CallBackRemovesEveryActionOfEveryTarget) {
    Wiper* w = keep(createAutoreleased<Wiper>());
    std::vector<Node*> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(Node::create());
        nodes.back()->setPosition(0, 0);
        run(MoveBy::create(1, Point(10, 0)), nodes.back());
    }
    // In the middle of the entries: some have been stepped this frame, some not.
    run(Sequence::create({DelayTime::create(0.1f), CallFunc::create(w, callSelector(&Wiper::wipe))}), nodes[1]);
    // The start frame and a step to 0.1 s, on which the wipe happens.
    frames(2, 0.1f);
    EXPECT_EQ(w->calls, 1);
    for (Node* n : nodes) EXPECT_EQ(running(n), 0u);
    // Whether a node moved on the frame of the wipe depends on its place in the stepping order, so
    // the positions are recorded here and later only checked for not changing.
    std::vector<float> at;
    for (Node* n : nodes) at.push_back(n->getPositionX());
    frames(5, 0.1f);
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->getPositionX(), at[i]) << i;
    EXPECT_EQ(w->calls, 1);
}

TEST_F(ActionsTest, CallBackStopsAnotherTargetAndStartsNewActions) {
    Node* other = Node::create();
    other->setPosition(0, 0);
    Vandal* v = keep(createAutoreleased<Vandal>());
    v->victim = node;
    v->bystander = other;
    node->setPosition(0, 0);
    run(MoveBy::create(1, Point(5, 0)), other);
    // Both call-backs fall on the same frame. The second one also stops the sequence it belongs
    // to, so afterwards the new move is the one action left on the node.
    run(Sequence::create({DelayTime::create(0.1f), CallFunc::create(v, callSelector(&Vandal::stopOther)),
                          CallFunc::create(v, callSelector(&Vandal::restart))}));
    frames(3, 0.1f);
    EXPECT_EQ(v->calls, 2);
    EXPECT_EQ(running(other), 0u);
    // Recorded rather than assumed, since the other node may or may not have been stepped before
    // it was stopped.
    float stoppedAt = other->getPositionX();
    EXPECT_EQ(running(), 1u) << "the action started from the call-back runs";
    frames(12, 0.1f);
    EXPECT_EQ(node->getPositionX(), 1);
    EXPECT_EQ(other->getPositionX(), stoppedAt);
    EXPECT_EQ(v->calls, 2);
}

// Replaces the running scene from an action's call-back, as the game's
// screens do at the end of their closing sequences.
class SceneSwitcher : public Ref {
public:
    // Not retained, so the test has to hold the next scene until go() hands it to the director.
    Scene* next = nullptr;
    int calls = 0;
    void go() {
        ++calls;
        // Runs while the manager is stepping a node of the scene being replaced, so the old scene
        // has to survive until that step is over.
        Director::shared().replaceScene(next);
    }
};

TEST_F(ActionsTest, CallBackReplacesTheSceneAndTheOldOneIsFreed) {
    // Starts from a director with no scene left over, so the first scene is run and not treated as
    // a replacement.
    Director::shared().reset();
    bool oldChildGone = false;
    Scene* first = Scene::create();
    Probe* child = Probe::make(&oldChildGone);
    first->addChild(child);
    SceneSwitcher* sw = keep(createAutoreleased<SceneSwitcher>());
    sw->next = keep(Scene::create());
    Director::shared().runWithScene(first);
    Director::shared().drawFrame(1.0f / 60);
    child->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create(sw, callSelector(&SceneSwitcher::go)),
                                       MoveBy::create(1, Point(10, 0))}));
    // A second, endless action on the same node: it must end with the scene and not keep the old
    // child alive or go on turning it.
    child->runAction(RepeatForever::create(RotateBy::create(0.2f, 90)));
    // Stops as soon as the old child is freed and gives up after 30 frames, about 0.5 s, although
    // the switch is due at 0.1 s.
    for (int i = 0; i < 30 && !oldChildGone; ++i) Director::shared().drawFrame(1.0f / 60);
    EXPECT_EQ(sw->calls, 1);
    EXPECT_TRUE(oldChildGone) << "the replaced scene and its nodes are released";
    EXPECT_EQ(Director::shared().getRunningScene(), sw->next);
    // More frames after the old nodes are gone, to show that none of their actions is stepped
    // again.
    for (int i = 0; i < 10; ++i) Director::shared().drawFrame(1.0f / 60);
    EXPECT_EQ(sw->calls, 1);
    Director::shared().reset();
}

// ------------------------------------------------------------------ frame animation

TEST_F(ActionsTest, AnimateShowsEachFrameInTurn) {
    // Created with a reference count of one, which the loop below gives up after each frame has
    // taken its texture. The sizes differ so that each frame gets its own rectangle.
    Texture* t1 = new Texture(4, 4);
    Texture* t2 = new Texture(8, 8);
    Texture* t3 = new Texture(2, 2);
    Animation* anim = Animation::create(0.1f);
    for (Texture* t : {t1, t2, t3}) {
        anim->addFrame(SpriteFrame::create(t, Rect(0, 0, float(t->width()), float(t->height()))));
        t->release();  // the frames hold them
    }
    // Starts without a texture, so whatever is seen below was put there by the animation.
    Sprite* sprite = Sprite::createWithTexture(nullptr);
    ASSERT_NE(sprite, nullptr);
    Animate* animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.3f);
    run(animate, sprite);
    std::vector<Texture*> seen;
    // The start frame shows t1, 0.1 s shows t2 and 0.2 s shows t3. The last two frames pass the
    // end at 0.3 s, and the sprite must keep t3 rather than return to its earlier state.
    frames(1, 0.1f);
    seen.push_back(sprite->getTexture());
    frames(1, 0.1f);
    seen.push_back(sprite->getTexture());
    frames(1, 0.1f);
    seen.push_back(sprite->getTexture());
    frames(2, 0.1f);
    seen.push_back(sprite->getTexture());
    EXPECT_EQ(seen, (std::vector<Texture*>{t1, t2, t3, t3}));
    EXPECT_EQ(running(sprite), 0u);
}

TEST_F(ActionsTest, AnimationFramesFromFilesGoThroughTheTextureCache) {
    Animation* anim = Animation::create(0.2f);
    anim->addFrameWithFile("no-such-frame-1.png");
    anim->addFrameWithFile("no-such-frame-2.png");
    ASSERT_EQ(anim->frames().size(), 2u);
    EXPECT_EQ(anim->frames()[0]->texture(), TextureCache::shared().find("no-such-frame-1.png"));
    EXPECT_EQ(anim->frames()[1]->texture(), TextureCache::shared().find("no-such-frame-2.png"));
    EXPECT_NE(anim->frames()[0]->texture(), anim->frames()[1]->texture());
    // A node that is not a sprite: logged, nothing breaks.
    run(Animate::create(anim));
    // Two frames of 0.2 s make a 0.4 s animation, so five updates run it to its end even though
    // there is no sprite to show it on.
    frames(5, 0.2f);
    EXPECT_EQ(running(), 0u);
    EXPECT_GE(logged("not a sprite", false), 1);
}

}  // namespace
