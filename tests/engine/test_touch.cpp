// Touch input: surface-to-window conversion, dispatch order by priority,
// claiming and swallowing, changes to the handler list during a dispatch,
// cancelling, the disabled dispatcher, and the back key.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/input/BackKey.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace {

using namespace engine;

using Events = std::vector<std::string>;

// Records each event as "name.event#id" in a log shared by the handlers of a test, so one
// comparison checks both who was called and in what order. The log isn't owned and must outlive
// the handler.
class Single : public SingleTouchHandler {
public:
    Single(std::string name, Events* log, bool claims = true) : name_(std::move(name)), log_(log), claims_(claims) {}
    bool onTouchBegan(Touch* t) override {
        note("began", t);
        // The hook runs inside the dispatcher's own call, after the event is recorded, which lets
        // a test change the handler list in the middle of a dispatch.
        if (onBegan) onBegan();
        // The answer decides whether this handler gets the later events of the touch.
        return claims_;
    }
    void onTouchMoved(Touch* t) override {
        note("moved", t);
        if (onMoved) onMoved();
    }
    void onTouchEnded(Touch* t) override { note("ended", t); }
    void onTouchCancelled(Touch* t) override { note("cancelled", t); }
    std::function<void()> onBegan, onMoved;
    // Location at the latest event, read during the callback, so it can be checked after the touch
    // is gone.
    Point lastLocation;

private:
    void note(const char* what, Touch* t) {
        log_->push_back(name_ + "." + what + "#" + std::to_string(t->id()));
        lastLocation = t->location();
    }
    std::string name_;
    Events* log_;
    bool claims_;
};

// Writes one entry for each call, not for each touch: a set with touches 1 and 2 would give
// "m.moved#1#2".
class Multi : public MultiTouchHandler {
public:
    Multi(std::string name, Events* log) : name_(std::move(name)), log_(log) {}
    void onTouchesBegan(const TouchSet& s) override { note("began", s); }
    void onTouchesMoved(const TouchSet& s) override { note("moved", s); }
    void onTouchesEnded(const TouchSet& s) override { note("ended", s); }
    void onTouchesCancelled(const TouchSet& s) override { note("cancelled", s); }

private:
    void note(const char* what, const TouchSet& s) {
        std::string ids;
        for (Touch* t : s) ids += "#" + std::to_string(t->id());
        log_->push_back(name_ + "." + what + ids);
    }
    std::string name_;
    Events* log_;
};

// Both kinds in one object, at two different addresses, like a layer.
class Both : public Single, public Multi {
public:
    // The two names tell the halves apart in the log: "bs" for the single side, "bm" for the multi
    // side.
    Both(Events* log) : Single("bs", log), Multi("bm", log) {}
};

// The dispatcher and the view are shared by the whole process, so every test sets them to a known
// state and clears them afterwards. Handlers are locals of the test bodies and the dispatcher
// keeps pointers to them.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLView::shared().reset();
        // A surface of the window's own size makes one pixel one point, so tests that aren't about
        // scaling can use plain numbers; only y is flipped.
        GLView::shared().setFrameSize(480, 320);
        td().removeAll();
        td().setEnabled(true);
        Log::startCapture();
    }
    void TearDown() override {
        // The handlers lived in the test body: drop them before ending touches.
        td().removeAll();
        // Ends touches a test left down; otherwise a later test pressing the same id would find it
        // already live.
        td().cancelAll();
        td().setEnabled(true);
        GLView::shared().reset();
    }
    static TouchDispatcher& td() { return TouchDispatcher::shared(); }
    // A whole gesture: down, a move by one pixel each way, and up.
    void tap(int id, Point p = Point(10, 10)) {
        td().touchDown(id, p);
        td().touchMove(id, p + Point(1, 1));
        td().touchUp(id, p);
    }
    // A member of the fixture, so it outlives the handlers in the test body that write to it.
    Events log;
};

