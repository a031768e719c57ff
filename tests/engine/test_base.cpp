// Base: ownership, geometry, logging and assertions, String/Array objects,
// the notification centre, the random source, message boxes, the application.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/String.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;

// A Ref that tells when it dies.
class Mortal : public Ref {
public:
    explicit Mortal(bool* dead) : dead_(dead) {}
    // Writes through the pointer, so the flag has to outlive the object.
    ~Mortal() override { *dead_ = true; }
    // The one reference belongs to the pool: the next drain deletes the object unless the caller
    // has retained it.
    static Mortal* make(bool* dead) {
        auto* m = new Mortal(dead);
        m->autorelease();
        return m;
    }

private:
    bool* dead_;
};

// A node that reports its death. The flag is a field set after creation, not a constructor
// argument, because createAutoreleased is called here without arguments.
class Watched : public Node {
public:
    bool* dead = nullptr;
    ~Watched() override {
        if (dead) *dead = true;
    }
};

// Runs fn with capture on and hands back the lines. Taking them also empties the capture, so a
// later call does not see them again.
std::vector<LogEntry> logAround(const std::function<void()>& fn) {
    Log::startCapture();
    fn();
    return Log::takeCaptured();
}

// ---------------------------------------------------------------- ownership

TEST(RefTest, RetainAndReleaseCountAndDeleteAtZero) {
    // The count goes 1, 2, 1, 0, and the flag may turn true only at the last step.
    bool dead = false;
    auto* m = new Mortal(&dead);
    EXPECT_EQ(m->retainCount(), 1u);
    m->retain();
    EXPECT_EQ(m->retainCount(), 2u);
    m->release();
    EXPECT_FALSE(dead);
    m->release();
    EXPECT_TRUE(dead);
}

// The pool holds references, not objects. Here kept goes from 2 to 1 in the drain and lives, while
// twice has a count of 2 with both references pooled, so the same drain takes it to 0.
TEST(RefTest, PoolReleasesEachPooledReferenceOnce) {
    bool a = false, b = false;
    Mortal* kept = Mortal::make(&a);
    kept->retain();
    Mortal* twice = Mortal::make(&b);
    twice->retain();
    twice->autorelease();  // two pooled references
    EXPECT_TRUE(AutoreleasePool::shared().contains(kept));
    AutoreleasePool::shared().drain();
    EXPECT_FALSE(a) << "a retained object survives the drain";
    EXPECT_TRUE(b) << "both pooled references of an object are given back";
    EXPECT_FALSE(AutoreleasePool::shared().contains(kept));
    EXPECT_EQ(kept->retainCount(), 1u);
    // Gives back the reference taken by retain above; without it the object would leak.
    kept->release();
    EXPECT_TRUE(a);
}

// Deleting the spawner makes a new pooled object while the pool is being drained. That object must
// neither be lost nor be released in the same drain: it is the single entry left afterwards, and
// the second drain deletes it.
TEST(RefTest, ObjectAutoreleasedByADestructorWaitsForTheNextDrain) {
    bool inner = false;
    struct Spawner : Ref {
        bool* innerDead;
        ~Spawner() override { Mortal::make(innerDead); }
    };
    auto* s = new Spawner();
    s->innerDead = &inner;
    s->autorelease();
    AutoreleasePool::shared().drain();
    EXPECT_FALSE(inner);
    EXPECT_EQ(AutoreleasePool::shared().size(), 1u);
    AutoreleasePool::shared().drain();
    EXPECT_TRUE(inner);
}

// Drawing a frame drains the pool at its end. The stray node has only its pooled reference and
// dies in the first frame. The parent has the test's retain as well, and the child has the
// parent's, so both drop from 2 to 1 and stay through the second frame. Releasing the parent then
// takes the child with it.
TEST(RefTest, FrameEndKillsUnretainedFactoryResultsButChildrenLiveWithParent) {
    // Starts from a fresh director, so nothing left by another test takes part in the frames.
    Director::shared().reset();
    bool strayDead = false, parentDead = false, childDead = false;
    auto* stray = createAutoreleased<Watched>();
    stray->dead = &strayDead;
    auto* parent = createAutoreleased<Watched>();
    parent->dead = &parentDead;
    parent->retain();
    auto* child = createAutoreleased<Watched>();
    child->dead = &childDead;
    parent->addChild(child);

    Director::shared().drawFrame(1.0f / 60);
    EXPECT_TRUE(strayDead) << "nobody held the factory result";
    EXPECT_FALSE(childDead) << "the parent holds its child";
    Director::shared().drawFrame(1.0f / 60);
    EXPECT_FALSE(childDead);
    parent->release();
    EXPECT_TRUE(parentDead);
    EXPECT_TRUE(childDead);
}

