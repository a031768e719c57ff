// Banner adaptation: the squeeze on a report, the anchor of new scenes, the
// hand-over of the stored squeeze at every replace and push.
#include <gtest/gtest.h>

#include "Globals.h"
#include "MainScreenScene.h"
#include "ScreenAdaptation.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/director/Transitions.h"
#include "engine/scene/SceneRoot.h"
#include "tests/support/GameHarness.h"

using test::GameHarness;

namespace {

// The squeeze for a report, computed as the game must: the division in float,
// the addition in double, rounded to float.
float squeezeFor(float percent) { return static_cast<float>(static_cast<double>(percent / 100.0f) + 0.01); }

// The anchor is the point the squeeze leaves in place. With y at 1 the top edge stays put and the
// strip comes free at the bottom, for a bottom banner; y at 0 does the reverse.
const engine::Point kTop(0.5f, 1.0f);
const engine::Point kBottom(0.5f, 0.0f);

// A launched game with the banner edge set as the Java side would after launch.
void setBannerAtBottom(GameHarness& game, bool bottom) {
    // Only the stored key changes here and no report is sent. The launched scene already exists by
    // then, so a test that expects kTop on it shows that the report itself reads the key and moves
    // the anchor.
    game.settings().setBool("Ad_Gravity_Bottom", bottom);
}

}  // namespace

TEST(Adaptation, ReportSqueezesRunningSceneAwayFromBanner) {
    // For "90" the sum is 90 / 100 + 0.01 = 0.91. Text that is no number counts as 0 and gives
    // 0.01, so even then the scene keeps a sliver of height.
    struct Case {
        bool bannerAtBottom;
        const char* text;
        float approx;  // the value a reader expects
        engine::Point anchor;
        const char* edgeLine;  // extra line for a top banner, or nullptr
    } cases[] = {
        {true, "90", 0.91f, kTop, nullptr},
        {false, "90", 0.91f, kBottom, "Scale :e 90.000000"},
        {true, "100", 1.01f, kTop, nullptr},
        {true, "85", 0.86f, kTop, nullptr},
        {true, "0", 0.01f, kTop, nullptr},
        {false, "0", 0.01f, kBottom, "Scale :e 0.000000"},
        {true, "abc", 0.01f, kTop, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("bottom=%d report=%s", c.bannerAtBottom, c.text));
        GameHarness game;
        setBannerAtBottom(game, c.bannerAtBottom);
        engine::Scene* scene = game.scene();
        game.clearLog();

        game.javaScaleMyView(c.text);
        // ScalePixels holds the percentage the report has just left behind, so s follows what the
        // game parsed. The hand-written approx then pins that value independently; without it a
        // wrong parse would agree with itself.
        const float s = squeezeFor(ScalePixels);
        EXPECT_FLOAT_EQ(s, c.approx);
        EXPECT_EQ(scene->getAnchorPoint(), c.anchor);
        EXPECT_EQ(scene->numberOfRunningActions(), 1u) << "a 0.5 s scale-to runs";
        EXPECT_EQ(game.settings().getFloat("Scale_Ratio"), s);
        EXPECT_EQ(game.countLog(c.edgeLine ? c.edgeLine : "Scale :e"), c.edgeLine ? 1 : 0);
        // Once computed, once read back after the flush.
        EXPECT_EQ(game.countLog(engine::format("Scale : %f", s)), 2);

        // Distances from 1 are compared, not the scales themselves, because "100" ends at 1.01 and
        // so stretches the scene slightly while the other reports shrink it.
        game.frames(15);  // a quarter second: on the way
        const float midway = scene->getScaleY();
        EXPECT_GT(std::abs(midway - 1.0f), 0.0f);
        EXPECT_LT(std::abs(midway - 1.0f), std::abs(s - 1.0f));
        // Together with the 15 frames above this makes 31, one more than the 30 frames of a
        // half-second action, so the squeeze has ended and left the running count at zero.
        game.frames(16);
        EXPECT_FLOAT_EQ(scene->getScaleY(), s);
        EXPECT_EQ(scene->getScaleX(), 1.0f);
        EXPECT_EQ(scene->numberOfRunningActions(), 0u);
    }
}