TEST_F(TouchTest, LocationIsInWindowPointsWithYUp) {
    // x is scaled by 480 / surfaceW, and y by 320 / surfaceH and then taken from 320. For 960 x
    // 640, pixel (480, 160) gives x = 240 and y = 320 - 80 = 240. For 1024 x 768, pixel (256, 192)
    // gives (120, 240).
    struct Case {
        float surfaceW, surfaceH;
        Point pixels, points;
    } cases[] = {
        {480, 320, {0, 0}, {0, 320}},        {480, 320, {480, 320}, {480, 0}},
        {960, 640, {480, 160}, {240, 240}},  {1280, 800, {1280, 0}, {480, 320}},
        {800, 480, {400, 480}, {240, 0}},    {1024, 768, {256, 192}, {120, 240}},
    };
    for (const Case& c : cases) {
        GLView::shared().setFrameSize(c.surfaceW, c.surfaceH);
        Touch t(1, c.pixels);
        EXPECT_FLOAT_EQ(t.location().x, c.points.x) << c.surfaceW << "x" << c.surfaceH;
        EXPECT_FLOAT_EQ(t.location().y, c.points.y) << c.surfaceW << "x" << c.surfaceH;
        // The way back must undo both the scaling and the flip.
        const Point back = GLView::shared().windowToSurface(c.points);
        EXPECT_FLOAT_EQ(back.x, c.pixels.x);
        EXPECT_FLOAT_EQ(back.y, c.pixels.y);
    }
}

TEST_F(TouchTest, TouchKeepsStartPreviousAndCurrentLocations) {
    GLView::shared().setFrameSize(960, 640);
    Touch t(3, Point(100, 100));
    t.moveTo(Point(200, 300));
    t.moveTo(Point(400, 600));
    // At 960 x 640 everything is halved and flipped: (100, 100) becomes (50, 320 - 50), which is
    // (50, 270). The previous location is that of the first move, not the start.
    EXPECT_EQ(t.startLocation(), Point(50, 270));
    EXPECT_EQ(t.previousLocation(), Point(100, 170));
    EXPECT_EQ(t.location(), Point(200, 20));
    // locationInView stays in surface pixels, with neither scaling nor flip.
    EXPECT_EQ(t.locationInView(), Point(400, 600));
}

TEST_F(TouchTest, SingleHandlersByPriorityThenRegistrationThenMultiHandlers) {
    Single late("late", &log, false), first("first", &log, false), tieA("tieA", &log, false),
        tieB("tieB", &log, false);
    Multi multiLow("mlow", &log), multiHigh("mhigh", &log);
    // Registered out of order on purpose. Lower numbers go first and ties keep their order of
    // registration, but the multi handlers come after all the single ones: mlow at -5 still
    // follows late at 10.
    td().addMultiHandler(&multiHigh, 5);
    td().addSingleHandler(&late, 10, false);
    td().addMultiHandler(&multiLow, -5);
    td().addSingleHandler(&tieA, 0, false);
    td().addSingleHandler(&first, TouchDispatcher::kMenuPriority, false);
    td().addSingleHandler(&tieB, 0, false);
    td().touchDown(1, Point(5, 5));
    EXPECT_EQ(log, (Events{"first.began#1", "tieA.began#1", "tieB.began#1", "late.began#1", "mlow.began#1",
                           "mhigh.began#1"}));
}

TEST_F(TouchTest, ClaimedTouchesGoToTheirClaimersAndSwallowedOnesStopThere) {
    // a is asked first. Swallowing only matters together with a claim: in the first case a is
    // registered as swallowing but declines, so b and m still hear the touch. b always declines
    // and so never hears more than the began.
    struct Case {
        const char* what;
        bool claims, swallows;
        Events expected;
    } cases[] = {
        {"declines", false, true, {"a.began#1", "b.began#1", "m.began#1", "m.moved#1", "m.ended#1"}},
        {"claims without swallowing",
         true,
         false,
         {"a.began#1", "b.began#1", "m.began#1", "a.moved#1", "m.moved#1", "a.ended#1", "m.ended#1"}},
        {"claims and swallows", true, true, {"a.began#1", "a.moved#1", "a.ended#1"}},
    };
    for (const Case& c : cases) {
        log.clear();
        td().removeAll();
        Single a("a", &log, c.claims), b("b", &log, false);
        Multi m("m", &log);
        td().addSingleHandler(&a, -10, c.swallows);
        td().addSingleHandler(&b, 0, true);
        td().addMultiHandler(&m, 0);
        tap(1);
        EXPECT_EQ(log, c.expected) << c.what;
        // a, b and m are destroyed at the end of each round, so the dispatcher must let go of them
        // here.
        td().removeAll();
    }
}

