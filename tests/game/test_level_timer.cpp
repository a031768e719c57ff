// The countdown (texts, the time-out and the failed screen pushed over the
// level) and the hint button.
#include <gtest/gtest.h>

#include "LevelScenes.h"
#include "tests/game/LabelSearch.h"
#include "tests/game/LevelFixture.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"

using test::effects;
using test::framesIn;
using test::LevelPlay;

namespace {

// Runs frames until `ticks` countdown ticks have happened since set-up (the
// first frame after set-up ran with the scene's opening).
void runToTick(LevelPlay& play, int ticks, int& framesSinceSetUp) {
    // Ticks are counted from set-up, not from the previous call: at 60 frames a tick, tick 180 is
    // frame 10800. The caller's counter is updated for the next call, so tick numbers must rise
    // from one call to the next.
    const int target = ticks * 60;
    play.game.frames(target - framesSinceSetUp);
    framesSinceSetUp = target;
}

// Counts the direct children that are particle systems with z order 500 and the mean scale,
// standing exactly at the given point. Each match adds 1, so two hints on one object give 2.
int hintMarks(LevelScene& lv, engine::Point at) {
    int n = 0;
    for (engine::Node* child : lv.getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
            n += p->getZOrder() == 500 && p->getPosition() == at && p->getScale() == design_space::meanScale();
    return n;
}

}  // namespace

TEST(LevelCountdown, TicksOncePerSecondFromThreeMinutes) {
    // One level that counts in the globals and one that counts in its own scene.
    for (int n : {1, 8}) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelPlay play(n);
        LevelScene& lv = play.lv();
        int frames = 1;
        play.game.frames(58);
        EXPECT_EQ(lv.timerText(), "03:00") << "set-up text";
        EXPECT_EQ(lv.secondsLeft(), 1) << "no tick before one second";
        // The digits show 181 minus the tick number in seconds: tick 52 leaves 129, which is 2:09,
        // and tick 172 leaves 9. The rows sit around the places where a minute is borrowed or a
        // leading zero appears.
        struct Case {
            int tick;
            const char* text;
            int minutes, seconds;
        } cases[] = {{1, "03:00", 3, 0}, {2, "02:59", 2, 59}, {52, "02:09", 2, 9},
                     {61, "02:00", 2, 0}, {62, "01:59", 1, 59}, {171, "00:10", 0, 10},
                     {172, "00:09", 0, 9}, {180, "00:01", 0, 1}};
        for (const Case& c : cases) {
            runToTick(play, c.tick, frames);
            EXPECT_EQ(lv.timerText(), c.text) << "tick " << c.tick;
            EXPECT_EQ(lv.minutesLeft(), c.minutes) << "tick " << c.tick;
            EXPECT_EQ(lv.secondsLeft(), c.seconds) << "tick " << c.tick;
            // Level 1 keeps its digits in the globals, the others in the scene.
            EXPECT_EQ(minutes, n == 1 ? c.minutes : 3) << "tick " << c.tick;
            EXPECT_EQ(seconds, n == 1 ? c.seconds : 1) << "tick " << c.tick;
        }
        EXPECT_TRUE(play.game.sceneIs("Level" + std::to_string(n) + "Scene"));
    }
}

TEST(LevelCountdown, TheHundredAndEighthyFirstTickPushesTheFailedScreen) {
    LevelPlay play(9);
    // Kept as a pointer and used after the failed screen appears. That works because the level
    // stays on the stack under the pushed scene.
    LevelScene* lv = &play.lv();
    // Values chosen to be recognisable, so the checks below can tell that the time-out neither
    // resets nor recomputes them.
    score_global = 35;
    hint_global = 12;
    level = 4;
    int frames = 1;
    runToTick(play, 180, frames);
    // Stops one frame short of tick 181, to show that the level is still running at that point.
    play.game.frames(59);
    EXPECT_TRUE(play.game.sceneIs("Level9Scene"));
    // Emptied here so that the only screen name found later is the failed screen's.
    play.game.clearJava();
    play.game.frame();  // tick 181
    EXPECT_EQ(lv->timerText(), "00:00");
    const auto up = test::labelsWith(lv, "Times up");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]->getPosition(), engine::Point(0, 0));
    EXPECT_EQ(up[0]->getAnchorPoint(), engine::Point(0, 0.5f));
    EXPECT_TRUE(up[0]->isVisible());
    // The label is checked right after the tick, and the scene one frame later, once the push has
    // taken effect.
    play.game.frame();
    EXPECT_TRUE(play.game.sceneIs("LevelFailedScene")) << play.game.sceneName();
    EXPECT_EQ(engine::Director::shared().stackDepth(), 2u) << "pushed over the level";
    // The bottom scene still holds the very same layer object, so the level was covered and not
    // rebuilt.
    EXPECT_EQ(engine::Director::shared().sceneStack().front()->getChildren().front(), lv);
    EXPECT_EQ(test::screensSent(play.game), std::vector<std::string>{"Brambleton_LevelFailedScene"});
    EXPECT_EQ(score_global, 35);
    EXPECT_EQ(hint_global, 12);
    EXPECT_EQ(level, 4);
    EXPECT_EQ(startlevel, 9);
    // The covered level never ticks again.
    play.game.wait(5.0);
    EXPECT_EQ(lv->timerText(), "00:00");
    EXPECT_EQ(lv->minutesLeft(), 0);
    EXPECT_EQ(lv->secondsLeft(), 0);
    EXPECT_EQ(engine::Director::shared().stackDepth(), 2u);
}

