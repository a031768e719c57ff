// The level selection: set-up order on the Java side, the fifteen buttons and
// their tags, starting a level from the strip, the back button and back key.
#include <gtest/gtest.h>

#include "FlowSupport.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "LumoScrollview.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using flowtest::effects;
using flowtest::javaMethods;
using test::GameHarness;

namespace {

// Height, in points of the 480 x 320 window, at which the strip is dragged and its buttons are
// pressed, so the tests only have to work out x.
constexpr float kRowY = 150;

// The surface is twice the 480 x 320 window each way, so a whole point becomes a whole pixel: x =
// 470 is pixel 940.
GameHarness::Config exactSurface() {  // touch points survive the trip to pixels
    GameHarness::Config config;
    config.surfaceWidth = 960;
    config.surfaceHeight = 640;
    return config;
}

// Uses EXPECT because gtest's fatal ASSERT macros cannot be used in a function that returns a
// value. A failed opening is recorded but does not stop the test, so callers check the pointer
// themselves before using it.
LevelSelectionScene* openSelection(GameHarness& game) {
    EXPECT_TRUE(game.open("LevelSelectionScene"));
    return game.layerAs<LevelSelectionScene>();
}

// A drag of 400 points to the left in steps of 10: no coast, no button fires.
void dragLeft400(GameHarness& game) {
    // Starts near the right edge so that forty steps of 10 end at x = 70, still inside the 480
    // point wide window.
    float x = 470;
    game.touchDown(0, x, kRowY);
    // x is lowered before each call, so the first move goes to 460 and the last to 70. The release
    // then comes where the finger already rests.
    for (int i = 0; i < 40; ++i) game.touchMove(0, x -= 10, kRowY);
    game.touchUp(0, x, kRowY);
}

}  // namespace

TEST(LevelSelection, SetUpAsksTheJavaSideInOrderWithTwoFullScreenAds) {
    GameHarness game;
    for (int visit = 1; visit <= 2; ++visit) {
        // Emptied before each opening, so the second visit has to send the whole sequence again,
        // both ad requests included.
        game.clearJava();
        ASSERT_NE(openSelection(game), nullptr);
        EXPECT_EQ(javaMethods(game), (std::vector<std::string>{"mainScreenFalse", "showMore", "showInterstitialAd",
                                                               "showInterstitialAd", "sendScreen"}))
            << "visit " << visit;
        EXPECT_EQ(flowtest::screensSent(game), std::vector<std::string>{"Brambleton_LevelSelectionScene"});
    }
}

TEST(LevelSelection, FifteenButtonsWithTagsAndPicturesInTagOrder) {
    GameHarness game;
    LevelSelectionScene* selection = openSelection(game);
    ASSERT_NE(selection, nullptr);
    // Stretch from the 1024 x 768 design to the 480 x 320 window: 0.46875 across and about 0.41667
    // up. Level buttons take each factor on its own axis; the back button takes their mean, about
    // 0.44271.
    const float fullX = 480 / 1024.0f, fullY = 320 / 768.0f;
    const auto& row = selection->scrollView()->menu()->getChildren();
    // Has to stop the test on a mismatch, since the loop below indexes the row up to 14.
    ASSERT_EQ(row.size(), 15u);
    for (int n = 1; n <= 15; ++n) {
        LumoButtonImage* button = selection->levelButton(n);
        ASSERT_NE(button, nullptr) << n;
        EXPECT_EQ(row[size_t(n - 1)], button) << n;
        EXPECT_EQ(button->getTag(), 1000 + n);
        // Numbering restarts with the second pattern: button 10 shows Bunch1_10.png and button 11
        // shows Bunch2_1.png.
        const std::string picture = n <= 10 ? "Bunch1_" + std::to_string(n) + ".png"
                                            : "Bunch2_" + std::to_string(n - 10) + ".png";
        EXPECT_EQ(button->getNormalImage()->getTexture()->key, picture) << n;
        EXPECT_EQ(button->getSelectedImage(), nullptr) << "normal picture only";
        EXPECT_FLOAT_EQ(button->getScaleX(), fullX);
        EXPECT_FLOAT_EQ(button->getScaleY(), fullY);
    }
    // The lookup counts from 1, and the numbers just outside 1 to 15 must give null rather than a
    // neighbouring button.
    EXPECT_EQ(selection->levelButton(0), nullptr);
    EXPECT_EQ(selection->levelButton(16), nullptr);

    LumoButtonImage* back = selection->backButton();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getScaleX(), (fullX + fullY) / 2);
    // The button's local point (55, 55) must land on design point (100, 640), about (46.9, 266.7)
    // in the window. The back button test further down taps that same spot.
    const engine::Point at = back->convertToWorldSpace(engine::Point(55, 55));
    EXPECT_FLOAT_EQ(at.x, 100 * fullX);
    EXPECT_FLOAT_EQ(at.y, 640 * fullY);
}