TEST_F(TouchTest, EachTouchIsClaimedOnItsOwn) {
    Single a("a", &log, true);
    Multi m("m", &log);
    td().addSingleHandler(&a, 0, true);
    td().addMultiHandler(&m, 0);
    td().touchDown(1, Point(1, 1));
    td().touchDown(2, Point(2, 2));
    td().touchMove(2, Point(3, 3));
    // Ending touch 1 must leave the claim on touch 2 in place. m hears nothing at all, since a
    // swallows both.
    td().touchUp(1, Point(1, 1));
    td().touchUp(2, Point(3, 3));
    EXPECT_EQ(log, (Events{"a.began#1", "a.began#2", "a.moved#2", "a.ended#1", "a.ended#2"}));
}

TEST_F(TouchTest, HandlerLocationsAreWindowPoints) {
    GLView::shared().setFrameSize(960, 640);
    Single a("a", &log, true);
    td().addSingleHandler(&a, 0, true);
    td().touchDown(1, Point(960, 0));
    // At twice the window's size, the top right pixel (960, 0) is the window point (480, 320).
    EXPECT_EQ(a.lastLocation, Point(480, 320));
    td().touchUp(1, Point(0, 640));
    EXPECT_EQ(a.lastLocation, Point(0, 0));
}

TEST_F(TouchTest, AHandlerRemovedDuringADispatchGetsNothingMore) {
    Single remover("remover", &log, false), victim("victim", &log, true), self("self", &log, true);
    Multi m("m", &log);
    // self claims without swallowing, so that remover, victim and m still get their turn for the
    // same touch.
    td().addSingleHandler(&self, -20, false);
    td().addSingleHandler(&remover, -10, false);
    td().addSingleHandler(&victim, 0, false);
    td().addMultiHandler(&m, 0);
    // self claims the touch and then leaves at its first move; remover takes
    // victim out before victim's turn.
    self.onMoved = [&] { td().removeHandler(&self); };
    // victim comes later in the order, so it is removed while the dispatch that would have reached
    // it is still running.
    remover.onBegan = [&] { td().removeHandler(&victim); };
    td().touchDown(1, Point(1, 1));
    EXPECT_FALSE(td().isRegistered(&victim));
    td().touchMove(1, Point(2, 2));
    td().touchMove(1, Point(3, 3));
    td().touchUp(1, Point(3, 3));
    // self hears its first move and leaves during it; the second move and the up reach only m.
    EXPECT_EQ(log, (Events{"self.began#1", "remover.began#1", "m.began#1", "self.moved#1", "m.moved#1", "m.moved#1",
                           "m.ended#1"}));
    EXPECT_FALSE(td().isRegistered(&self));
    EXPECT_TRUE(td().isRegistered(&remover));
}

TEST_F(TouchTest, AHandlerAddedDuringADispatchStartsWithTheNextTouch) {
    Single adder("adder", &log, false), added("added", &log, true);
    Multi lateMulti("lm", &log);
    // Makes the hook register the two newcomers only once, however often adder is called.
    bool once = true;
    adder.onBegan = [&] {
        if (!once) return;
        once = false;
        td().addSingleHandler(&added, -100, true);
        td().addMultiHandler(&lateMulti, 0);
    };
    td().addSingleHandler(&adder, 0, false);
    td().touchDown(1, Point(1, 1));
    // Registration takes effect at once, even though the running dispatch doesn't call the
    // newcomer.
    EXPECT_TRUE(td().isRegistered(&added));
    td().touchUp(1, Point(1, 1));
    // This touch is never lifted; TearDown ends it.
    td().touchDown(2, Point(1, 1));
    // The late multi handler hears the end of the first touch (nobody claimed
    // it); the late single handler, at -100, takes and swallows the second.
    EXPECT_EQ(log, (Events{"adder.began#1", "lm.ended#1", "added.began#2"}));
}

