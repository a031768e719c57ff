// Touches at places no screen has: far outside the window, at infinity, or at
// no number at all (NaN, as through a scene squeezed to nothing). The game goes
// on and every widget keeps a sane state; a drag far past the edge still
// counts as a drag that way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LumoPagedLayer.h"
#include "tests/support/GameHarness.h"

namespace {

using test::GameHarness;

// The gallery's paged strip: drags that start in the middle band (y 90..230)
// turn its pages.
TEST(BadTouches, PagedStripDragsEndingFarAwayOrNowhere) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float endX;
        int pageChange;  // from page 2
    } cases[] = {
        {-1.0e12f, +1}, {-inf, +1}, {1.0e12f, -1}, {inf, -1}, {nan, 0}, {-3.0e9f, +1}, {3.0e9f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag from x 300 to " << c.endX);
        GameHarness game;
        ASSERT_TRUE(game.open("WidgetGalleryScene"));
        auto* strip = game.find<LumoPagedLayer>();
        ASSERT_NE(strip, nullptr);
        ASSERT_GE(strip->itemCount(), 3);
        strip->moveToPage(2);
        game.wait(0.5);
        game.touchDown(0, 300, 160);
        game.touchUp(0, c.endX, 160);
        game.wait(0.5);
        EXPECT_EQ(strip->currentPage(), 2 + c.pageChange);
        EXPECT_TRUE(std::isfinite(strip->getPositionX()));
        EXPECT_TRUE(game.sceneIs("WidgetGalleryScene"));
        // And the strip still pages by an ordinary drag afterwards.
        game.drag(300, 160, 100, 160, 4);
        game.wait(0.5);
        EXPECT_EQ(strip->currentPage(), std::min(2 + c.pageChange + 1, strip->itemCount()));
    }
}

// Touches that begin at no place at all are taken by no widget.
TEST(BadTouches, TouchesBeginningAtNoPlaceChangeNothing) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    GameHarness game;
    ASSERT_TRUE(game.open("WidgetGalleryScene"));
    auto* strip = game.find<LumoPagedLayer>();
    ASSERT_NE(strip, nullptr);
    const int page = strip->currentPage();
    const float x = strip->getPositionX();
    game.touchDown(0, nan, nan);
    game.touchMove(0, 200, 160);
    game.touchUp(0, 100, 160);
    game.wait(0.5);
    EXPECT_EQ(strip->currentPage(), page);
    EXPECT_FLOAT_EQ(strip->getPositionX(), x);
    EXPECT_TRUE(game.sceneIs("WidgetGalleryScene"));
}

}  // namespace
