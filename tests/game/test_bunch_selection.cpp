// The bunch selection: reachable by its scene function, its strip of three
// bunches, the press animation leading to the level selection, the back
// button and the back key.
#include <gtest/gtest.h>

#include <algorithm>

#include "BunchSelectionScene.h"
#include "FlowSupport.h"
#include "LumoButtonImage.h"
#include "LumoScrollview.h"
#include "ScreenRegistry.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using flowtest::effects;
using flowtest::javaMethods;
using test::GameHarness;

namespace {

// Factors from the 1024 x 768 layout to the 480 x 320 screen of these tests: 0.46875 across and
// about 0.41667 up. Positions are expected to use the factor of their own axis.
constexpr float kFullX = 480 / 1024.0f, kFullY = 320 / 768.0f;
// Buttons are scaled by the mean, about 0.44271, on both axes, which keeps their proportions
// although the two screen shapes differ.
constexpr float kMean = (kFullX + kFullY) / 2;

// Opens the screen by its registered name and returns its layer. The result may be null when
// another layer is running, so callers check it before use.
BunchSelectionScene* openBunches(GameHarness& game) {
    EXPECT_TRUE(game.open("BunchSelectionScene"));
    return game.layerAs<BunchSelectionScene>();
}

// Gives the point to tap. The middle is taken in the button's own unscaled coordinates and then
// converted, which brings in the scale and position of the button and its parents.
engine::Point centreOf(engine::Node* button) {
    const engine::Size size = button->getContentSize();
    return button->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
}

}  // namespace

TEST(BunchSelection, OpensThroughItsSceneFunctionWithItsStrip) {
    ASSERT_NE(screens::find("BunchSelectionScene"), nullptr);
    GameHarness game;
    // Drops the calls made by the launch, so the list below holds just what opening this screen
    // asks for, in order.
    game.clearJava();
    BunchSelectionScene* bunches = openBunches(game);
    ASSERT_NE(bunches, nullptr);
    EXPECT_EQ(javaMethods(game), (std::vector<std::string>{"mainScreenFalse", "sendScreen"}));
    EXPECT_EQ(flowtest::screensSent(game), std::vector<std::string>{"Brambleton_BunchSelectionScene"});

    LumoScroll* strip = bunches->scrollView();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->fetchCount(), 3);
    EXPECT_EQ(strip->direction(), SlideHorizontal);
    // Spacing 10; the row's width counts the pictures at W/1024.
    ASSERT_NE(bunches->bunchButton(3), nullptr);
    const float cardWidth = bunches->bunchButton(3)->getContentSize().width;
    // The row width uses the horizontal factor, while the cards are drawn at the mean. With a card
    // 200 wide, the half width is (3 * 200 * 0.46875 + 30) / 2 = 155.625, where 30 is one spacing
    // of 10 for each card.
    EXPECT_FLOAT_EQ(strip->halfRowWidth(), (3 * cardWidth * kFullX + 30) / 2);
    EXPECT_FLOAT_EQ(strip->menu()->getPositionY(), 360 * kFullY);
    const auto& row = strip->menu()->getChildren();
    ASSERT_EQ(row.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        LumoButtonImage* button = bunches->bunchButton(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(row[size_t(i - 1)], button);
        // Tags run from 1001 to 1003. LevelCall goes by the tag of its sender, so a changed number
        // would leave a bunch without an action.
        EXPECT_EQ(button->getTag(), 1000 + i);
        const std::string file = "bunch-" + std::to_string(i) + ".png";
        EXPECT_EQ(button->getNormalImage()->getTexture()->key, file);
        EXPECT_EQ(button->getSelectedImage()->getTexture()->key, file);
        EXPECT_FLOAT_EQ(button->getScaleX(), kMean);
        EXPECT_FLOAT_EQ(button->getScaleY(), kMean);
    }
    // Here the drawn width counts: a card 200 wide puts neighbouring centres 200 * 0.44271 + 10,
    // about 98.5, apart.
    EXPECT_FLOAT_EQ(centreOf(bunches->bunchButton(2)).x - centreOf(bunches->bunchButton(1)).x, cardWidth * kMean + 10);
    // Bunches are numbered from 1, so the numbers just outside both ends must give null.
    EXPECT_EQ(bunches->bunchButton(0), nullptr);
    EXPECT_EQ(bunches->bunchButton(4), nullptr);

    const engine::Point back = centreOf(bunches->backButton());
    EXPECT_FLOAT_EQ(back.x, 100 * kFullX);
    EXPECT_FLOAT_EQ(back.y, 680 * kFullY);
    EXPECT_FLOAT_EQ(bunches->backButton()->getScaleX(), kMean);
}

