// Level play: a find and its flight, the score, the refill of the panel,
// misses above and below the free band, taps that must do nothing, overlapping
// objects, and the fifteenth find through to the completed screen.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "LevelCompletedScene.h"
#include "LevelScenes.h"
#include "tests/game/LabelSearch.h"
#include "tests/game/LevelFixture.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"

using test::effects;
using test::framesIn;
using test::labelsWith;
using test::LevelPlay;

namespace {

// Looks at direct children and does not descend, so an emitter nested under another node is not
// reported. The pointers are borrowed from the parent and hold good while those nodes stay alive.
std::vector<engine::ParticleSystem*> particlesOf(engine::Node* parent) {
    std::vector<engine::ParticleSystem*> out;
    for (engine::Node* child : parent->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) out.push_back(p);
    return out;
}

// A window point in the free band (y <= 200) that no object, button or label holds.
engine::Point emptySpotInBand(const LevelPlay& play) {
    LevelScene& lv = play.lv();
    // Walks down from y = 195 to y = 10 in steps of 5, so a result lies strictly inside the band
    // and the edge at 200 needs a case of its own. The first free grid point wins, which puts it
    // as near the top of the band as the layout allows.
    for (float y = 195; y > 5; y -= 5)
        for (float x = 130; x < 470; x += 5) {
            const engine::Point p(x, y);
            if (play.lowestObjectAt(p) || lv.pauseButton()->boundingBox().containsPoint(p) ||
                lv.hintButton()->boundingBox().containsPoint(p) || lv.hintLabel()->boundingBox().containsPoint(p))
                continue;
            return p;
        }
    // ADD_FAILURE records the failure and carries on. FAIL would not compile here, because it
    // returns void from a function that must return a point. The caller then goes on with (0, 0).
    ADD_FAILURE() << "no empty spot in the free band";
    return engine::Point(0, 0);
}

}  // namespace