// A report is the share of the screen the game may use: below 0 it would turn
// the scene over, above 100 stretch it past the screen. Each is taken between
// 0 and 100, with a line, and otherwise handled as any report.
TEST(Adaptation, ReportsOutsideTheScreenAreTakenAsItsEdges) {
    // The last case does not fit in 32 bits. Its expected line shows 2147483648, which is what the
    // largest 32-bit int, 2147483647, becomes when rounded to float.
    struct Case {
        bool bannerAtBottom;
        const char* text;
        float share;            // the percentage the squeeze is computed from
        const char* clampLine;  // nullptr: the report is a share already
    } cases[] = {
        {true, "-50", 0, "ScaleMyView: -50 percent is no share of the screen; taken as 0"},
        {false, "-50", 0, "ScaleMyView: -50 percent is no share of the screen; taken as 0"},
        {true, "-2147483648", 0, "ScaleMyView: -2147483648 percent is no share of the screen; taken as 0"},
        {true, "0", 0, nullptr},
        {false, "0", 0, nullptr},
        {true, "100", 100, nullptr},
        {false, "100", 100, nullptr},
        {true, "101", 100, "ScaleMyView: 101 percent is no share of the screen; taken as 100"},
        {true, "300", 100, "ScaleMyView: 300 percent is no share of the screen; taken as 100"},
        {false, "300", 100, "ScaleMyView: 300 percent is no share of the screen; taken as 100"},
        {false, "99999999999", 100, "ScaleMyView: 2147483648 percent is no share of the screen; taken as 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("bottom=%d report=%s", c.bannerAtBottom, c.text));
        GameHarness game;
        setBannerAtBottom(game, c.bannerAtBottom);
        engine::Scene* scene = game.scene();
        // An anchor that is neither edge, so the check after the report cannot pass on a value the
        // scene already had.
        scene->setAnchorPoint(engine::Point(0.2f, 0.3f));
        game.clearLog();

        game.javaScaleMyView(c.text);
        // Computed from the table's share and not from ScalePixels, so that the limiting itself is
        // tested: "300" must give 100 / 100 + 0.01 = 1.01, and "-50" must give 0.01.
        const float s = squeezeFor(c.share);
        EXPECT_EQ(scene->getAnchorPoint(), c.bannerAtBottom ? kTop : kBottom);
        EXPECT_EQ(game.countLogContaining("no share of the screen"), c.clampLine ? 1 : 0);
        if (c.clampLine) {
            EXPECT_EQ(game.countLog(c.clampLine), 1);
        }
        // The top-banner line carries the percentage after limiting, so "300" is logged here as
        // 100.000000, while the clamp line above still names the reported number.
        EXPECT_EQ(game.countLog(engine::format("Scale :e %f", c.share)), c.bannerAtBottom ? 0 : 1);
        EXPECT_EQ(game.countLog(engine::format("Scale : %f", s)), 2);
        EXPECT_EQ(game.settings().getFloat("Scale_Ratio"), s);
        game.wait(0.6);
        EXPECT_EQ(scene->getScaleY(), s);
        EXPECT_GT(scene->getScaleY(), 0.0f) << "never turned over";
        // The upper bound is 1.01 and not 1, because the added 0.01 also applies to a full-screen
        // report.
        EXPECT_LE(scene->getScaleY(), squeezeFor(100)) << "never past the screen";
        EXPECT_EQ(scene->getScaleX(), 1.0f);
    }
}

TEST(Adaptation, RepeatedReportOnSameSceneOnlyResetsAnchor) {
    GameHarness game;
    engine::Scene* scene = game.scene();
    game.javaScaleMyView("90");
    game.wait(1.0);
    // The first squeeze has to be over before the repeat is sent. An action still running would
    // spoil the check below that the second "90" starts none.
    ASSERT_EQ(scene->getScaleY(), squeezeFor(90)) << "the squeeze must end exactly on its target";

    // A sentinel shows whether "Scale_Ratio" is written again.
    game.settings().setFloat("Scale_Ratio", 0.25f);
    // Moved off the edge so that the repeated report has something to put back; the anchor is the
    // one thing it is expected to change.
    scene->setAnchorPoint(engine::Point(0.2f, 0.3f));
    game.clearLog();
    game.javaScaleMyView("90");
    EXPECT_EQ(scene->getAnchorPoint(), kTop);
    EXPECT_EQ(scene->numberOfRunningActions(), 0u);
    EXPECT_EQ(game.settings().getFloat("Scale_Ratio"), 0.25f);
    // A report that squeezes logs this line twice, once computed and once read back. One line
    // means the value was worked out but not stored again.
    EXPECT_EQ(game.countLog(engine::format("Scale : %f", squeezeFor(90))), 1) << "no read-back line";

    // A different report squeezes again, from where the scene is.
    game.javaScaleMyView("80");
    // The scene stands at 0.91 and the new target is 0.81, so this time an action must start and
    // the sentinel must be overwritten.
    EXPECT_EQ(scene->numberOfRunningActions(), 1u);
    EXPECT_EQ(game.settings().getFloat("Scale_Ratio"), squeezeFor(80));
    game.wait(0.6);
    EXPECT_FLOAT_EQ(scene->getScaleY(), squeezeFor(80));
}

TEST(Adaptation, NextScreenTakesStoredSqueezeAtOnce) {
    struct Case {
        bool bannerAtBottom;
        engine::Point anchor;
    } cases[] = {{true, kTop}, {false, kBottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bannerAtBottom ? "banner at bottom" : "banner at top");
        GameHarness game;
        setBannerAtBottom(game, c.bannerAtBottom);
        game.javaScaleMyView("90");
        game.wait(0.6);
        engine::Scene* old = game.scene();
        // Replacing makes the director let go of the old scene, and its scale is still read
        // afterwards, so the test holds its own reference until the end of the case.
        old->retain();

        engine::Director::shared().replaceScene(MainScreenScene::scene());
        // The replacement becomes the running scene only with the next frame. Looking at the
        // waiting scene now proves that the hand-over happens inside replaceScene, before anything
        // is drawn at the wrong height.
        engine::Scene* next = engine::Director::shared().getNextScene();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->getScaleY(), squeezeFor(90)) << "no animation for the incoming scene";
        EXPECT_EQ(next->getScaleX(), 1.0f);
        EXPECT_EQ(next->getAnchorPoint(), c.anchor);
        EXPECT_EQ(old->getScaleY(), 1.0f) << "the outgoing scene is reset";
        game.frame();
        EXPECT_TRUE(game.sceneIs("MainScreenScene"));
        EXPECT_EQ(game.scene()->numberOfRunningActions(), 0u);
        old->release();
    }
}

