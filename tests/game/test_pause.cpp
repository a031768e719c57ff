// The pause overlay over a level: its layout, the paths of its state table
// (shown, hidden, removed), the half-second its buttons are off, the menu
// item, and the level's back key.
#include <gtest/gtest.h>

#include "LevelScenes.h"
#include "PauseScene.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/director/Transitions.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "tests/game/LevelFixture.h"

using test::effects;
using test::framesIn;
using test::LevelPlay;

namespace {

// The overlay's item centre in window points (the overlay sits at the level's origin).
engine::Point itemAt(engine::MenuItem* item) {
    return item->getParent()->convertToWorldSpace(item->getPosition());
}

// The item's box in window points (its menu and the overlay are unscaled).
engine::Rect windowBox(engine::MenuItem* item) {
    engine::Rect box = item->boundingBox();
    box.origin = item->getParent()->convertToWorldSpace(box.origin);
    return box;
}

void tapItem(LevelPlay& play, engine::MenuItem* item) {
    const engine::Point p = itemAt(item);
    play.game.tap(p.x, p.y);
}

std::vector<PauseScene*> overlaysOf(LevelScene& lv) {
    std::vector<PauseScene*> out;
    for (engine::Node* child : lv.getChildren())
        if (auto* p = dynamic_cast<PauseScene*>(child)) out.push_back(p);
    return out;
}

// The countdown's digits as seconds left ("02:59" -> 179).
int secondsShown(LevelScene& lv) {
    const std::string t = lv.timerText();
    return std::stoi(t.substr(0, t.find(':'))) * 60 + std::stoi(t.substr(t.find(':') + 1));
}

struct Paused {
    LevelPlay play;
    int frames = 1;  // since set-up
    explicit Paused(int n) : play(n) {}
    // Runs to `seconds` of running time after set-up, then taps pause.
    PauseScene* pauseAt(double seconds) {
        const int target = framesIn(seconds);
        play.game.frames(target - frames);
        frames = target;
        play.tapCentre(play.lv().pauseButton());
        frames += 2;
        return *pauseGlobalOf(play.number());
    }
    void wait(double seconds) {
        play.game.wait(seconds);
        frames += framesIn(seconds);
    }
};

}  // namespace

TEST(Pause, PauseButtonLaysTheOverlayOverTheLevel) {
    Paused p(3);
    LevelScene& lv = p.play.lv();
    p.play.game.clearAudio();
    p.play.game.clearJava();
    PauseScene* overlay = p.pauseAt(2.5);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay, pause_three);
    EXPECT_EQ(overlay->getParent(), &lv);
    EXPECT_EQ(overlay->getZOrder(), 500);
    EXPECT_EQ(overlay->getPosition(), engine::Point(0, 0));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(lv.isPauseOpen());
    EXPECT_EQ(effects(p.play.game), std::vector<std::string>{"Button.ogg"});
    EXPECT_EQ(test::screensSent(p.play.game), std::vector<std::string>{"Brambleton_PauseScene"});
    EXPECT_EQ(p.play.game.countJava("mainScreenFalse"), 1);

    const float s = design_space::meanScale();
    struct Case {
        engine::MenuItem* item;
        float designX, designY;
    } items[] = {{overlay->backgroundItem(), 512, 384}, {overlay->menuItem(), 622, 270}, {overlay->resumeItem(), 422, 270}};
    for (const Case& c : items) {
        const engine::Point want = design_space::at(c.designX, c.designY);
        EXPECT_NEAR(itemAt(c.item).x, want.x, 1e-3);
        EXPECT_NEAR(itemAt(c.item).y, want.y, 1e-3);
    }
    EXPECT_FLOAT_EQ(overlay->backgroundItem()->getScaleX(), 480.0f / 1024);
    EXPECT_FLOAT_EQ(overlay->backgroundItem()->getScaleY(), 320.0f / 768);
    EXPECT_FLOAT_EQ(overlay->resumeItem()->getScale(), s);
    EXPECT_FALSE(overlay->resumeItem()->isEnabled());
    EXPECT_FALSE(overlay->menuItem()->isEnabled());

    // The buttons grow to s x 1.1 in their first cycle and stay there.
    p.wait(5.2);
    EXPECT_TRUE(overlay->resumeItem()->isEnabled());
    EXPECT_TRUE(overlay->menuItem()->isEnabled());
    EXPECT_FLOAT_EQ(overlay->resumeItem()->getScale(), s * 1.1f);
    EXPECT_FLOAT_EQ(overlay->menuItem()->getScale(), s * 1.1f);
}