TEST(LevelHints, EachTapSpendsOneHintOnTheLowestListedObject) {
    LevelPlay play(4);
    LevelScene& lv = play.lv();
    hint_global = 3;
    const std::vector<int> panel = play.panel();
    // The lowest object number, which need not be the leftmost slot, because the panel keeps the
    // order of the draw.
    const int first = *std::min_element(panel.begin(), panel.end());
    play.game.clearAudio();
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 2);
    EXPECT_EQ(lv.hintText(), "2 ") << "the hint label takes a trailing space";
    EXPECT_EQ(effects(play.game), std::vector<std::string>{"Hint.ogg"});
    EXPECT_EQ(hintMarks(lv, play.home(first)), 1);
    // Hints are not remembered: the same object again.
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 1);
    // The first mark is still there when the second is added, so the count at this point reaches
    // 2.
    EXPECT_EQ(hintMarks(lv, play.home(first)), 2);
    // While it flies the next listed object is marked.
    play.tapHome(first);
    // The tap has to reach this object and set its found flag, or the next hint would mark it
    // again instead of the second one.
    ASSERT_EQ(lv.foundFlag(first), 1) << "its home is covered by a lower object; pick another seed";
    std::vector<int> rest;
    for (int i : panel)
        if (i != first) rest.push_back(i);
    const int second = *std::min_element(rest.begin(), rest.end());
    play.game.clearAudio();
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 0);
    EXPECT_EQ(hintMarks(lv, play.home(second)), 1);
    EXPECT_EQ(effects(play.game), std::vector<std::string>{"Hint.ogg"});
    // None left: nothing at all.
    play.game.clearAudio();
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 0);
    EXPECT_EQ(lv.hintText(), "0 ");
    EXPECT_TRUE(effects(play.game).empty());
    // Still one mark: a tap with no hints left adds nothing and does not take the counter below
    // zero.
    EXPECT_EQ(hintMarks(lv, play.home(second)), 1);
}

TEST(LevelHints, NothingToMarkWhileEveryListedObjectFlies) {
    LevelPlay play(10);
    LevelScene& lv = play.lv();
    hint_global = 5;
    for (int tap = 0; tap < 7; ++tap) {
        // Zero can mean that nothing was found, since object numbers start at 1.
        int target = 0;
        for (int i : play.panel())
            if (!lv.foundFlag(i)) {
                target = i;
                break;
            }
        ASSERT_NE(target, 0);
        play.tapHome(target);
    }
    ASSERT_EQ(play.foundTotal(), 7) << "all seven in the air";
    // Still growing at their homes during the first half-second: found all the same.
    for (int i : play.panel()) ASSERT_TRUE(lv.isAtHome(i)) << i;
    play.game.clearAudio();
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 5);
    // The label is rewritten only when a hint is spent, so it keeps its set-up text although
    // hint_global was set to 5.
    EXPECT_EQ(lv.hintText(), "999") << "label untouched";
    EXPECT_TRUE(effects(play.game).empty());
    // In mid-air, likewise.
    play.game.wait(1.0);
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 5);
    // Once a slot is refilled there is something to mark again.
    play.game.wait(2.1);
    play.tapCentre(lv.hintButton());
    EXPECT_EQ(hint_global, 4);
}

TEST(LevelHints, OnlyLevelOnesHintLabelActsAsHintButton) {
    for (int n : {1, 2, 12}) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelPlay play(n);
        LevelScene& lv = play.lv();
        hint_global = 9;
        const engine::Rect box = lv.hintLabel()->boundingBox();
        const engine::Point centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        // The tap point must lie outside both buttons, so that a hint spent in level 1 can only
        // come from the label itself.
        ASSERT_FALSE(lv.hintButton()->boundingBox().containsPoint(centre));
        ASSERT_FALSE(lv.pauseButton()->boundingBox().containsPoint(centre));
        play.game.clearAudio();
        play.game.tap(centre.x, centre.y);
        // Level 1 drops from 9 to 8; in levels 2 and 12 the same tap spends nothing and plays no
        // sound.
        EXPECT_EQ(hint_global, n == 1 ? 8 : 9);
        EXPECT_EQ(effects(play.game), n == 1 ? std::vector<std::string>{"Hint.ogg"} : std::vector<std::string>{});
        EXPECT_EQ(score_global, 0) << "an ordinary tap in the free band costs nothing";
    }
}