// Follows one find along its timeline: the tap sets the flag, the score changes at 0.6 s, and the
// landing at the end of the flight hides both pictures and refills the slot. Each moment is
// bracketed by a check a few frames before it and another after it.
TEST(LevelPlay, FindFliesToItsSlotAndTheSlotIsRefilledAtFullSize) {
    struct Case {
        int level;
        double flight;
        // Pictures listed at the start of a level are drawn smaller than the mean scale s by this
        // factor, for example 0.7 * s in Level 2. A refill is drawn at s itself, so the two sizes
        // must be checked apart.
        float firstPanelFactor;
    } cases[] = {{1, 3.0, 0.85f}, {2, 2.6, 0.7f}, {9, 3.0, 0.85f}};
    const float s = design_space::meanScale();
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LevelPlay play(c.level);
        LevelScene& lv = play.lv();
        const int i = play.clearListed();
        ASSERT_NE(i, 0);
        // The next object in line, its slot and the score have to be read before the tap. Once the
        // flight lands, this object is visible and no longer counts as waiting.
        const int waiting = play.firstWaiting();
        const engine::Point slot = lv.panelPicture(i)->getPosition();
        EXPECT_FLOAT_EQ(lv.panelPicture(i)->getScale(), s * c.firstPanelFactor);
        const int score = score_global;
        play.game.clearAudio();

        play.game.touchDown(0, play.home(i).x, play.home(i).y);  // one frame runs after the touch
        EXPECT_EQ(lv.foundFlag(i), 1);
        EXPECT_EQ(lv.objectPicture(i)->getZOrder(), i + 10) << "flies above the frame and the panel";
        EXPECT_EQ(effects(play.game), std::vector<std::string>{"correct.ogg"});
        ASSERT_EQ(labelsWith(&lv, "+10").size(), 1u);
        // The pointer is used again after the label has reached the score, so the label must be
        // hidden on arrival and not destroyed.
        engine::Label* plus = labelsWith(&lv, "+10")[0];
        EXPECT_EQ(plus->getColor().g, 198);
        // Other emitters may hang on the scene as well, so one that matches in z-order, position
        // and scale together is enough.
        bool stars = false;
        for (engine::ParticleSystem* p : particlesOf(&lv))
            stars |= p->getZOrder() == 501 && p->getPosition() == play.home(i) && p->getScale() == s;
        EXPECT_TRUE(stars) << "stars at the tap, z-order 501, scale s";
        play.game.touchUp(0, play.home(i).x, play.home(i).y);

        // "+10" reaches the score label 0.6 s after the tap.
        play.game.frames(framesIn(0.6) - 4);
        EXPECT_EQ(score_global, score);
        // The wait before this one stopped four frames short, since the touch has already used up
        // frames of the 0.6 s. These four carry the clock past the mark.
        play.game.frames(4);
        EXPECT_EQ(score_global, score + 10);
        EXPECT_EQ(lv.scoreText(), engine::format(lv.row().scoreFormat, score + 10));
        EXPECT_FALSE(plus->isVisible());

        // The flight ends c.flight seconds after the tap.
        play.game.frames(framesIn(c.flight - 0.6) - 3);
        EXPECT_EQ(lv.foundCount(i), 0) << "still flying";
        EXPECT_TRUE(lv.objectPicture(i)->isVisible());
        EXPECT_TRUE(lv.panelPicture(i)->isVisible());
        // In Level 2 the wait after the score is 2.6 - 0.6 = 2.0 s, run as all but three frames
        // and then these three, so the landing has to fall inside this short window.
        play.game.frames(3);
        // A find is recorded in two steps: foundFlag goes to 1 at the tap, while foundCount goes
        // to 1 at the landing. Code that needs to know whether an object is still in the air has
        // to compare both.
        EXPECT_EQ(lv.foundCount(i), 1);
        EXPECT_FALSE(lv.objectPicture(i)->isVisible());
        EXPECT_FALSE(lv.panelPicture(i)->isVisible());
        EXPECT_EQ(lv.objectPicture(i)->getPosition(), slot) << "landed on its panel slot";

        // The lowest-numbered object never shown takes the slot, at s.
        ASSERT_NE(waiting, 0);
        EXPECT_TRUE(lv.panelPicture(waiting)->isVisible());
        EXPECT_EQ(lv.panelPicture(waiting)->getPosition(), slot);
        EXPECT_FLOAT_EQ(lv.panelPicture(waiting)->getScale(), s);
        // One object left the panel and one came in, so the count is back at seven.
        EXPECT_EQ(play.panel().size(), 7u);
    }
}

// Starts b about 1 s after a, so that a's landing happens while b is still flying. After the next
// wait a has had about 3.1 s and b about 2.1 s; the last 1.1 s brings b down too. Each landing
// must fill the slot of its own object.
TEST(LevelPlay, TwoFlightsAtOnceRefillTheirOwnSlots) {
    LevelPlay play(5);
    LevelScene& lv = play.lv();
    const int a = play.clearListed();
    ASSERT_NE(a, 0);
    const engine::Point slotA = lv.panelPicture(a)->getPosition();
    play.tapHome(a);
    play.game.wait(1.0);
    const int b = play.clearListed();
    ASSERT_NE(b, 0);
    ASSERT_NE(b, a);
    const engine::Point slotB = lv.panelPicture(b)->getPosition();
    play.tapHome(b);
    play.game.wait(2.1);  // a has landed, b is in the air
    ASSERT_EQ(lv.foundCount(a), 1);
    ASSERT_EQ(lv.foundCount(b), 0);
    // The refill is recognised by position: a visible panel picture standing exactly on a's old
    // slot. The landed object's own panel picture is hidden by then, so it cannot be mistaken for
    // the refill.
    int firstRefill = 0;
    for (int k = 1; k <= 15; ++k)
        if (lv.panelPicture(k)->isVisible() && lv.panelPicture(k)->getPosition() == slotA) firstRefill = k;
    ASSERT_NE(firstRefill, 0) << "a's slot holds a new object";
    play.game.wait(1.1);
    ASSERT_EQ(lv.foundCount(b), 1);
    int secondRefill = 0;
    for (int k = 1; k <= 15; ++k)
        if (lv.panelPicture(k)->isVisible() && lv.panelPicture(k)->getPosition() == slotB) secondRefill = k;
    ASSERT_NE(secondRefill, 0) << "b's slot holds a new object";
    EXPECT_GT(secondRefill, firstRefill) << "refills come in number order";
    // Two finds at 10 points each, counted from a score of 0.
    EXPECT_EQ(score_global, 20);
}