TEST(Adaptation, SceneReplacedMidSqueezeIsLeftAtFullHeight) {
    GameHarness game;
    game.javaScaleMyView("90");
    // Twelve frames are 0.2 s of the 0.5 s squeeze, so the scene is caught between full height and
    // 0.91 with its action still running.
    game.frames(12);
    engine::Scene* old = game.scene();
    old->retain();
    ASSERT_NE(old->getScaleY(), 1.0f);

    engine::Director::shared().replaceScene(MainScreenScene::scene());
    game.frame();
    EXPECT_EQ(old->getScaleY(), 1.0f);
    // Resetting the scale alone would not be enough: an action left on the scene could shrink it
    // again later. The one-second wait below outlasts the 0.3 s that remained.
    EXPECT_EQ(old->numberOfRunningActions(), 0u);
    EXPECT_EQ(game.scene()->getScaleY(), squeezeFor(90));
    game.wait(1.0);
    EXPECT_EQ(old->getScaleY(), 1.0f) << "the stopped squeeze does not come back";
    EXPECT_EQ(game.scene()->getScaleY(), squeezeFor(90));
    old->release();
}

TEST(Adaptation, PushedSceneTakesStoredSqueezeToo) {
    GameHarness game;
    // Written straight to the settings with no report sent, so the pushed scene can only have got
    // 0.7 from the stored key.
    game.settings().setFloat("Scale_Ratio", 0.7f);
    // No retain is needed here, because a pushed-over scene stays on the director's stack, as the
    // depth of 2 at the end confirms.
    engine::Scene* splash = game.scene();
    engine::Director::shared().pushScene(MainScreenScene::scene());
    game.frame();
    EXPECT_EQ(game.scene()->getScaleY(), 0.7f);
    EXPECT_EQ(splash->getScaleY(), 1.0f);
    EXPECT_EQ(engine::Director::shared().stackDepth(), 2u);
}

