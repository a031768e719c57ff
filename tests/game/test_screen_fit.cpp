// What a player has to see and tap lies inside the 480 x 320 window, with the
// pictures the asset generator makes: the bunch cards and both ends of the
// level strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "BunchSelectionScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "LumoScrollview.h"
#include "tests/support/GameHarness.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

using test::GameHarness;

namespace {

constexpr float kW = 480, kH = 320;

// The button's picture as drawn, in window points.
engine::Rect drawnRect(engine::Node* button) {
    const engine::Size size = button->getContentSize();
    const engine::Point a = button->convertToWorldSpace(engine::Point(0, 0));
    const engine::Point b = button->convertToWorldSpace(engine::Point(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void expectInsideWindow(engine::Node* button, const std::string& what) {
    const engine::Rect r = drawnRect(button);
    EXPECT_GE(r.minX(), 0.0f) << what << " is cut off at the left";
    EXPECT_LE(r.maxX(), kW) << what << " is cut off at the right";
    EXPECT_GE(r.minY(), 0.0f) << what << " is cut off at the bottom";
    EXPECT_LE(r.maxY(), kH) << what << " is cut off at the top";
}

}  // namespace

// Three bunches only: the whole row has to fit, and since it does not scroll,
// a tap beside the cards must not send it to its other page.
TEST(ScreenFit, BunchCardsAllShowAndTheRowStaysPut) {
    GameHarness game;
    ASSERT_TRUE(game.open("BunchSelectionScene"));
    auto* bunches = game.layerAs<BunchSelectionScene>();
    ASSERT_NE(bunches, nullptr);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(bunches->bunchButton(i), nullptr);
        expectInsideWindow(bunches->bunchButton(i), "bunch card " + std::to_string(i));
    }
    LumoScroll* strip = bunches->scrollView();
    ASSERT_NE(strip, nullptr);
    const float restX = strip->menu()->getPositionX();
    // In the row's band, left of the first card and right of the last one.
    const float y = strip->menu()->getPositionY();
    for (float x : {4.0f, 476.0f}) {
        game.tap(x, y);
        game.wait(0.3);
        EXPECT_FLOAT_EQ(strip->menu()->getPositionX(), restX) << "after a tap at x " << x;
        EXPECT_TRUE(game.sceneIs("BunchSelectionScene"));
    }
    for (int i = 1; i <= 3; ++i) expectInsideWindow(bunches->bunchButton(i), "bunch card " + std::to_string(i));
}

// The level strip is longer than the window: its first card shows whole at the
// start page and its last card at the end page.
TEST(ScreenFit, LevelStripShowsItsFirstAndLastCardWholeAtItsEnds) {
    GameHarness game;
    ASSERT_TRUE(game.open("LevelSelectionScene"));
    auto* levels = game.layerAs<LevelSelectionScene>();
    ASSERT_NE(levels, nullptr);
    LumoScroll* strip = levels->scrollView();
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(levels->levelButton(1), nullptr);
    ASSERT_NE(levels->levelButton(15), nullptr);
    expectInsideWindow(levels->levelButton(1), "level card 1 at the start");
    strip->moveToNextPage();
    game.wait(0.3);
    EXPECT_FLOAT_EQ(strip->menu()->getPositionX(), kW - strip->halfRowWidth());
    expectInsideWindow(levels->levelButton(15), "level card 15 at the end");
}