// Taps three points that hold no object and checks sound, label and score for each. The score must
// stand still until the "-5" arrives at 0.6 s, in the same way as the "+10" of a find.
TEST(LevelPlay, MissesCostFiveOnlyAboveTheFreeBand) {
    LevelPlay play(1);
    LevelScene& lv = play.lv();
    const engine::Point above = play.emptySpotAbove();
    const engine::Point below = emptySpotInBand(play);
    struct Case {
        const char* what;
        engine::Point p;
        bool costs;
    } cases[] = {
        {"empty spot above the band", above, true},
        {"empty spot in the band", below, false},
        {"band edge y = 200", engine::Point(below.x, 200), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edge case borrows only its x from the spot found in the band, so nothing has yet
        // shown that (x, 200) is clear of objects. A find there would spoil the case.
        ASSERT_EQ(play.lowestObjectAt(c.p), 0);
        const int score = score_global;
        // A "-5" from an earlier case may still hang on the scene. Counting first and then
        // dropping that many from the front leaves the labels of this tap, provided new labels are
        // listed after old ones.
        const size_t before = labelsWith(&lv, "-5").size();
        play.game.clearAudio();
        play.game.touchDown(0, c.p.x, c.p.y);
        play.game.touchUp(0, c.p.x, c.p.y);
        auto minus = labelsWith(&lv, "-5");
        minus.erase(minus.begin(), minus.begin() + long(before));
        if (c.costs) {
            EXPECT_EQ(effects(play.game), std::vector<std::string>{"incorrect.ogg"});
            ASSERT_EQ(minus.size(), 1u);
            EXPECT_EQ(minus[0]->getZOrder(), 500);
            EXPECT_FLOAT_EQ(minus[0]->getScale(), design_space::meanScale());
            EXPECT_EQ(minus[0]->getColor().r, 239);
        } else {
            EXPECT_TRUE(effects(play.game).empty());
            EXPECT_TRUE(minus.empty());
        }
        play.game.frames(framesIn(0.6) - 4);
        EXPECT_EQ(score_global, score) << "nothing before 0.6 s";
        play.game.frames(4);
        EXPECT_EQ(score_global, c.costs ? score - 5 : score);
        EXPECT_EQ(lv.scoreText(), engine::format("%d", score_global));
        if (c.costs) {
            EXPECT_FALSE(minus[0]->isVisible());
            EXPECT_EQ(minus[0]->getPosition(), design_space::at(40, 155));
        }
        // A miss must not mark any of the fifteen objects as found, whichever side of the band it
        // falls on.
        for (int i = 1; i <= 15; ++i) EXPECT_EQ(lv.foundFlag(i), 0) << i;
    }
    // No lower bound: a second miss goes below zero, shown with Level 2's trailing space.
    LevelPlay two(2);
    // The score is a global shared by both fixtures and the misses above have already moved it, so
    // it is set here to make the result exactly 0 - 5 = -5.
    score_global = 0;
    two.game.tap(two.emptySpotAbove().x, two.emptySpotAbove().y);
    two.game.wait(0.7);
    EXPECT_EQ(score_global, -5);
    EXPECT_EQ(two.lv().scoreText(), "-5 ");
}

// Above the free band a tap on nothing costs 5 points, so silence there shows that the object
// swallowed the tap without being found. The test goes through an object not yet listed, one in
// flight and one already landed.
TEST(LevelPlay, TapsOnWaitingFlyingOrFoundObjectsDoNothing) {
    LevelPlay play(3);
    LevelScene& lv = play.lv();
    // A waiting object with nothing else over its home, above the band.
    int waiting = 0;
    // The second argument leaves object i itself out of the search, so 0 means that no other
    // object could take the tap in its place.
    for (int i = 1; i <= 15 && !waiting; ++i)
        if (!play.listed(i) && play.home(i).y > 200 && play.lowestObjectAt(play.home(i), i) == 0) waiting = i;
    ASSERT_NE(waiting, 0);
    const int flying = play.clearListed();
    ASSERT_NE(flying, 0);
    play.tapHome(flying);
    const int score = score_global;  // the "+10" is still on its way
    play.game.clearAudio();

    // The place is a function and not a point because the flying picture moves: its position has
    // to be read right before the tap. The cases depend on their order, since the last one lets
    // 0.8 s pass and the one before it needs the flight to have just begun.
    struct Case {
        const char* what;
        std::function<engine::Point()> where;
    } cases[] = {
        {"waiting object at home", [&] { return play.home(waiting); }},
        {"flying object while it grows at home", [&] { return lv.objectPicture(flying)->getPosition(); }},
        {"flying object in mid-air", [&] {
             play.game.wait(0.8);
             return lv.objectPicture(flying)->getPosition();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Point p = c.where();
        play.game.tap(p.x, p.y);
        EXPECT_TRUE(effects(play.game).empty());
        EXPECT_TRUE(labelsWith(&lv, "-5").empty());
        EXPECT_EQ(lv.foundFlag(waiting), 0);
    }
    // Together with the 0.8 s above this is longer than the flight, so the object has landed and
    // its "+10" has been counted.
    play.game.wait(3.0);
    ASSERT_EQ(lv.foundCount(flying), 1);
    // Found: hidden on its old slot (in the band); its home is empty now.
    const engine::Point slot = lv.objectPicture(flying)->getPosition();
    play.game.tap(slot.x, slot.y);
    EXPECT_TRUE(effects(play.game).empty());
    EXPECT_EQ(score_global, score + 10) << "only the find's own +10";
    for (int i = 1; i <= 15; ++i)
        if (i != flying) {
            EXPECT_EQ(lv.foundFlag(i), 0) << i;
        }
}

// Tries seeds until the pick lists two objects whose boxes overlap at home, taps the shared area,
// and expects one find per tap, lower number first.
TEST(LevelPlay, OfOverlappingListedObjectsTheLowerNumberWins) {
    // Look for a pick where two listed objects overlap at home.
    for (uint64_t seed = 1; seed < 60; ++seed) {
        LevelPlay play(1, seed);
        LevelScene& lv = play.lv();
        const std::vector<int> panel = play.panel();
        for (int a : panel)
            for (int b : panel) {
                // Visits each pair once and makes a the lower number, the one expected to win.
                if (a >= b) continue;
                const engine::Rect ra = lv.objectPicture(a)->boundingBox();
                const engine::Rect rb = lv.objectPicture(b)->boundingBox();
                if (!ra.intersects(rb)) continue;
                // The overlap runs from the larger of the two starts to the smaller of the two
                // ends. With x spans 100 to 160 and 140 to 200 it is 140 to 160, and the tap goes
                // to the middle, 150.
                const float x0 = std::max(ra.origin.x, rb.origin.x), x1 = std::min(ra.origin.x + ra.size.width, rb.origin.x + rb.size.width);
                const float y0 = std::max(ra.origin.y, rb.origin.y), y1 = std::min(ra.origin.y + ra.size.height, rb.origin.y + rb.size.height);
                const engine::Point p((x0 + x1) / 2, (y0 + y1) / 2);
                if (play.lowestObjectAt(p) != a) continue;  // an unlisted lower object would only hide the case
                play.game.clearAudio();
                play.game.tap(p.x, p.y);
                EXPECT_EQ(lv.foundFlag(a), 1) << a << " under " << b;
                EXPECT_EQ(lv.foundFlag(b), 0) << b;
                EXPECT_EQ(play.foundTotal(), 1) << "one find per tap";
                EXPECT_EQ(effects(play.game), std::vector<std::string>{"correct.ogg"});
                // The next tap there takes the other one.
                play.game.tap(p.x, p.y);
                // The first object has barely left its home, but it is already found and no longer
                // holds the tap, so the same point now reaches b.
                EXPECT_EQ(lv.foundFlag(b), 1);
                // One overlapping pair settles the rule. The failure below is reached only when
                // seeds 1 to 59 give no usable pair.
                return;
            }
    }
    FAIL() << "no pick with two overlapping listed objects";
}

// Plays a level up to its last object, then checks the moment the last flight lands, the closing
// seconds in which input is off, and the change of scene. The level number, the effect stop and
// the log line differ between the cases.
TEST(LevelPlay, FifteenthFindCompletesTheLevel) {
    struct Case {
        int level;
        double flight;
        bool stopsEffects;
        bool logsScore;
    } cases[] = {{1, 3.0, true, false}, {2, 2.6, false, true}, {7, 3.0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LevelPlay play(c.level);
        LevelScene& lv = play.lv();
        // Known starting values make the writes of the completion visible: the hints must go from
        // 40 to 41, and level from 0 to the number of the level played.
        hint_global = 40;
        level = 0;
        const std::vector<int> found = play.findAllButOne();
        ASSERT_EQ(found.size(), 14u) << "the last find is tapped below";
        ASSERT_EQ(play.panel().size(), 1u);
        const int last = play.panel()[0];
        EXPECT_FALSE(lv.isCompletionStarted());
        // The last find's own +10 is included, because it arrives 0.6 s after the tap, well before
        // the flight ends and the completion begins.
        const int score = score_global + 10;
        play.game.clearAudio();
        play.game.clearLog();
        play.tapHome(last);
        play.game.frames(framesIn(c.flight) - 4);
        EXPECT_FALSE(lv.isCompletionStarted()) << "the last flight has not ended";
        play.game.frames(3);
        ASSERT_TRUE(lv.isCompletionStarted());
        EXPECT_EQ(hint_global, 41);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(score_global, score) << "completion does not touch the score";
        EXPECT_FALSE(lv.isTouchEnabled());
        // Stopping the effects is recorded in the same list as the sounds, so the comparison also
        // fixes the order: where the stop happens, it comes before Particle.ogg and does not cut
        // it off.
        std::vector<std::string> fx = effects(play.game);
        std::vector<std::string> expected = {"correct.ogg"};
        if (c.stopsEffects) expected.push_back("stopAllEffects");
        expected.push_back("Particle.ogg");
        EXPECT_EQ(fx, expected);
        EXPECT_EQ(play.game.countLog(std::to_string(score_global)), c.logsScore ? 1 : 0);
        const auto done = labelsWith(&lv, "level " + std::to_string(c.level) + " completed");
        ASSERT_EQ(done.size(), 1u);
        EXPECT_FALSE(done[0]->isVisible()) << "the label only carries the delay";
        EXPECT_EQ(done[0]->getAnchorPoint(), engine::Point(0, 0.5f));
        EXPECT_FLOAT_EQ(done[0]->getScale(), design_space::meanScale());
        EXPECT_FLOAT_EQ(done[0]->fontSize(), 60);
        bool gold = false;
        for (engine::ParticleSystem* p : particlesOf(&lv))
            gold |= p->getPosition() == design_space::at(515, 384) && p->getScale() == 1.0f;
        EXPECT_TRUE(gold) << "gold particles at the centre, unscaled";

        // Taps are off: nothing reacts during the closing seconds.
        const int hints = hint_global;
        play.tapCentre(lv.hintButton());
        EXPECT_EQ(hint_global, hints);

        // The level stays on screen for 3.0 s after the completion starts. The scene is checked
        // just before that moment and again just after it.
        play.game.frames(framesIn(3.0) - 4);
        EXPECT_TRUE(play.game.sceneIs("Level" + std::to_string(c.level) + "Scene"));
        // Cleared right before the switch, so that the list below holds the one screen name sent
        // by the change of scene.
        play.game.clearJava();
        play.game.frames(4);
        EXPECT_TRUE(play.game.sceneIs("LevelCompletedScene")) << play.game.sceneName();
        EXPECT_EQ(test::screensSent(play.game), std::vector<std::string>{"Brambleton_LevelCompletedScene"});
        EXPECT_EQ(engine::Director::shared().stackDepth(), 1u) << "the completed screen replaces the level";
    }
}

TEST(LevelPlay, ClockRunningOutDuringTheClosingSecondsShowsNoFailedScreen) {
    // The countdown stops when the completion begins, so a player who found
    // all fifteen is never shown the failed screen.
    LevelPlay play(6);
    LevelScene& lv = play.lv();
    ASSERT_EQ(play.findAllButOne().size(), 14u);
    const int last = play.panel().at(0);
    // Caps the wait at 180 s worth of frames, so a clock that never shows 00:05 fails the
    // assertion after the loop and does not hang the test.
    int guard = 0;
    while (lv.timerText() != "00:05" && guard++ < framesIn(180)) play.game.frame();
    ASSERT_EQ(lv.timerText(), "00:05");
    play.game.clearJava();
    play.tapHome(last);  // lands at 00:02, the clock would end a second later
    bool failedShown = false;
    // About 3 s of flight and 3 s of closing fit into 7 s with some to spare. The scene is looked
    // at after every frame, because a failed screen could come and go before the end.
    for (int f = 0; f < framesIn(7.0); ++f) {
        play.game.frame();
        failedShown |= play.game.sceneIs("LevelFailedScene");
        if (play.game.sceneIs("LevelCompletedScene")) break;
    }
    EXPECT_FALSE(failedShown);
    EXPECT_TRUE(play.game.sceneIs("LevelCompletedScene")) << play.game.sceneName();
    // The screen names sent to Java are a second witness: they would show a failed screen even if
    // it was replaced within a single frame.
    for (const std::string& name : test::screensSent(play.game)) EXPECT_NE(name, "Brambleton_LevelFailedScene");
    EXPECT_EQ(level, 6);
}

TEST(LevelPlay, TapsAreTakenInTheLayerOfASqueezedScene) {
    // With the banner squeeze the scene is drawn shorter; a tap where an
    // object is drawn finds it, and the free band follows the layer too.
    LevelPlay play(14);
    // The level is opened again after the squeeze is set, and lv is fetched after that, so it
    // refers to the squeezed scene and not to the one the fixture opened first.
    play.game.javaScaleMyView("70");
    ASSERT_TRUE(play.game.open("Level14Scene"));
    LevelScene& lv = play.lv();
    ASSERT_LT(lv.getParent()->getScaleY(), 0.75f);
    // Picks the lowest-lying listed object that a tap at its home would really find, with no
    // lower-numbered object over it.
    int target = 0;
    for (int i : play.panel())
        if (play.lowestObjectAt(play.home(i)) == i && (!target || play.home(i).y < play.home(target).y)) target = i;
    ASSERT_NE(target, 0);
    // Homes are in layer coordinates and taps in window coordinates, so the point has to go
    // through the scaled parent first. Tapping the home directly would miss the place where the
    // object is drawn.
    const engine::Point drawn = lv.convertToWorldSpace(play.home(target));
    ASSERT_FALSE(lv.objectPicture(target)->boundingBox().containsPoint(drawn)) << "the squeeze must matter here";
    play.game.tap(drawn.x, drawn.y);
    EXPECT_EQ(lv.foundFlag(target), 1);
    EXPECT_EQ(play.foundTotal(), 1);
    const engine::Point empty = play.emptySpotAbove();
    const engine::Point emptyDrawn = lv.convertToWorldSpace(empty);
    play.game.clearAudio();
    play.game.tap(emptyDrawn.x, emptyDrawn.y);
    EXPECT_EQ(test::effects(play.game), std::vector<std::string>{"incorrect.ogg"}) << "a miss in layer terms";
}

// Finds the objects one at a time. Seven are listed at the start and eight wait, so the first
// eight finds each bring in a new one and the remaining seven leave their slots empty.
TEST(LevelPlay, AfterTheEighthFindThePanelEmptiesSlotBySlot) {
    LevelPlay play(11);
    LevelScene& lv = play.lv();
    std::set<int> shown;
    for (int i : play.panel()) shown.insert(i);
    for (int k = 1; k <= 15; ++k) {
        SCOPED_TRACE("find " + std::to_string(k));
        int target = 0;
        for (int i : play.panel())
            if (!lv.foundFlag(i)) {
                target = i;
                break;
            }
        ASSERT_NE(target, 0);
        play.tapHome(target);
        play.game.wait(3.1);
        for (int i : play.panel()) shown.insert(i);
        // After find 8 this is min(7, 7) = 7, after find 9 it is 6, and after find 15 it is 0.
        EXPECT_EQ(play.panel().size(), size_t(std::min(7, 15 - k)));
        if (k == 8) {
            EXPECT_EQ(shown.size(), 15u) << "every object has been listed once";
        }
    }
    // The last wait ends about 0.1 s after the landing, inside the 3 s of closing, so the level
    // scene behind lv is still there to be asked.
    EXPECT_TRUE(lv.isCompletionStarted());
}

// Stored progress at the edge of the int range: the score and the hints stop
// there (a wrap would turn the best score into the worst) and are stored back
// as they stand.
TEST(LevelPlay, ScoreAndHintsStopAtTheEdgesOfTheIntRange) {
    struct Case {
        // INT_MAX - 3 plus 10 and INT_MIN + 2 minus 5 would both leave the range, so they must
        // stop at the edge. The two exact edges must not move at all.
        int stored;
        bool find;  // a find (+10) or a miss above the free band (-5)
    } cases[] = {{INT_MAX, true}, {INT_MAX - 3, true}, {INT_MIN, false}, {INT_MIN + 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored a=" << c.stored << (c.find ? ", a find" : ", a miss"));
        LevelPlay play(1);
        // What a launch reads: the stored values come back with the foreground.
        play.game.background();
        // Written while the game is in the background, because going there stores the current
        // score under the same key and would overwrite an earlier value.
        play.game.settings().setInt("a", c.stored);
        play.game.settings().flush();
        play.game.foreground();
        ASSERT_EQ(score_global, c.stored);
        if (c.find) {
            const int i = play.clearListed();
            ASSERT_NE(i, 0);
            play.tapHome(i);
            ASSERT_EQ(play.lv().foundFlag(i), 1);
        } else {
            const engine::Point p = play.emptySpotAbove();
            play.game.tap(p.x, p.y);
        }
        // The score changes when the label arrives at 0.6 s, so 0.7 s is enough for both the find
        // and the miss.
        play.game.wait(0.7);
        const int edge = c.find ? INT_MAX : INT_MIN;
        EXPECT_EQ(score_global, edge);
        EXPECT_EQ(play.lv().scoreText(), std::to_string(edge));
        play.game.background();
        EXPECT_EQ(play.game.settings().getInt("a", 0), edge);
        play.game.foreground();
    }
}

// A win normally adds one hint; at INT_MAX the count has to stay where it is.
TEST(LevelPlay, AWonLevelGrantsNoHintPastTheIntRange) {
    LevelPlay play(2);
    hint_global = INT_MAX;
    ASSERT_EQ(play.findAllButOne().size(), 14u);
    play.tapHome(play.panel().at(0));
    // Long enough for Level 2's 2.6 s flight, yet short of the further 3 s after which the
    // completed screen replaces the level.
    play.game.wait(3.1);
    ASSERT_TRUE(play.lv().isCompletionStarted());
    EXPECT_EQ(hint_global, INT_MAX);
}
