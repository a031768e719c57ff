// The level-completed and level-failed screens: layout, the buttons in their
// test order, touches outside, the back key, and where each leads.
#include <gtest/gtest.h>

#include "LevelCompletedScene.h"
#include "LevelFailedScene.h"
#include "LevelScenes.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/game/LevelFixture.h"

using test::effects;
using test::GameHarness;

namespace {

// boundingBox() is in the parent's coordinates while tap() takes window points, so the result can
// be tapped directly only while the scene is unscaled. The squeezed-scene test passes it through
// convertToWorldSpace first.
engine::Point centreOf(engine::Node* node) {
    const engine::Rect b = node->boundingBox();
    return engine::Point(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
}

// Opens a result screen with `level` / `startlevel` set as a level would leave them.
template <class Screen>
Screen* openScreen(GameHarness& game, const char* name, int levelValue, int startValue) {
    // Both globals must be set before the open, because the completed screen depends on `level`
    // from the start: with 15 its next button is already gone. The open is checked with EXPECT,
    // since gtest's ASSERT macros need a void function; callers therefore check the returned
    // pointer themselves.
    level = levelValue;
    startlevel = startValue;
    EXPECT_TRUE(game.open(name));
    // Dropping what the opening itself caused lets a later effects() list hold just the sounds of
    // the test's own taps.
    game.clearAudio();
    game.clearJava();
    return game.layerAs<Screen>();
}

// Gives the transition now on stage, or null when the current scene is an ordinary one. The
// duration checked here is what callers rely on: a wait of 1.1 s outlasts the 1.0 s fade.
engine::TransitionScene* runningFade(GameHarness& game) {
    auto* t = dynamic_cast<engine::TransitionScene*>(game.scene());
    if (!t) return nullptr;
    EXPECT_EQ(t->kind(), engine::TransitionKind::FadeColor);
    EXPECT_FLOAT_EQ(t->duration(), 1.0f);
    return t;
}

// A node that is no sprite, or a sprite without a texture, gives "", so comparing with a file name
// fails instead of crashing.
std::string textureOf(engine::Node* node) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite && sprite->getTexture() ? sprite->getTexture()->key : "";
}

}  // namespace