// The tenth picture of the first pattern and the first of the second: the
// row is dragged 1200 points left to bring them under the finger.
TEST(LevelSelection, ButtonsTagged1010And1011StartLevels10And11AtOnce) {
    for (int levelNumber : {10, 11}) {
        GameHarness game(exactSurface());
        LevelSelectionScene* selection = openSelection(game);
        ASSERT_NE(selection, nullptr);
        // The strip starts at 1054.6875, so three drags bring it to -145.3125, short of its other
        // page at -574.6875.
        for (int i = 0; i < 3; ++i) dragLeft400(game);
        // Shows that none of the three drags was taken for a press on a level button.
        ASSERT_TRUE(game.sceneIs("LevelSelectionScene"));
        LumoButtonImage* button = selection->levelButton(levelNumber);
        ASSERT_EQ(button->getTag(), 1000 + levelNumber);
        // Has to be worked out after the drags, because the button's place in the window moves
        // with the strip.
        const engine::Point centre = button->convertToWorldSpace(engine::Point(150, 170));
        // Guards the aim: a centre outside 20 to 460 would put the touch at or beyond the window's
        // edge, and a failure below would say nothing about the button.
        ASSERT_GT(centre.x, 20);
        ASSERT_LT(centre.x, 460);

        // Cleared after the drags, so the first entries checked below can only come from this
        // press.
        game.clearAudio();
        game.clearJava();
        game.touchDown(0, centre.x, kRowY);
        game.touchUp(0, centre.x, kRowY);  // the release fires; the level is running after this frame
        EXPECT_EQ(flowtest::runningTransition(game), nullptr) << "no transition";
        auto* level = game.layerAs<LevelScene>();
        ASSERT_NE(level, nullptr) << game.sceneName();
        EXPECT_EQ(level->number(), levelNumber);
        EXPECT_TRUE(game.sceneIs("Level" + std::to_string(levelNumber) + "Scene"));
        EXPECT_EQ(engine::Director::shared().stackDepth(), 1u) << "replaced, not pushed";

        const std::vector<std::string> played = effects(game);
        ASSERT_FALSE(played.empty());
        // Only the first effect is pinned, as the new level may add sounds of its own in the same
        // frame.
        EXPECT_EQ(played.front(), "Level Button.ogg");
        // The more-games button goes before the level is even built.
        const std::vector<std::string> java = javaMethods(game);
        ASSERT_FALSE(java.empty());
        EXPECT_EQ(java.front(), "hideMore");
        const std::vector<std::string> screens = flowtest::screensSent(game);
        EXPECT_EQ(screens, std::vector<std::string>{"Brambleton_Level" + std::to_string(levelNumber) + "Scene"});
    }
}

TEST(LevelSelection, DumpShowsWhereTheStripRests) {
    GameHarness game(exactSurface());
    ASSERT_NE(openSelection(game), nullptr);
    // The two rest positions of the strip. In the check below they must follow strip_x directly in
    // the dump, so the order of the fields matters too.
    const std::string pages = "\"strip_pages\":[1054.6875,-574.6875]";
    EXPECT_NE(flowtest::dumpFields().find("\"strip_x\":1054.6875," + pages), std::string::npos)
        << flowtest::dumpFields();
    dragLeft400(game);
    // One drag moves the strip by exactly its 400 points: 1054.6875 - 400 = 654.6875. The comma in
    // the pattern keeps a longer number from matching.
    EXPECT_NE(flowtest::dumpFields().find("\"strip_x\":654.6875,"), std::string::npos) << flowtest::dumpFields();
    ASSERT_TRUE(game.open("BunchSelectionScene"));
    EXPECT_NE(flowtest::dumpFields().find("\"strip_x\":240,"), std::string::npos) << flowtest::dumpFields();
    ASSERT_TRUE(game.open("MainScreenScene"));
    // A scene without a strip must leave the field out altogether, not report a zero.
    EXPECT_EQ(flowtest::dumpFields().find("strip_x"), std::string::npos);
}

TEST(LevelSelection, OnlyTheFifteenTagsStartALevel) {
    GameHarness game;
    LevelSelectionScene* selection = openSelection(game);
    ASSERT_NE(selection, nullptr);
    // 1000 and 1016 sit right beside the valid range of 1001 to 1015; the others are far from it.
    for (int tag : {1000, 1016, 0, -1, 2001}) {
        engine::Node* other = engine::Node::create();
        other->setTag(tag);
        game.clearJava();
        game.clearAudio();
        selection->LevelCall1(other);
        game.frame();
        EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << tag;
        // The more-games button is hidden even for a tag that starts nothing, so that call does
        // not depend on the tag being valid.
        EXPECT_EQ(javaMethods(game), std::vector<std::string>{"hideMore"}) << tag;
        EXPECT_TRUE(effects(game).empty()) << tag;
    }
    // A null sender must be survived and must leave the scene as it is.
    selection->LevelCall1(nullptr);
    game.frame();
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
}

TEST(LevelSelection, BackButtonClicksAndFadesToTheMainScreenInHalfASecond) {
    GameHarness game;
    ASSERT_NE(openSelection(game), nullptr);
    game.clearAudio();
    game.clearJava();
    // Design point (100, 640) turned into window points, where the set-up test finds the back
    // button.
    game.tap(100 * 480 / 1024.0f, 640 * 320 / 768.0f);
    // The click comes before the main screen is built (its title tune).
    EXPECT_EQ(effects(game), (std::vector<std::string>{"Button.ogg", "Brambleton.ogg"}));
    flowtest::expectFadeTo(game, "MainScreenScene", 0.5f);
    EXPECT_EQ(game.countJava("hideMore"), 0) << "the more-games button stays up";
}

TEST(LevelSelection, BackKeyShowsTheMainScreenAtOnceWithoutAClick) {
    GameHarness game;
    ASSERT_NE(openSelection(game), nullptr);
    game.clearAudio();
    game.clearJava();
    game.back();
    EXPECT_TRUE(game.sceneIs("MainScreenScene")) << game.sceneName();
    EXPECT_EQ(engine::Director::shared().stackDepth(), 1u);
    // The list holds the tune alone, so the key path must not share the Button.ogg click that the
    // on-screen button plays.
    EXPECT_EQ(effects(game), std::vector<std::string>{"Brambleton.ogg"}) << "only the main screen's own tune";
    EXPECT_EQ(game.countJava("hideMore"), 0);
}