TEST(Pause, ShownOverlayStopsTheClockAndTakesEveryTap) {
    Paused p(5);
    LevelScene& lv = p.play.lv();
    const int target = p.play.clearListed();
    ASSERT_NE(target, 0);
    PauseScene* overlay = p.pauseAt(70.5);
    ASSERT_NE(overlay, nullptr);
    const std::string shown = lv.timerText();
    EXPECT_EQ(shown, "01:51");
    p.wait(10.0);
    EXPECT_EQ(lv.timerText(), shown) << "no time passes while paused";
    // A tap on an object under the overlay never reaches the level.
    ASSERT_FALSE(windowBox(overlay->resumeItem()).containsPoint(p.play.home(target)));
    ASSERT_FALSE(windowBox(overlay->menuItem()).containsPoint(p.play.home(target)));
    p.play.game.clearAudio();
    p.play.tapHome(target);
    EXPECT_EQ(lv.foundFlag(target), 0);
    EXPECT_TRUE(effects(p.play.game).empty());
    p.play.game.clearAudio();
    tapItem(p.play, overlay->resumeItem());
    EXPECT_EQ(effects(p.play.game), std::vector<std::string>{"Button.ogg"});
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->getParent(), &lv) << "hidden, not removed";
    EXPECT_TRUE(lv.isPauseOpen()) << "the flag stays";
    // The next tick comes a second after the resume, from the digits shown.
    p.play.game.frames(framesIn(1.0) - 4);
    EXPECT_EQ(lv.timerText(), shown);
    p.play.game.frames(4);
    EXPECT_EQ(lv.timerText(), "01:50");
    // Taps reach the level again; the hidden overlay's items take none.
    p.play.tapHome(target);
    EXPECT_EQ(lv.foundFlag(target), 1);
}