// A failed init gives null and leaves the pool at its old size, so no dead pointer waits there for
// the next drain. A successful one gives an object that the pool owns.
TEST(RefTest, CreateAutoreleasedRunsInitAndDropsFailures) {
    struct Failing : Ref {
        bool init() { return false; }
    };
    struct Fine : Ref {
        bool inited = false;
        bool init() {
            inited = true;
            return true;
        }
    };
    const size_t before = AutoreleasePool::shared().size();
    EXPECT_EQ(createAutoreleased<Failing>(), nullptr);
    EXPECT_EQ(AutoreleasePool::shared().size(), before);
    Fine* f = createAutoreleased<Fine>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->inited);
    EXPECT_TRUE(AutoreleasePool::shared().contains(f));
    // Deletes the object while its type, which is local to this test, is still in use here.
    AutoreleasePool::shared().drain();
}

// ---------------------------------------------------------------- geometry

TEST(GeometryTest, RectContainsIsInclusiveOnEveryEdge) {
    // Spans x 10 to 40 and y 20 to 60. The first four cases are its corners, and the outside ones
    // miss an edge by a hundredth.
    const Rect r(10, 20, 30, 40);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},   {{40, 60}, true},    {{10, 60}, true},  {{40, 20}, true},
        {{25, 40}, true},   {{9.99f, 40}, false}, {{40.01f, 40}, false},
        {{25, 19.99f}, false}, {{25, 60.01f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << "point (" << c.p.x << ", " << c.p.y << ")";
}

// Touching counts as meeting, in line with containsPoint: the rectangle starting at x = 10 shares
// an edge and intersects, the one at 10.5 leaves a gap. The last one ends at y = -1, below the
// bottom edge.
TEST(GeometryTest, RectIntersectionIncludesTouchingEdges) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersects(Rect(5, 5, 10, 10)));
    EXPECT_TRUE(r.intersects(Rect(10, 0, 5, 5))) << "shared edge";
    EXPECT_TRUE(r.intersects(Rect(2, 2, 1, 1))) << "contained";
    EXPECT_FALSE(r.intersects(Rect(10.5f, 0, 5, 5)));
    EXPECT_FALSE(r.intersects(Rect(0, -6, 5, 5)));
}

// Scales first, then turns counter-clockwise, then moves. With 90 degrees, a scale of 2 and no
// move, (1, 0) becomes (0, 2). The scales sit in separate columns: sx in a and b, sy in c and d.
AffineTransform makeTransform(float angleDeg, float sx, float sy, float tx, float ty) {
    const float a = angleDeg * 3.14159265f / 180;
    AffineTransform t;
    t.a = std::cos(a) * sx;
    t.b = std::sin(a) * sx;
    t.c = -std::sin(a) * sy;
    t.d = std::cos(a) * sy;
    t.tx = tx;
    t.ty = ty;
    return t;
}

// Checks the combined transform against applying the two one after the other. Uneven scales and
// different angles are used so that a swapped order would show.
TEST(GeometryTest, ConcatAppliesThisThenParent) {
    const AffineTransform child = makeTransform(30, 2, 0.5f, 5, -3);
    const AffineTransform parent = makeTransform(-75, 1.5f, 3, 100, 40);
    const AffineTransform both = child.concat(parent);
    for (Point p : {Point(0, 0), Point(1, 0), Point(0, 1), Point(-7.5f, 12)}) {
        const Point want = parent.apply(child.apply(p));
        const Point got = both.apply(p);
        EXPECT_NEAR(got.x, want.x, 1e-3) << p.x << "," << p.y;
        EXPECT_NEAR(got.y, want.y, 1e-3) << p.x << "," << p.y;
    }
    // Translation then scale is not scale then translation.
    AffineTransform move;
    move.tx = 10;
    AffineTransform scale;
    scale.a = scale.d = 2;
    // Moving first gives (1 + 10) * 2 = 22; scaling first gives 1 * 2 + 10 = 12.
    EXPECT_FLOAT_EQ(move.concat(scale).apply(Point(1, 0)).x, 22);
    EXPECT_FLOAT_EQ(scale.concat(move).apply(Point(1, 0)).x, 12);
}

