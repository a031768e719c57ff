// Level set-up: home positions and the band rule, the assets of every row, the
// pick of seven and the panel, the switches of the table, labels, analytics.
#include <gtest/gtest.h>

#include <set>

#include "LevelScenes.h"
#include "LevelTable.h"
#include "engine/base/Format.h"
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "tests/game/LevelFixture.h"

using test::LevelPlay;

namespace {

// The texture a picture shows: null unless the node is a sprite with one.
engine::Texture* pictureTexture(engine::Node* node) {
    // dynamic_cast gives null both for a null node and for a node that is no sprite, so callers
    // may pass either.
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite ? sprite->getTexture() : nullptr;
}

std::string textureOf(engine::Node* node) {
    engine::Texture* texture = pictureTexture(node);
    return texture ? texture->key : std::string("<none>");
}

}  // namespace

TEST(LevelSetup, HomePositionsTruncateAndLiftTheBandAbovePanel) {
    // Design y -> window y in the 480 x 320 window; the band 200..260 is lifted
    // by 30 design points (12.5 window points, truncated).
    struct Case {
        levels::DesignPoint design;
        int x, y;
    } cases[] = {
        {{65, 409}, 30, 170},
        {{100, 479}, 46, 199},   // just below the band
        {{100, 480}, 46, 212},   // 200 is lifted
        {{100, 626}, 46, 272},   // 260 is lifted
        {{100, 627}, 46, 261},   // 261 stays
        {{420, 500}, 196, 220},  // 208 before the lift
        {{1024, 768}, 480, 320},
        {{0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // The window size is passed in, so the rule is tested without opening a game.
        const levels::HomePoint h = levels::homePosition(c.design, 480, 320);
        EXPECT_EQ(h.x, c.x) << "design " << c.design.x << "," << c.design.y;
        EXPECT_EQ(h.y, c.y) << "design " << c.design.x << "," << c.design.y;
    }
}

TEST(LevelSetup, ObjectsStandAtTheirHomesAtMeanScale) {
    // Level 1's fifteen homes in the 480 x 320 window, worked by hand from the
    // design points of its row: x = floor(dx * 15 / 32), y = floor(dy * 5 / 12),
    // and a y in the band 200..260 lifted by 12.5 and truncated again
    // (objects 6, 8, 11 and 14: 208, 212, 229 and 232 before the lift).
    const engine::Point homes[15] = {
        {30, 170},  {443, 140}, {107, 149}, {461, 107}, {375, 179}, {196, 220}, {243, 150}, {101, 224},
        {243, 186}, {408, 121}, {220, 241}, {363, 97},  {197, 182}, {260, 244}, {165, 173},
    };
    LevelPlay play(1);
    LevelScene& lv = play.lv();
    const float s = design_space::meanScale();
    // Mean of the two axis factors, (0.46875 + 0.41667) / 2. Pictures use this one scale on both
    // axes and so keep their proportions, while their positions are scaled per axis.
    EXPECT_NEAR(s, 0.442708f, 1e-6);
    for (int i = 1; i <= 15; ++i) {
        // Three views of the same place have to agree: the home the level computes, its own
        // at-home test, and where the picture really stands.
        EXPECT_EQ(play.home(i), homes[i - 1]) << i;
        EXPECT_TRUE(lv.isAtHome(i)) << i;
        EXPECT_EQ(lv.objectPicture(i)->getPosition(), homes[i - 1]) << i;
        EXPECT_FLOAT_EQ(lv.objectPicture(i)->getScale(), s) << i;
        EXPECT_TRUE(lv.objectPicture(i)->isVisible()) << i;
    }
}

TEST(LevelSetup, EveryRowLoadsItsOwnPictures) {
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelPlay play(n);
        LevelScene& lv = play.lv();
        EXPECT_EQ(lv.number(), n);
        EXPECT_TRUE(play.game.sceneIs("Level" + std::to_string(n) + "Scene"));
        // File names carry a two-digit level number, 01 to 15, while scene names use the plain
        // number.
        const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
        // Level 1 is the exception: its upper objects file has no leading zero, although its
        // background and object files do.
        const std::string upper = n == 1 ? "Upper-Objects-Level-1.png" : "Upper-Objects-Level-" + nn + ".png";
        // Pictures in the order they were added: background, upper objects, 15 objects, frame, ...
        const auto& kids = lv.getChildren();
        // Needed before the fixed indexes below: 0 is the background, 1 the upper objects, 2 to 16
        // the fifteen objects and 17 the frame. Adding a child earlier in set-up shifts them all.
        ASSERT_GE(kids.size(), 20u);
        EXPECT_EQ(textureOf(static_cast<engine::Sprite*>(kids[0])), "Backgrounds-Level-" + nn + ".png");
        EXPECT_EQ(textureOf(static_cast<engine::Sprite*>(kids[1])), upper);
        for (int i = 1; i <= 15; ++i) {
            EXPECT_EQ(textureOf(lv.objectPicture(i)),
                      "Hidden Objects Backgrounds Level " + nn + " (" + std::to_string(i) + ").png");
            EXPECT_EQ(textureOf(lv.panelPicture(i)),
                      "Hidden-Objects-Panel-Level-" + nn + "-(" + std::to_string(i) + ").png");
            engine::Texture* picture = pictureTexture(lv.objectPicture(i));
            ASSERT_NE(picture, nullptr) << i;
            // A matching key does not say whether the texture is a placeholder, so that is checked
            // separately.
            EXPECT_FALSE(picture->isPlaceholder) << i;
        }
        EXPECT_EQ(textureOf(static_cast<engine::Sprite*>(kids[17])), "Frame.png");
        EXPECT_EQ(textureOf(lv.pauseButton()), "pause.png");
        EXPECT_EQ(textureOf(lv.hintButton()), "hint.png");
        const std::vector<std::string> sent = test::screensSent(play.game);
        ASSERT_FALSE(sent.empty());
        // Only the last screen name is compared, so names sent before the level opened do not
        // matter.
        EXPECT_EQ(sent.back(), "Brambleton_Level" + std::to_string(n) + "Scene");
    }
}

TEST(LevelSetup, TableSwitchesScaleButtonsPanelAndLabels) {
    const float s = design_space::meanScale();
    const float fx = 480.0f / 1024.0f, fy = 320.0f / 768.0f;
    // One row per combination of switches. Level 1 has a full-size hint button, placed lower, and
    // a score without trailing space. Level 2 has the smaller 0.7 panel and level 3 brings the
    // other font. The rows for 6 and 15 stretch the buttons per axis, to about 0.445 by 0.396,
    // where the earlier ones use the mean, about 0.421 both ways.
    struct Case {
        int level;
        float pauseX, pauseY, hintX, hintY;
        float hintDesignY;
        float panel;
        const char* font;
        const char* score;
    } cases[] = {
        {1, s * 0.95f, s * 0.95f, s, s, 90, 0.85f, "GROBOLD", "%d"},
        {2, s * 0.95f, s * 0.95f, s * 0.95f, s * 0.95f, 95, 0.7f, "GROBOLD", "%d "},
        {3, s * 0.95f, s * 0.95f, s * 0.95f, s * 0.95f, 95, 0.85f, "Cheeseburger", "%d "},
        {5, s * 0.95f, s * 0.95f, s * 0.95f, s * 0.95f, 95, 0.85f, "Cheeseburger", "%d "},
        {6, fx * 0.95f, fy * 0.95f, fx * 0.95f, fy * 0.95f, 95, 0.85f, "Cheeseburger", "%d "},
        {15, fx * 0.95f, fy * 0.95f, fx * 0.95f, fy * 0.95f, 95, 0.85f, "Cheeseburger", "%d "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The score is a global that outlives each LevelPlay, so a value left by an earlier case
        // or test could otherwise reach this level's label.
        score_global = 0;
        LevelPlay play(c.level);
        score_global = 0;
        LevelScene& lv = play.lv();
        EXPECT_STREQ(lv.row().labelFont, c.font);
        EXPECT_FLOAT_EQ(lv.pauseButton()->getScaleX(), c.pauseX);
        EXPECT_FLOAT_EQ(lv.pauseButton()->getScaleY(), c.pauseY);
        EXPECT_FLOAT_EQ(lv.hintButton()->getScaleX(), c.hintX);
        EXPECT_FLOAT_EQ(lv.hintButton()->getScaleY(), c.hintY);
        EXPECT_EQ(lv.pauseButton()->getPosition(), design_space::at(190, 155));
        EXPECT_EQ(lv.hintButton()->getPosition(), design_space::at(145, c.hintDesignY));
        // Covers the seven listed objects only. With s at 0.4427 the scale is about 0.376 for a
        // 0.85 panel and 0.310 for level 2.
        for (int i : play.panel()) EXPECT_FLOAT_EQ(lv.panelPicture(i)->getScale(), s * c.panel) << i;
        EXPECT_EQ(lv.scoreText(), engine::format(c.score, 0));
        EXPECT_EQ(lv.timerText(), "03:00");
        // The set-up text has no trailing space; the hint tests show that one appears once a hint
        // is spent.
        EXPECT_EQ(lv.hintText(), "999");
        struct LabelCase {
            engine::Label* label;
            float designX, designY, size;
        } labels[] = {{lv.hintLabel(), 190, 100, 30}, {lv.timerLabel(), 27, 100, 30}, {lv.scoreLabel(), 27, 155, 25}};
        for (const LabelCase& l : labels) {
            SCOPED_TRACE(l.label->getString());
            EXPECT_EQ(l.label->getPosition(), design_space::at(l.designX, l.designY));
            EXPECT_FLOAT_EQ(l.label->fontSize(), l.size);
            EXPECT_FLOAT_EQ(l.label->getScale(), s);
            // Anchored at the middle of the left edge, so the position is where the text begins
            // and a longer text grows to the right.
            EXPECT_EQ(l.label->getAnchorPoint(), engine::Point(0, 0.5f));
            EXPECT_EQ(l.label->getColor().r, 239);
            EXPECT_EQ(l.label->getColor().g, 198);
            EXPECT_EQ(l.label->getColor().b, 8);
            EXPECT_TRUE(l.label->isVisible());
        }
    }
}

TEST(LevelSetup, SetUpWritesStartlevelDigitsAndAnalytics) {
    for (int n : {1, 7, 15}) {
        SCOPED_TRACE("level " + std::to_string(n));
        test::GameHarness game;
        // Zeroed first so that a value found afterwards must have been written by set-up. A plain
        // GameHarness is used here because the globals, the Java calls and the log all have to be
        // cleared before the level opens.
        startlevel = 0;
        minutes = 0;
        seconds = 0;
        game.clearJava();
        game.clearLog();
        ASSERT_TRUE(game.open("Level" + std::to_string(n) + "Scene"));
        auto* lv = game.layerAs<LevelScene>();
        ASSERT_NE(lv, nullptr);
        EXPECT_EQ(startlevel, n);
        EXPECT_EQ(lv->minutesLeft(), 3);
        // The digits start one second above the 03:00 on the label, so the first tick brings them
        // to 3:00 and the text stays the same.
        EXPECT_EQ(lv->secondsLeft(), 1);
        // Only Level 1 counts down in the globals.
        EXPECT_EQ(minutes, n == 1 ? 3 : 0);
        EXPECT_EQ(seconds, n == 1 ? 1 : 0);
        // Level 1 alone among these three writes this log line.
        EXPECT_EQ(game.countLog("in level1 scene"), n == 1 ? 1 : 0);
        std::vector<std::string> screens;
        for (const auto& r : game.javaCalls())
            if (r.method == "sendScreen") screens.push_back(test::argText(r.args.at(0)));
        EXPECT_EQ(screens, std::vector<std::string>{"Brambleton_Level" + std::to_string(n) + "Scene"});
        EXPECT_GE(game.countJava("mainScreenFalse"), 1) << "the main screen is not showing";
        EXPECT_EQ(game.countJava("mainScreenTrue"), 0);
        EXPECT_TRUE(lv->isTouchEnabled());
        EXPECT_TRUE(lv->isBackKeyEnabled());
        EXPECT_FALSE(lv->isPauseOpen());
    }
}

TEST(LevelSetup, PickIsSevenDistinctDrawsShownLeftToRight) {
    std::set<int> everPicked;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // What the rule gives for this seed: the first seven distinct draws.
        engine::Random::seed(seed);
        std::vector<int> expected;
        while (expected.size() < 7) {
            // The remainder is 0 to 14, so adding 1 gives an object number from 1 to 15. A
            // repeated number is dropped and drawn again, so seven objects may take more than
            // seven draws.
            const int r = int(engine::Random::next32() % 15u) + 1;
            if (std::find(expected.begin(), expected.end(), r) == expected.end()) expected.push_back(r);
        }
        // Built with the same seed, so the level has to repeat the sequence above. One extra draw
        // between seeding and picking would shift every later number and break the match.
        LevelPlay play(3, seed);
        LevelScene& lv = play.lv();
        std::vector<int> picked;
        for (int j = 1; j <= 7; ++j) picked.push_back(lv.picked(j));
        EXPECT_EQ(picked, expected);
        EXPECT_EQ(play.panel(), picked) << "panel left to right in the order drawn";
        for (int j = 1; j <= 7; ++j) {
            // Slots are 90 design points apart: the first stands at x = 380 and the seventh at
            // 920, all at y = 150.
            EXPECT_EQ(lv.panelPicture(picked[j - 1])->getPosition(), design_space::at(290.0f + 90.0f * j, 150));
            everPicked.insert(picked[j - 1]);
        }
        for (int i = 1; i <= 15; ++i) {
            // The eight objects that were not picked still have panel pictures, which must be
            // hidden.
            const bool inPick = std::find(picked.begin(), picked.end(), i) != picked.end();
            EXPECT_EQ(lv.panelPicture(i)->isVisible(), inPick) << i;
        }
    }
    EXPECT_EQ(everPicked.size(), 15u) << "over a dozen picks every object turns up";
}

TEST(LevelSetup, EachEntryMakesAFreshLevel) {
    LevelPlay play(4);
    play.tapHome(play.clearListed());
    play.game.wait(1.0);
    // Makes sure the tap counted; without a found object the zero expected after reopening would
    // prove nothing.
    ASSERT_EQ(play.foundTotal(), 1);
    ASSERT_TRUE(play.game.open("Level4Scene"));
    EXPECT_EQ(play.foundTotal(), 0);
    EXPECT_EQ(play.lv().timerText(), "03:00");
    // The level is fetched again through the fixture, since reopening builds a new scene and a
    // reference taken earlier would point at the old one.
    for (int i = 1; i <= 15; ++i) EXPECT_TRUE(play.lv().isAtHome(i)) << i;
}