TEST(Pause, BackKeyPathsOfTheOverlay) {
    // Removed while shown, the overlay takes its resume button with it: the
    // back key restarts the clock as resume does. Removed while hidden, the
    // clock was already running and keeps one tick a second.
    struct Case {
        const char* what;
        int level;
        bool resumeFirst;
    } cases[] = {{"back while shown", 11, false},
                 {"back while shown, digits in the globals", 1, false},
                 {"back while hidden", 11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paused p(c.level);
        LevelScene& lv = p.play.lv();
        PauseScene* overlay = p.pauseAt(20.5);
        ASSERT_NE(overlay, nullptr);
        p.wait(0.6);
        if (c.resumeFirst) tapItem(p.play, overlay->resumeItem());
        const int before = secondsShown(lv);
        p.play.game.clearAudio();
        p.play.game.back();
        EXPECT_TRUE(p.play.game.sceneIs(engine::format("Level%dScene", c.level))) << "the first press only removes the overlay";
        EXPECT_TRUE(overlaysOf(lv).empty());
        EXPECT_FALSE(lv.isPauseOpen());
        EXPECT_TRUE(effects(p.play.game).empty());
        if (!c.resumeFirst) {
            // The next tick comes a second after the back key, from the digits shown.
            p.play.game.frames(framesIn(1.0) - 4);
            EXPECT_EQ(secondsShown(lv), before) << "no tick before a second has passed";
            p.play.game.frames(4);
            EXPECT_EQ(secondsShown(lv), before - 1);
            p.wait(5.0);
            EXPECT_EQ(secondsShown(lv), before - 6) << "one tick a second from then on";
        } else {
            p.wait(5.0);
            EXPECT_EQ(secondsShown(lv), before - 5) << "still one tick a second";
        }
        // Taps reach the level again.
        const int target = p.play.clearListed();
        ASSERT_NE(target, 0);
        p.play.tapHome(target);
        EXPECT_EQ(lv.foundFlag(target), 1);
        // A second press leaves for the level selection at once.
        p.play.game.back();
        EXPECT_TRUE(p.play.game.sceneIs("LevelSelectionScene")) << p.play.game.sceneName();
    }
}

TEST(Pause, ClockAfterPauseAndBackRunsOutAndTheLevelIsLost) {
    // The fault this guards against: the countdown frozen for good, so a
    // level paused and closed with the back key could never be lost.
    Paused p(4);
    LevelScene& lv = p.play.lv();
    p.pauseAt(100.5);
    p.wait(0.6);
    p.play.game.back();
    const int left = secondsShown(lv);
    ASSERT_GT(left, 0);
    p.wait(left - 0.5);
    EXPECT_EQ(secondsShown(lv), 1);
    EXPECT_TRUE(p.play.game.sceneIs("Level4Scene"));
    p.wait(1.0);
    EXPECT_EQ(lv.timerText(), "00:00");
    EXPECT_TRUE(p.play.game.sceneIs("LevelFailedScene")) << p.play.game.sceneName();
}

TEST(Pause, ButtonsTakeNoTapDuringTheirFirstHalfSecond) {
    struct Case {
        const char* what;
        bool resume;
    } cases[] = {{"resume", true}, {"menu", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paused p(7);
        PauseScene* overlay = p.pauseAt(1.5);
        ASSERT_NE(overlay, nullptr);
        engine::MenuItem* item = c.resume ? static_cast<engine::MenuItem*>(overlay->resumeItem()) : overlay->menuItem();
        p.play.game.frames(framesIn(0.2));
        p.play.game.clearAudio();
        tapItem(p.play, item);
        EXPECT_TRUE(effects(p.play.game).empty());
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_TRUE(p.play.game.sceneIs("Level7Scene"));
        p.play.game.frames(framesIn(0.3));
        tapItem(p.play, item);
        EXPECT_EQ(effects(p.play.game), std::vector<std::string>{"Button.ogg"});
        if (c.resume) {
            EXPECT_FALSE(overlay->isVisible());
        } else {
            EXPECT_TRUE(p.play.game.sceneIs("Transition"));
            auto* fade = dynamic_cast<engine::TransitionScene*>(p.play.game.scene());
            ASSERT_NE(fade, nullptr);
            EXPECT_EQ(fade->kind(), engine::TransitionKind::FadeColor);
            EXPECT_FLOAT_EQ(fade->duration(), 1.0f);
            p.play.game.wait(1.1);
            EXPECT_TRUE(p.play.game.sceneIs("LevelSelectionScene")) << "the menu item does not replay the level";
        }
    }
}

TEST(Pause, PausingAgainOverAHiddenOverlayMakesASecond) {
    Paused p(13);
    LevelScene& lv = p.play.lv();
    PauseScene* first = p.pauseAt(3.5);
    p.wait(0.6);
    tapItem(p.play, first->resumeItem());
    PauseScene* second = p.pauseAt(double(p.frames) / 60.0 + 0.5);
    ASSERT_NE(second, first);
    EXPECT_EQ(pause_thirteen, second);
    EXPECT_EQ(overlaysOf(lv), (std::vector<PauseScene*>{first, second}));
    EXPECT_FALSE(first->isVisible());
    // The back key removes the one the global names.
    p.play.game.back();
    EXPECT_EQ(overlaysOf(lv), std::vector<PauseScene*>{first});
    EXPECT_TRUE(p.play.game.sceneIs("Level13Scene"));
}

TEST(Pause, BackKeyRemovesOnlyAnOverlayOfItsOwnLevel) {
    // The global may name an overlay that is not (or no longer) in this level.
    Paused p(1);
    LevelScene& lv = p.play.lv();
    PauseScene* own = p.pauseAt(1.5);
    ASSERT_NE(own, nullptr);
    PauseScene* elsewhere = PauseScene::create();
    ASSERT_NE(elsewhere, nullptr);
    elsewhere->retain();
    pause_one = elsewhere;
    p.play.game.back();
    EXPECT_EQ(overlaysOf(lv), std::vector<PauseScene*>{own}) << "nothing of this level named: nothing removed";
    EXPECT_FALSE(lv.isPauseOpen());
    EXPECT_EQ(elsewhere->getParent(), nullptr);
    EXPECT_TRUE(p.play.game.sceneIs("Level1Scene"));
    pause_one = nullptr;
    elsewhere->release();
}

TEST(Pause, LastFlightLandingUnderTheOverlayStillCompletes) {
    // Flights go on under the overlay; a resume after the completion began
    // must not bring the countdown back.
    Paused p(8);
    LevelScene& lv = p.play.lv();
    ASSERT_EQ(p.play.findAllButOne().size(), 14u);
    const int last = p.play.panel().at(0);
    p.frames = -1000000;  // no longer counted
    p.play.tapHome(last);
    p.play.tapCentre(lv.pauseButton());
    PauseScene* overlay = pause_eight;
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isVisible());
    p.play.game.wait(3.0);
    ASSERT_TRUE(lv.isCompletionStarted()) << "landed under the overlay";
    const std::string digits = lv.timerText();
    tapItem(p.play, overlay->resumeItem());
    EXPECT_FALSE(overlay->isVisible());
    p.play.game.wait(1.5);
    EXPECT_EQ(lv.timerText(), digits) << "no tick after the completion began";
    p.play.game.wait(1.6);
    EXPECT_TRUE(p.play.game.sceneIs("LevelCompletedScene")) << p.play.game.sceneName();
    EXPECT_EQ(level, 8);
}