TEST(GeometryTest, InverseUndoesTheTransformAndSingularGivesIdentity) {
    const AffineTransform t = makeTransform(123, 0.25f, 4, -20, 7);
    const AffineTransform inv = t.inverse();
    for (Point p : {Point(3, 4), Point(-100, 250), Point(0.5f, -0.25f)}) {
        const Point back = inv.apply(t.apply(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // With a and d at 0 the transform flattens the plane and cannot be undone. The inverse is then
    // the plain identity, with nothing left of the move by 5, so (3, 4) comes back unchanged.
    AffineTransform flat;
    flat.a = 0;
    flat.d = 0;
    flat.tx = 5;
    const AffineTransform id = flat.inverse();
    EXPECT_EQ(id.apply(Point(3, 4)), Point(3, 4));
}

TEST(GeometryTest, RectThroughTransformGivesAxisAlignedBounds) {
    // A quarter turn sends (x, y) to (-y, x), so the corner (10, 20) lands on (-20, 10) and the
    // bounds run from -20 to 0 across and from 0 to 10 up.
    AffineTransform quarter = makeTransform(90, 1, 1, 0, 0);
    const Rect r = quarter.apply(Rect(0, 0, 10, 20));
    EXPECT_NEAR(r.minX(), -20, 1e-3);
    EXPECT_NEAR(r.maxX(), 0, 1e-3);
    EXPECT_NEAR(r.minY(), 0, 1e-3);
    EXPECT_NEAR(r.maxY(), 10, 1e-3);
    // Turned by 45 degrees, the square's bounds are as wide as its diagonal, about 14.14.
    const Rect diamond = makeTransform(45, 1, 1, 0, 0).apply(Rect(0, 0, 10, 10));
    EXPECT_NEAR(diamond.size.width, 10 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(diamond.size.height, 10 * std::sqrt(2.0f), 1e-3);
}

// ---------------------------------------------------------------- log and assert

TEST(LogTest, CapturesPriorityTagAndFormattedText) {
    // The direct call chooses its priority and tag, while the macro supplies Debug and the
    // engine's tag.
    auto lines = logAround([] {
        Log::write(LogPriority::Info, "game", "score %d of %s", 42, "all");
        ENGINE_LOG("plain %.1f", 2.5);
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].priority, LogPriority::Info);
    EXPECT_EQ(lines[0].tag, "game");
    EXPECT_EQ(lines[0].text, "score 42 of all");
    EXPECT_EQ(lines[1].priority, LogPriority::Debug);
    EXPECT_EQ(lines[1].tag, kEngineTag);
    EXPECT_EQ(lines[1].text, "plain 2.5");
    EXPECT_TRUE(Log::takeCaptured().empty()) << "taking clears the capture";
}

TEST(LogTest, PriorityLettersAreLogcatLetters) {
    EXPECT_EQ(Log::priorityLetter(LogPriority::Verbose), 'V');
    EXPECT_EQ(Log::priorityLetter(LogPriority::Debug), 'D');
    EXPECT_EQ(Log::priorityLetter(LogPriority::Info), 'I');
    EXPECT_EQ(Log::priorityLetter(LogPriority::Warn), 'W');
    EXPECT_EQ(Log::priorityLetter(LogPriority::Error), 'E');
}

// Both writes happen while stderr is being captured, but only the one made with output enabled may
// show up. Its form is letter, slash, tag, colon, text and one line end.
TEST(LogTest, StderrLineIsLogcatStyle) {
    testing::internal::CaptureStderr();
    Log::setStderrEnabled(true);
    Log::write(LogPriority::Warn, "tag", "hello %d", 7);
    Log::setStderrEnabled(false);
    Log::write(LogPriority::Warn, "tag", "not shown");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "W/tag: hello 7\n");
}

// A source path is shown from a known root directory on, so the log does not depend on where the
// tree was built: /x/jni/main.cpp becomes jni/main.cpp. With two roots in a path the earlier one
// is used, and a path without any is shown whole. The call returns, so the loop can go on to the
// next case.
TEST(AssertTest, LogsMessageThenFileFunctionLineAndGoesOn) {
    struct Case {
        const char* file;
        const char* shown;
    } cases[] = {
        {"/build/tree/Classes/LumoImage.cpp", "Classes/LumoImage.cpp"},
        {"/somewhere/else/engine/scene/Node.cpp", "engine/scene/Node.cpp"},
        {"/x/jni/main.cpp", "jni/main.cpp"},
        {"/x/Classes/engine/odd.cpp", "Classes/engine/odd.cpp"},  // the first root wins
        {"Classes/Already.cpp", "Classes/Already.cpp"},
        {"/opt/unrelated.cpp", "/opt/unrelated.cpp"},
        {TEST_SOURCE_DIR "/Classes/LumoScrollview.cpp", "Classes/LumoScrollview.cpp"},
        {TEST_SOURCE_DIR "/tests/engine/test_base.cpp", "tests/engine/test_base.cpp"},
    };
    for (const Case& c : cases) {
        auto lines = logAround([&] { assertFailed("Invalid Number", c.file, "addLock", 77); });
        ASSERT_EQ(lines.size(), 2u) << c.file;
        EXPECT_EQ(lines[0].text, "Assert failed: Invalid Number");
        EXPECT_EQ(lines[1].text, std::string(c.shown) + " function:addLock line:77") << c.file;
        EXPECT_EQ(lines[0].priority, LogPriority::Error);
        EXPECT_EQ(lines[1].tag, kEngineTag);
    }
}

TEST(AssertTest, MacroFiresOnlyWhenConditionIsFalse) {
    int after = 1;
    Log::startCapture();
    ENGINE_ASSERT(1 + 1 == 2, "never");
    ENGINE_ASSERT(after == 2, "after must be two");
    // Must stay directly below the failing assertion, as the expected line number is counted back
    // from here.
    const int line = __LINE__ - 1;
    after = 5;  // execution goes on
    auto lines = Log::takeCaptured();
    EXPECT_EQ(after, 5);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Assert failed: after must be two");
    // TestBody is the method that the TEST macro puts this code in, so it is the function name the
    // assertion reports.
    EXPECT_EQ(lines[1].text, "tests/engine/test_base.cpp function:TestBody line:" + std::to_string(line));
}

// ---------------------------------------------------------------- String and Array

TEST(StringTest, FormatsAndCutsAtTheBound) {
    String* s = String::createWithFormat("%d:%02d", 3, 5);
    EXPECT_STREQ(s->c_str(), "3:05");
    EXPECT_TRUE(AutoreleasePool::shared().contains(s));

    // Longer than the bound by 5000, so the formatted text has to be cut. The result is exactly
    // the bound long and keeps its start, including the "ab" from the format.
    const std::string big(String::kMaxFormatLength + 5000, 'x');
    String* cut = String::createWithFormat("ab%s", big.c_str());
    ASSERT_EQ(cut->text().size(), String::kMaxFormatLength);
    EXPECT_EQ(cut->text().substr(0, 3), "abx");
    // A text exactly at the bound loses nothing, which guards against an off-by-one for the
    // terminator.
    String* exact = String::createWithFormat("%s", big.substr(0, String::kMaxFormatLength).c_str());
    EXPECT_EQ(exact->text().size(), String::kMaxFormatLength);
    EXPECT_EQ(format("%s=%d", "a", -4), "a=-4");
    AutoreleasePool::shared().drain();
}

// The array keeps its own reference to each item, so the items outlive the drain, and each way of
// leaving the array gives that reference back.
TEST(ArrayTest, RetainsItsItemsAndReleasesOnRemovalAndDestruction) {
    bool d1 = false, d2 = false, d3 = false;
    Array* a = Array::create();
    // Keeps the array through the drain below; the release near the end is its counterpart and
    // destroys it.
    a->retain();
    Mortal* m1 = Mortal::make(&d1);
    Mortal* m2 = Mortal::make(&d2);
    Mortal* m3 = Mortal::make(&d3);
    a->add(m1);
    a->add(m2);
    a->add(m3);
    // Adding null is ignored, so the count stays 3, and reading index 3 gives null as any place
    // past the end does.
    a->add(nullptr);
    EXPECT_EQ(a->count(), 3u);
    AutoreleasePool::shared().drain();
    EXPECT_FALSE(d1 || d2 || d3) << "the array holds them";
    EXPECT_EQ(a->at(1), m2);
    EXPECT_EQ(a->at(3), nullptr);
    EXPECT_TRUE(a->contains(m3));

    a->removeObject(m2);
    EXPECT_TRUE(d2);
    // Later items move down to close the gap: m3 goes from index 2 to 1, and after the next
    // removal it is at 0.
    EXPECT_EQ(a->at(1), m3);
    a->removeAt(0);
    EXPECT_TRUE(d1);
    a->removeAt(9);  // out of range: nothing
    EXPECT_EQ(a->count(), 1u);
    a->release();
    // Destroying the array releases the item still in it.
    EXPECT_TRUE(d3);
}

// ---------------------------------------------------------------- notifications

class Listener : public Ref {
public:
    // Has to be set before any event arrives, since the handlers write to it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // When set, this listener is taken off the centre from inside onEvent, that is, in the middle
    // of a post.
    Listener* victim = nullptr;
    void onEvent(Ref* object) {
        log->push_back(name + (object ? ":obj" : ":null"));
        if (victim) NotificationCenter::shared().removeAllObservers(victim);
    }
    // Removes only its registration for "once"; others of the same listener stay.
    void onSelfRemove(Ref*) {
        log->push_back(name + ":once");
        NotificationCenter::shared().removeObserver(this, "once");
    }
};

// The handler logs whether an object came with the post: "go" carries the payload, "other" carries
// null, and a name without observers does nothing. The doubled registration yields a single
// "a:obj".
TEST(NotificationTest, PostReachesObserversOfThatNameWithTheObject) {
    std::vector<std::string> log;
    Listener a, b;
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    auto& nc = NotificationCenter::shared();
    nc.addObserver(&a, callOSelector(&Listener::onEvent), "go");
    nc.addObserver(&a, callOSelector(&Listener::onEvent), "go");  // duplicate: ignored
    nc.addObserver(&b, callOSelector(&Listener::onEvent), "other");
    Listener payload;
    nc.post("go", &payload);
    nc.post("other");
    nc.post("nobody");
    EXPECT_EQ(log, (std::vector<std::string>{"a:obj", "b:null"}));
    // The centre is shared by the whole process, while these listeners are locals, so they are
    // taken off before they go out of scope.
    nc.removeAllObservers(&a);
    nc.removeAllObservers(&b);
    nc.post("go");
    EXPECT_EQ(log.size(), 2u);
}

// Observers are called in the order they were added, so first runs before second and removes it.
// The post must notice this and skip second, yet still reach third.
TEST(NotificationTest, ObserversRemovedDuringAPostAreNotCalled) {
    std::vector<std::string> log;
    Listener first, second, third;
    first.log = second.log = third.log = &log;
    first.name = "first";
    second.name = "second";
    third.name = "third";
    first.victim = &second;  // first removes second while the post runs
    auto& nc = NotificationCenter::shared();
    nc.addObserver(&first, callOSelector(&Listener::onEvent), "e");
    nc.addObserver(&second, callOSelector(&Listener::onEvent), "e");
    nc.addObserver(&third, callOSelector(&Listener::onSelfRemove), "once");
    nc.addObserver(&third, callOSelector(&Listener::onEvent), "e");
    nc.post("e");
    EXPECT_EQ(log, (std::vector<std::string>{"first:null", "third:null"}));
    nc.post("once");
    // The first post removed the observer from within its own handler, so this one finds nobody
    // and the count stays 1.
    nc.post("once");
    EXPECT_EQ(std::count(log.begin(), log.end(), "third:once"), 1);
    // No call for second is needed, as first's handler has already removed it.
    nc.removeAllObservers(&first);
    nc.removeAllObservers(&third);
}

// The listener removes itself and then goes on using its captures to add another, so the centre
// has to keep the function alive until it returns. The added listener is not called by the running
// post, only by the next one.
TEST(NotificationTest, ListenersCanRemoveThemselvesAndAddOthersDuringAPost) {
    auto& nc = NotificationCenter::shared();
    int calls = 0, lateCalls = 0;
    // Captured by reference, because the ids are known only after addListener has returned.
    int self = 0, late = 0;
    self = nc.addListener("tick", [&](Ref*) {
        ++calls;
        nc.removeListener(self);
        late = nc.addListener("tick", [&](Ref*) { ++lateCalls; });
    });
    nc.post("tick");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lateCalls, 0) << "added during the post: from the next post on";
    nc.post("tick");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lateCalls, 1);
    nc.removeListener(late);
    nc.post("tick");
    EXPECT_EQ(lateCalls, 1);
}

// ---------------------------------------------------------------- random

TEST(RandomTest, SeededSequencesRepeatAndDifferBySeed) {
    // Restarts the source from the seed and draws 16 values, so two calls with one seed can be
    // compared as whole sequences.
    auto draw = [](uint64_t seed) {
        Random::seed(seed);
        std::vector<uint32_t> v;
        for (int i = 0; i < 16; ++i) v.push_back(Random::next32());
        return v;
    };
    const auto a = draw(1234), b = draw(1234), c = draw(1235);
    // Goes back to the system source, as the seeded state is shared and would make later tests
    // predictable.
    Random::useSystem();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // At least 15 of the 16 values must differ, which leaves room for one chance repeat.
    EXPECT_GT(std::set<uint32_t>(a.begin(), a.end()).size(), 14u) << "values are spread";
}

TEST(RandomTest, SystemSourceIsNotTheSeededOne) {
    Random::seed(99);
    const uint32_t seeded = Random::next32();
    Random::useSystem();
    std::set<uint32_t> values;
    for (int i = 0; i < 32; ++i) values.insert(Random::next32());
    // At least 31 of 32 must differ: random 32-bit values may collide, though very rarely.
    EXPECT_GT(values.size(), 30u);
    // The draws from the system source in between must not matter: the same seed gives the same
    // first value again.
    Random::seed(99);
    EXPECT_EQ(Random::next32(), seeded) << "seeding again restarts the sequence";
    Random::useSystem();
}

// ---------------------------------------------------------------- message box and application

TEST(MessageBoxTest, LogsAndRecordsEachBox) {
    // Empties the shared record of boxes left by earlier tests, so the count below is this test's
    // own.
    takeMessageBoxes();
    auto lines = logAround([] {
        messageBox("Video is ready", "Ad");
        // A null message counts as empty text, so the log line ends right after the colon and
        // space. The arguments are message then title, but the line shows the title first.
        messageBox(nullptr, "Empty");
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "MessageBox: Ad: Video is ready");
    EXPECT_EQ(lines[1].text, "MessageBox: Empty: ");
    auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].message, "Video is ready");
    EXPECT_EQ(boxes[0].title, "Ad");
    EXPECT_TRUE(takeMessageBoxes().empty());
}

// Counts its launches and lets the test choose what launching reports, to follow both through
// run().
class TestApp : public Application {
public:
    bool result = true;
    int launches = 0;
    bool applicationDidFinishLaunching() override {
        ++launches;
        return result;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Constructing the application makes it the shared one. Each run launches it again and turns the
// launch result into 1 or 0, so two runs give two launches. The inner block exists to destroy it
// before the last check.
TEST(ApplicationTest, RegistersItselfAndRunLaunches) {
    {
        TestApp app;
        EXPECT_EQ(Application::shared(), &app);
        EXPECT_EQ(app.run(), 1);
        app.result = false;
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launches, 2);
        app.setAnimationInterval(1.0 / 30);
        // The interval set on the application reaches the director. As the director is shared, the
        // next line sets it to a 60th of a second for the tests that follow.
        EXPECT_DOUBLE_EQ(Director::shared().getAnimationInterval(), 1.0 / 30);
        Director::shared().setAnimationInterval(1.0 / 60);
    }
    EXPECT_EQ(Application::shared(), nullptr) << "a destroyed application unregisters";
}

}  // namespace