// With the key never stored the anchor is the same as for false, so a fresh install is treated as
// having its banner at the top.
TEST(Adaptation, ConstructionAnchorFollowsBannerEdge) {
    struct Case {
        bool stored;      // whether "Ad_Gravity_Bottom" is stored at all
        bool bottom;
        engine::Point anchor;
    } cases[] = {{true, true, kTop}, {true, false, kBottom}, {false, false, kBottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::format("stored=%d bottom=%d", c.stored, c.bottom));
        GameHarness::Config config;
        config.launch = false;
        GameHarness game(config);
        if (c.stored) game.settings().setBool("Ad_Gravity_Bottom", c.bottom);
        engine::Scene* plain = engine::Scene::create();
        EXPECT_EQ(plain->getAnchorPoint(), c.anchor);
        EXPECT_TRUE(plain->isIgnoreAnchorPointForPosition()) << "the anchor is only the squeeze pivot";
        EXPECT_EQ(MainScreenScene::scene()->getAnchorPoint(), c.anchor);
        // A transition is itself a scene, so the construction rule has to reach it as well;
        // otherwise a squeeze during a fade would pivot on the wrong point.
        engine::TransitionScene* fade =
            engine::createTransition(engine::TransitionKind::FadeColor, 1.0f, engine::Scene::create());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->getAnchorPoint(), c.anchor);
    }
}

TEST(Adaptation, TransitionIsSqueezedAndHandsSqueezeToIncomingScene) {
    GameHarness game;
    game.javaScaleMyView("90");
    game.wait(0.6);
    engine::Scene* incoming = MainScreenScene::scene();
    // Held by the test so that the pointer can still be compared and read after the transition
    // that carried it is gone.
    incoming->retain();
    engine::Director::shared().replaceScene(
        engine::createTransition(engine::TransitionKind::FadeColor, 1.0f, incoming));
    game.frame();
    ASSERT_TRUE(game.sceneIs("Transition"));
    EXPECT_EQ(game.scene()->getScaleY(), squeezeFor(90));

    // A report while the transition runs squeezes the transition.
    game.javaScaleMyView("80");
    EXPECT_EQ(game.scene()->numberOfRunningActions(), 1u);
    // Long enough for both the 1 s fade and the 0.5 s squeeze. The incoming scene must end at
    // 0.81, the value stored during the fade, and not at the 0.91 in force when the fade began.
    game.wait(1.2);
    EXPECT_TRUE(game.sceneIs("MainScreenScene"));
    EXPECT_EQ(game.scene(), incoming);
    EXPECT_EQ(incoming->getScaleY(), squeezeFor(80));
    incoming->release();
}

TEST(Adaptation, RulesApplyWithoutLaunchOnceInstalled) {
    GameHarness::Config config;
    config.launch = false;
    GameHarness game(config);
    // Both keys are stored before either scene is made, so the hooks are the only difference
    // between the two scenes compared below.
    engine::Director::shared().reset();  // drops the hooks
    game.settings().setBool("Ad_Gravity_Bottom", true);
    game.settings().setFloat("Scale_Ratio", 0.5f);
    engine::Scene* before = engine::Scene::create();
    EXPECT_NE(before->getAnchorPoint(), kTop) << "no rule without the hooks";

    installScreenAdaptation();
    engine::Scene* after = engine::Scene::create();
    EXPECT_EQ(after->getAnchorPoint(), kTop);
    // The very first scene run takes the stored squeeze too, with no earlier scene to hand it
    // over.
    engine::Director::shared().runWithScene(after);
    EXPECT_EQ(after->getScaleY(), 0.5f);
}

TEST(Adaptation, SceneCoveredMidSqueezeDoesNotResumeItWhenUncovered) {
    GameHarness game;
    engine::Scene* splash = game.scene();
    game.javaScaleMyView("90");
    game.frames(10);
    engine::Director::shared().pushScene(MainScreenScene::scene());
    game.frame();
    EXPECT_EQ(splash->getScaleY(), 1.0f);
    // Popping does not apply the stored 0.91 to the scene that comes back: it returns at the full
    // height it was given when covered. The wait runs past the rest of the interrupted half
    // second.
    engine::Director::shared().popScene();
    game.wait(1.0);
    ASSERT_EQ(game.scene(), splash);
    EXPECT_EQ(splash->getScaleY(), 1.0f) << "the covered scene's squeeze was stopped, not paused";
    EXPECT_EQ(splash->numberOfRunningActions(), 0u);
}