// Compares each screen's children one by one with a table of design positions. The harness is
// opened directly here, not through openScreen, because that helper would clear the Java calls
// this test reads at the end.
TEST(ResultScreens, LayoutOfBothScreens) {
    const float s = design_space::meanScale();
    // Full pictures stretch per axis from 1024 x 768 to 480 x 320, so x scales by 0.46875 and y by
    // about 0.4167. The buttons use the one mean scale on both axes and keep their proportions.
    const float fx = 480.0f / 1024, fy = 320.0f / 768;
    struct Node {
        const char* file;  // "" for the title label
        float x, y;
        bool full;
    };
    struct Case {
        const char* screen;
        const char* title;
        // Kept in child order, since the loop pairs entry k with child k. All have z order 0, so
        // moving an entry means the screen adds its nodes in another order.
        std::vector<Node> nodes;
    } cases[] = {
        {"LevelCompletedScene", "LEVEL COMPLETED",
         {{"PauseScreen_bg.png", 512, 384, true}, {"Pauseframe.png", 512, 384, true},
          {"level-completd.png", 512, 484, true}, {"", 512, 484, false}, {"replay.png", 420, 230, false},
          {"next.png", 512, 340, false}, {"menu.png", 600, 230, false}}},
        {"LevelFailedScene", "LEVEL FAILED",
         {{"PauseScreen_bg.png", 512, 384, true}, {"Pauseframe.png", 512, 384, true},
          {"level-failed.png", 512, 484, true}, {"", 512, 484, false}, {"replay.png", 422, 250, false},
          {"menu.png", 600, 250, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        GameHarness game;
        // Any level whose completed screen shows next would do; 15 would hide and move that button
        // and break the table.
        level = 3;
        game.clearJava();
        ASSERT_TRUE(game.open(c.screen));
        engine::Node* layer = game.firstLayer();
        ASSERT_NE(layer, nullptr);
        const auto& kids = layer->getChildren();
        // Has to stop the test on a mismatch, because c.nodes is indexed by the children's count
        // below.
        ASSERT_EQ(kids.size(), c.nodes.size());
        for (size_t k = 0; k < kids.size(); ++k) {
            const Node& want = c.nodes[k];
            SCOPED_TRACE(want.file);
            EXPECT_EQ(kids[k]->getPosition(), design_space::at(want.x, want.y));
            EXPECT_EQ(kids[k]->getZOrder(), 0);
            // The title is a hidden label at the same spot as the title picture. It has no
            // texture, so it skips the picture checks that follow.
            if (*want.file == '\0') {
                auto* label = dynamic_cast<engine::Label*>(kids[k]);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getString(), c.title);
                EXPECT_FLOAT_EQ(label->fontSize(), 70);
                EXPECT_FALSE(label->isVisible()) << "the title picture carries the title";
                EXPECT_EQ(label->getColor().r, 239);
                EXPECT_EQ(label->getColor().b, 8);
                continue;
            }
            EXPECT_EQ(textureOf(kids[k]), want.file);
            EXPECT_TRUE(kids[k]->isVisible());
            EXPECT_FLOAT_EQ(kids[k]->getScaleX(), want.full ? fx : s);
            EXPECT_FLOAT_EQ(kids[k]->getScaleY(), want.full ? fy : s);
        }
        EXPECT_EQ(test::screensSent(game), std::vector<std::string>{std::string("Brambleton_") + c.screen});
        EXPECT_EQ(game.countJava("mainScreenFalse"), 1);
        EXPECT_EQ(game.countLog("missing file: GROBOLD.ttf"), 0);
    }
}

// Taps one button per case and looks at the scene straight afterwards. Next and replay switch at
// once, so the level is already there; menu is still in its fade, which shows as "Transition".
TEST(ResultScreens, CompletedScreenLeadsOnFromLevel) {
    struct Case {
        const char* what;
        int level;
        const char* button;  // next, replay, menu
        const char* lands;   // scene right after the tap; "" = stays
    } cases[] = {
        {"next after 7", 7, "next", "Level8Scene"},
        {"next after 14", 14, "next", "Level15Scene"},
        {"replay 7", 7, "replay", "Level7Scene"},
        {"replay 15", 15, "replay", "Level15Scene"},
        {"menu", 4, "menu", "Transition"},
        {"next with level 0", 0, "next", ""},
        {"replay with level 16", 16, "replay", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness game;
        // startlevel is 2 in every case and matches none of the levels, so a button going by
        // startlevel instead of `level` would land in the wrong place: replay after 7 must give
        // Level7Scene, not Level2Scene.
        auto* done = openScreen<LevelCompletedScene>(game, "LevelCompletedScene", c.level, 2);
        ASSERT_NE(done, nullptr);
        engine::Node* button = std::string(c.button) == "next" ? done->nextButton()
                               : std::string(c.button) == "replay" ? done->replayButton()
                                                                   : done->menuButton();
        const engine::Point p = centreOf(button);
        game.tap(p.x, p.y);
        // Expected for the out-of-range cases too: with level 0 or 16 the button still sounds, but
        // no scene opens.
        EXPECT_EQ(effects(game), std::vector<std::string>{"Button.ogg"});
        EXPECT_EQ(game.sceneName(), *c.lands ? c.lands : "LevelCompletedScene");
        if (std::string(c.lands) == "Transition") {
            ASSERT_NE(runningFade(game), nullptr);
            game.wait(1.1);
            EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
        }
    }
}

TEST(ResultScreens, AfterLevelFifteenThereIsNoNextButton) {
    GameHarness game;
    auto* done = openScreen<LevelCompletedScene>(game, "LevelCompletedScene", 15, 15);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->nextButton()->isVisible());
    // Hiding alone would not prove that the button's box is out of reach of a tap, so its position
    // is checked as well.
    EXPECT_EQ(done->nextButton()->getPosition(), design_space::at(2000000, 2000000));
    // Where it stands for the other levels, a tap finds nothing.
    const engine::Point where = design_space::at(512, 340);
    // If replay or menu covered this point, the tap would set them off and say nothing about next.
    ASSERT_FALSE(done->replayButton()->boundingBox().containsPoint(where));
    ASSERT_FALSE(done->menuButton()->boundingBox().containsPoint(where));
    game.tap(where.x, where.y);
    EXPECT_TRUE(effects(game).empty());
    EXPECT_TRUE(game.sceneIs("LevelCompletedScene"));
}

TEST(ResultScreens, OverlappingButtonsActInTheirTestOrder) {
    // Completed screen: next before replay before menu, on the real layout.
    struct Case {
        int level;
        // The buttons exist only once the loop has opened a screen, so the table holds functions
        // that fetch them. The spelled-out return type gives every lambda the same signature.
        engine::Node* (*first)(LevelCompletedScene*);
        engine::Node* (*second)(LevelCompletedScene*);
        const char* lands;
    } cases[] = {
        {7, [](LevelCompletedScene* d) -> engine::Node* { return d->nextButton(); },
         [](LevelCompletedScene* d) -> engine::Node* { return d->replayButton(); }, "Level8Scene"},
        {7, [](LevelCompletedScene* d) -> engine::Node* { return d->nextButton(); },
         [](LevelCompletedScene* d) -> engine::Node* { return d->menuButton(); }, "Level8Scene"},
        // The moved-away next button of level 15 no longer shadows replay.
        {15, [](LevelCompletedScene* d) -> engine::Node* { return d->replayButton(); },
         [](LevelCompletedScene* d) -> engine::Node* { return d->nextButton(); }, "Level15Scene"},
    };
    for (const Case& c : cases) {
        GameHarness game;
        auto* done = openScreen<LevelCompletedScene>(game, "LevelCompletedScene", c.level, 1);
        ASSERT_NE(done, nullptr);
        // A point inside both boxes (for level 15: where next would stand over replay).
        const engine::Rect a = c.first(done)->boundingBox();
        // At level 15 the real next button is far away and `second` is not called. A 62 x 62 box
        // around next's usual place, 31 to each side, takes its part.
        const engine::Rect b = c.level == 15 ? engine::Rect(design_space::at(512, 340).x - 31, design_space::at(512, 340).y - 31, 62, 62)
                                             : c.second(done)->boundingBox();
        // The overlap runs from the larger of the two near edges to the smaller of the two far
        // ones: spans 10..40 and 30..60 share 30..40, tapped at 35. Boxes that do not meet give x0
        // >= x1 or y0 >= y1, and the asserts below stop the test.
        const float x0 = std::max(a.origin.x, b.origin.x), x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
        const float y0 = std::max(a.origin.y, b.origin.y), y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        game.tap((x0 + x1) / 2, (y0 + y1) / 2);
        EXPECT_EQ(effects(game), std::vector<std::string>{"Button.ogg"}) << "one button acts";
        EXPECT_TRUE(game.sceneIs(c.lands)) << game.sceneName();
    }
    // Failed screen: menu before replay. Its buttons do not overlap as laid
    // out, so the menu is moved over the replay button.
    GameHarness game;
    // Replay would lead to level 5 and menu to the level selection, so the scene reached tells
    // which button acted.
    auto* failed = openScreen<LevelFailedScene>(game, "LevelFailedScene", 2, 5);
    ASSERT_NE(failed, nullptr);
    failed->menuButton()->setPosition(failed->replayButton()->getPosition());
    const engine::Point p = centreOf(failed->replayButton());
    game.tap(p.x, p.y);
    EXPECT_EQ(effects(game), std::vector<std::string>{"Button.ogg"});
    // Replay on this screen fades as well, so the fade decides nothing; only the scene after it
    // does.
    ASSERT_NE(runningFade(game), nullptr);
    game.wait(1.1);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << "menu acted, not replay";
}

TEST(ResultScreens, TouchOutsideEveryButtonDoesNothing) {
    for (const char* name : {"LevelCompletedScene", "LevelFailedScene"}) {
        SCOPED_TRACE(name);
        GameHarness game;
        // Opened as a plain Layer, since the loop covers two screen classes and needs nothing but
        // a non-null result.
        ASSERT_NE(openScreen<engine::Layer>(game, name, 3, 3), nullptr);
        for (engine::Point p : {engine::Point(20, 300), engine::Point(460, 20), engine::Point(240, 20)}) {
            game.tap(p.x, p.y);
            EXPECT_TRUE(effects(game).empty());
            EXPECT_TRUE(game.sceneIs(name));
        }
    }
}

TEST(ResultScreens, BackKeyShowsTheLevelSelectionAtOnceWithoutSound) {
    for (const char* name : {"LevelCompletedScene", "LevelFailedScene"}) {
        SCOPED_TRACE(name);
        GameHarness game;
        ASSERT_NE(openScreen<engine::Layer>(game, name, 3, 3), nullptr);
        // Checked with no wait in between: a fade would still show as "Transition" here.
        game.back();
        EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << game.sceneName();
        EXPECT_TRUE(effects(game).empty());
    }
}

TEST(ResultScreens, FailedScreenReplaysStartlevelThroughAFade) {
    // Lose level 5 for real, with level 3 finished earlier.
    test::LevelPlay play(5);
    // Set after the level has started, so that `level` and startlevel differ. Replay has to follow
    // startlevel and return to 5, not 3.
    level = 3;
    // The clock starts at 03:00, which is 180 s; one more second makes sure that it has run out.
    play.game.wait(181.0);
    ASSERT_TRUE(play.game.sceneIs("LevelFailedScene")) << play.game.sceneName();
    // The failed screen lies on top of the lost level, which stays on the director's stack beneath
    // it. Leaving must remove both, hence the depth of 1 later on.
    ASSERT_EQ(engine::Director::shared().stackDepth(), 2u);
    auto* failed = play.game.layerAs<LevelFailedScene>();
    play.game.clearAudio();
    const engine::Point p = centreOf(failed->replayButton());
    play.game.tap(p.x, p.y);
    EXPECT_EQ(effects(play.game), std::vector<std::string>{"Button.ogg"});
    ASSERT_NE(runningFade(play.game), nullptr);
    play.game.wait(1.1);
    EXPECT_TRUE(play.game.sceneIs("Level5Scene")) << play.game.sceneName();
    EXPECT_EQ(engine::Director::shared().stackDepth(), 1u) << "the covered level is dropped";
    // A full clock shows that the level was built anew and not merely uncovered with its time used
    // up.
    EXPECT_EQ(play.lv().timerText(), "03:00");

    // With startlevel outside 1..15 the replay only sounds.
    GameHarness other;
    // `level` is a valid 3 here, so staying on the screen also shows that replay does not fall
    // back on it.
    auto* f = openScreen<LevelFailedScene>(other, "LevelFailedScene", 3, 0);
    const engine::Point q = centreOf(f->replayButton());
    other.tap(q.x, q.y);
    EXPECT_EQ(effects(other), std::vector<std::string>{"Button.ogg"});
    EXPECT_TRUE(other.sceneIs("LevelFailedScene"));
}

// Both ways out have to end at stack depth 1. A plain pop would uncover the lost level, and
// replacing just the top scene would leave it underneath.
TEST(ResultScreens, LeavingTheFailedScreenDropsTheCoveredLevel) {
    struct Case {
        const char* what;
        bool backKey;
    } cases[] = {{"menu button", false}, {"back key", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LevelPlay play(12);
        play.game.wait(181.0);
        ASSERT_TRUE(play.game.sceneIs("LevelFailedScene"));
        ASSERT_EQ(engine::Director::shared().stackDepth(), 2u);
        if (c.backKey) {
            play.game.back();
        } else {
            const engine::Point p = centreOf(play.game.layerAs<LevelFailedScene>()->menuButton());
            play.game.tap(p.x, p.y);
            // Only the menu button needs this wait; the back key changes the scene at once.
            play.game.wait(1.1);
        }
        EXPECT_TRUE(play.game.sceneIs("LevelSelectionScene")) << play.game.sceneName();
        EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    }
}

// With the scene scaled down, a button is drawn away from where its unscaled box lies in window
// points. The touch has to be converted into the layer's space before it is compared with the
// boxes.
TEST(ResultScreens, ButtonsActWhereTheyAreDrawnInASqueezedScene) {
    struct Case {
        const char* screen;
        const char* button;
        const char* lands;
    } cases[] = {
        {"LevelCompletedScene", "next", "Level5Scene"},
        {"LevelCompletedScene", "replay", "Level4Scene"},
        {"LevelFailedScene", "replay", "Transition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.button);
        GameHarness game;
        game.javaScaleMyView("80");  // a banner takes a fifth of the height
        // The two values differ so that each target is distinct: next gives 5 and replay on the
        // completed screen gives 4. The failed screen's replay is looked at during its fade, hence
        // "Transition" in the table.
        level = 4;
        startlevel = 6;
        ASSERT_TRUE(game.open(c.screen));
        engine::Node* layer = game.firstLayer();
        // The squeeze sits on the scene, the layer's parent. Without this check the test could
        // pass on an unscaled scene and prove nothing.
        ASSERT_LT(layer->getParent()->getScaleY(), 0.85f);
        engine::Node* button = nullptr;
        if (auto* done = dynamic_cast<LevelCompletedScene*>(layer))
            button = std::string(c.button) == "next" ? static_cast<engine::Node*>(done->nextButton()) : done->replayButton();
        else
            button = static_cast<LevelFailedScene*>(layer)->replayButton();
        // Where the player sees the button's centre.
        const engine::Point drawn = layer->convertToWorldSpace(centreOf(button));
        // Makes the case a real one: a hit test using raw window points would miss the button
        // here.
        ASSERT_FALSE(button->boundingBox().containsPoint(drawn)) << "the squeeze must move the button off its box";
        game.clearAudio();
        game.tap(drawn.x, drawn.y);
        EXPECT_EQ(effects(game), std::vector<std::string>{"Button.ogg"});
        EXPECT_TRUE(game.sceneIs(c.lands)) << game.sceneName();
    }
}