// Every bunch: enlarged by a tenth over 0.2 s, the click 0.1 s later, then
// the 1.0 s fade to the same level selection.
TEST(BunchSelection, EachBunchGrowsClicksAndFadesToTheLevelSelection) {
    // Each bunch needs a new game, because the press ends by leaving the screen.
    for (int i = 1; i <= 3; ++i) {
        GameHarness game;
        BunchSelectionScene* bunches = openBunches(game);
        ASSERT_NE(bunches, nullptr);
        LumoButtonImage* button = bunches->bunchButton(i);
        const engine::Point at = centreOf(button);
        // Sounds played while the screen opened are dropped, so that the click is the only effect
        // expected later.
        game.clearAudio();
        game.tap(at.x, at.y);
        EXPECT_TRUE(effects(game).empty()) << "the press itself is silent";
        // Half of the 0.2 s growth has passed, so the scale must lie strictly between its start
        // and its end. A jump straight to the final size would fail here.
        game.wait(0.1);
        EXPECT_GT(button->getScaleX(), kMean);
        EXPECT_LT(button->getScaleX(), 1.1f * kMean);
        game.wait(0.1);
        // The end value is 1.1 * 0.44271, about 0.487. It is reached in frame steps, so a small
        // tolerance is allowed.
        EXPECT_NEAR(button->getScaleX(), 1.1f * kMean, 1e-5) << i;
        EXPECT_TRUE(effects(game).empty());
        EXPECT_TRUE(game.sceneIs("BunchSelectionScene"));
        game.wait(0.1);
        EXPECT_EQ(effects(game), std::vector<std::string>{"Level Button.ogg"}) << i;
        game.frame();
        EXPECT_NEAR(button->getScaleX(), 1.1f * kMean, 1e-5) << "stays enlarged";
        flowtest::expectFadeTo(game, "LevelSelectionScene", 1.0f);
    }
}

// Calls the handler directly with tags it must ignore: 1000 and 1004 lie just outside the valid
// range, and 1 is a bunch number without the 1000 added.
TEST(BunchSelection, OtherTagsDoNothing) {
    GameHarness game;
    BunchSelectionScene* bunches = openBunches(game);
    ASSERT_NE(bunches, nullptr);
    LumoButtonImage* button = bunches->bunchButton(1);
    for (int tag : {1000, 1004, 1}) {
        button->setTag(tag);
        bunches->LevelCall(button);
        // Longer than the 0.3 s that a real press takes to grow and click, so an animation started
        // by mistake would have changed the scale by now.
        game.wait(0.5);
        EXPECT_FLOAT_EQ(button->getScaleX(), kMean) << tag;
        EXPECT_TRUE(game.sceneIs("BunchSelectionScene")) << tag;
    }
    // A call without a sender must also be ignored, and must not read a tag from it.
    bunches->LevelCall(nullptr);
    game.frame();
    EXPECT_TRUE(game.sceneIs("BunchSelectionScene"));
}

// The two ways back differ in target and manner: the button clicks and fades to the main screen,
// while the key goes to the level selection at once and in silence. Each part builds its own game,
// since each leaves the screen.
TEST(BunchSelection, BackButtonFadesToTheMainScreenBackKeyJumpsToTheLevels) {
    {
        GameHarness game;
        BunchSelectionScene* bunches = openBunches(game);
        ASSERT_NE(bunches, nullptr);
        const engine::Point back = centreOf(bunches->backButton());
        game.clearAudio();
        game.tap(back.x, back.y);
        // The click, then the main screen's own title tune as it is built.
        EXPECT_EQ(effects(game), (std::vector<std::string>{"Setting Button.ogg", "Brambleton.ogg"}));
        flowtest::expectFadeTo(game, "MainScreenScene", 0.5f);
    }
    {
        GameHarness game;
        ASSERT_NE(openBunches(game), nullptr);
        game.clearAudio();
        game.back();
        EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << game.sceneName();
        EXPECT_EQ(flowtest::runningTransition(game), nullptr);
        EXPECT_TRUE(game.audioCalls().empty()) << "no sound";
        // A depth of 1 shows that the level selection replaced this scene and was not pushed on
        // top of it.
        EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    }
}