TEST_F(TouchTest, RemovingByTheObjectRemovesBothKinds) {
    Both both(&log);
    // The casts pick one base each. The two base pointers have different addresses, yet the
    // dispatcher must treat them as the same object when it is removed.
    td().addSingleHandler(static_cast<SingleTouchHandler*>(&both), 0, false);
    td().addMultiHandler(static_cast<MultiTouchHandler*>(&both), 0);
    // Had the repeat been taken, each "bs" event would appear twice in the log.
    td().addSingleHandler(static_cast<SingleTouchHandler*>(&both), 3, false);  // again: ignored
    tap(1);
    EXPECT_EQ(log, (Events{"bs.began#1", "bm.began#1", "bs.moved#1", "bm.moved#1", "bs.ended#1", "bm.ended#1"}));
    EXPECT_TRUE(td().isRegistered(&both));
    // One call with the whole object takes out both registrations.
    td().removeHandler(&both);
    EXPECT_FALSE(td().isRegistered(static_cast<SingleTouchHandler*>(&both)));
    EXPECT_FALSE(td().isRegistered(static_cast<MultiTouchHandler*>(&both)));
    log.clear();
    tap(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, CancelAllEndsEveryLiveTouchAsCancelled) {
    Single a("a", &log, true);
    Multi m("m", &log);
    td().addSingleHandler(&a, 0, true);
    td().touchDown(1, Point(1, 1));
    td().addMultiHandler(&m, 0);
    Single b("b", &log, false);
    // Neither m nor b ever hears anything: m was added after touch 1 went down, b comes after a in
    // the order, and a swallows both touches.
    td().addSingleHandler(&b, 5, false);
    td().touchDown(2, Point(1, 1));
    // Each touch is cancelled for its claimer, in the order the touches went down.
    td().cancelAll();
    td().touchUp(1, Point(1, 1));  // already over: ignored
    td().touchMove(2, Point(1, 1));
    EXPECT_EQ(log, (Events{"a.began#1", "a.began#2", "a.cancelled#1", "a.cancelled#2"}));
}

// Many fingers at once (40,000 ids, all down together): each touch keeps its
// own claim, ups in any order end the right touch, and a cancel-all ends the
// rest in the order they went down, whatever their ids.
TEST_F(TouchTest, ManyLiveTouchesKeepTheirClaimsAndCancelInOrderOfGoingDown) {
    constexpr int kTouches = 40000;
    struct Counting : SingleTouchHandler {
        // Declined touches stay live in the dispatcher but have no claimer, so their ids must
        // appear in neither list.
        bool onTouchBegan(Touch* t) override { return t->id() % 3 != 0; }  // every third is declined
        void onTouchEnded(Touch* t) override { ended.push_back(t->id()); }
        void onTouchCancelled(Touch* t) override { cancelled.push_back(t->id()); }
        std::vector<int> ended, cancelled;
    } counting;
    td().addSingleHandler(&counting, 0, true);
    // Ids not in ascending order of going down, so an order by id would show.
    auto idOf = [](int k) { return int((long long)k * 7919 % kTouches); };
    for (int k = 0; k < kTouches; ++k) td().touchDown(idOf(k), Point(1, 1));
    // Lifts every second touch, beginning with the last one down (k = 39999), so the ups run
    // against the order of going down. The even values of k stay live for the cancel-all.
    for (int k = kTouches - 1; k >= 0; k -= 2) td().touchUp(idOf(k), Point(1, 1));
    td().cancelAll();
    std::vector<int> wantEnded, wantCancelled;
    for (int k = kTouches - 1; k >= 0; k -= 2)
        if (idOf(k) % 3 != 0) wantEnded.push_back(idOf(k));
    // Ascending k is the order of going down, which is what the cancel-all has to follow.
    for (int k = 0; k < kTouches; k += 2)
        if (idOf(k) % 3 != 0) wantCancelled.push_back(idOf(k));
    EXPECT_EQ(counting.ended, wantEnded);
    EXPECT_EQ(counting.cancelled, wantCancelled);
    // Nothing is left: a second cancel-all and late ups reach nobody.
    td().cancelAll();
    td().touchUp(idOf(0), Point(1, 1));
    EXPECT_EQ(counting.cancelled.size(), wantCancelled.size());
}

// A finger still on the screen when the dispatcher goes (the program ends):
// the dispatcher gives up its reference to the touch instead of leaking it.
TEST_F(TouchTest, ATouchStillDownIsReleasedWithTheDispatcher) {
    struct Keeper : SingleTouchHandler {
        bool onTouchBegan(Touch* t) override {
            kept = t;
            // The extra reference lets the test look at the touch after the dispatcher is gone.
            t->retain();
            return true;
        }
        Touch* kept = nullptr;
    } keeper;
    {
        // A dispatcher of its own, since the shared one can't be destroyed in the middle of a
        // test. keeper is declared outside the block and so outlives it.
        TouchDispatcher own;
        own.addSingleHandler(&keeper, 0, true);
        own.touchDown(5, Point(1, 1));
        ASSERT_NE(keeper.kept, nullptr);
        // One reference is the dispatcher's, the other is keeper's.
        EXPECT_EQ(keeper.kept->retainCount(), 2u);
    }
    EXPECT_EQ(keeper.kept->retainCount(), 1u) << "the dispatcher kept its reference";
    keeper.kept->release();
}

TEST_F(TouchTest, DisabledDispatcherDropsTouchesButReleasesClaims) {
    Single a("a", &log, true);
    Multi m("m", &log);
    td().addSingleHandler(&a, 0, false);
    td().addMultiHandler(&m, 0);
    td().touchDown(1, Point(1, 1));
    td().setEnabled(false);
    EXPECT_FALSE(td().isEnabled());
    // Pressed while disabled, so it is never recorded and its up below reaches nobody either.
    td().touchDown(2, Point(1, 1));
    td().touchMove(1, Point(2, 2));
    td().touchUp(1, Point(2, 2));  // the claimer hears the touch is over
    td().touchUp(2, Point(1, 1));
    td().setEnabled(true);
    td().touchMove(1, Point(3, 3));  // unknown by now
    // Touch 1 finishes as cancelled, not ended, although the finger was lifted. m hears it too
    // because a doesn't swallow, and the moves of touch 1 appear nowhere.
    EXPECT_EQ(log, (Events{"a.began#1", "m.began#1", "a.cancelled#1", "m.cancelled#1"}));
}

TEST_F(TouchTest, BadTouchSequencesLogOneLineAndDoNoHarm) {
    Single a("a", &log, true);
    td().addSingleHandler(&a, 0, true);
    // Throws away whatever was captured so far, so that only the lines written below are counted.
    Log::takeCaptured();
    td().touchMove(7, Point(1, 1));
    td().touchUp(8, Point(1, 1));
    td().touchDown(1, Point(1, 1));
    // A second down for a live id cancels the old touch first and then begins a new one, so the
    // claimer sees every began closed.
    td().touchDown(1, Point(2, 2));  // the up of the first was lost
    td().touchUp(1, Point(2, 2));
    int warnings = 0;
    for (const LogEntry& e : Log::takeCaptured())
        if (e.text.find("touch") != std::string::npos) ++warnings;
    // One line each for the move of an unknown id, the up of an unknown id and the repeated down.
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(log, (Events{"a.began#1", "a.cancelled#1", "a.began#1", "a.ended#1"}));
}

// Records its name for each back key and then runs an optional hook, which can change the handler
// list during the dispatch.
class Back : public BackKeyHandler {
public:
    Back(std::string name, Events* log) : name_(std::move(name)), log_(log) {}
    void onBackKey() override {
        log_->push_back(name_);
        if (then) then();
    }
    std::function<void()> then;

private:
    std::string name_;
    Events* log_;
};

TEST_F(TouchTest, BackKeyReachesHandlersInRegistrationOrder) {
    auto& bk = BackKeyDispatcher::shared();
    Back a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    bk.add(&a);
    bk.add(&b);
    bk.add(&c);
    // A second registration neither adds a call nor moves a from its first place.
    bk.add(&a);  // once only
    // b takes c out and brings d in: c is not called, d waits for the next key.
    bool once = true;
    b.then = [&] {
        if (!once) return;
        once = false;
        // The removal counts for the key being dispatched, but the addition waits: the first key
        // gives a, b and the second a, b, d.
        bk.remove(&c);
        bk.add(&d);
    };
    bk.dispatch();
    EXPECT_EQ(log, (Events{"a", "b"}));
    bk.dispatch();
    EXPECT_EQ(log, (Events{"a", "b", "a", "b", "d"}));
    EXPECT_TRUE(bk.isRegistered(&d));
    EXPECT_FALSE(bk.isRegistered(&c));
    // The back key dispatcher is shared and TearDown doesn't clear it, so the handlers still
    // registered must be removed before these locals are destroyed. c is already out.
    bk.remove(&a);
    bk.remove(&b);
    bk.remove(&d);
    log.clear();
    bk.dispatch();
    EXPECT_TRUE(log.empty());
}

}  // namespace
