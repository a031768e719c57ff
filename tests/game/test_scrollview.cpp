// LumoScroll and LumoScrollingMenu: the row's layout and pages, drags inside
// the touch band, coasting and snapping at release, the 15-point rule that
// keeps a swipe from firing a button, locks, and the two switches. The first
// half uses the kit world (pictures of known sizes, window = surface); the
// second plays the level selection's strip in the whole game.
#include <cmath>
#include <functional>

#include "KitFixture.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "LumoScrollview.h"
#include "tests/support/GameHarness.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using kittest::Clicks;
using kittest::KitWorld;

namespace {

class ScrollView : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        pngNamed("Icon-72.png", 72, 72);
    }
    // count items of w x h pixels, unscaled; each click counts in `clicks`.
    Array* items(int count, int w, int h) {
        Array* array = Array::create();
        const std::string file = png(w, h);
        for (int i = 0; i < count; ++i) {
            LumoButtonImage* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str(), &clicks, clicks.click());
            item->setTag(1001 + i);
            array->add(item);
        }
        return array;
    }
    LumoScroll* view(int count, int w, int h, int spacing = 0, Point start = Point(0, 150),
                     SlideDirection1 direction = SlideHorizontal) {
        LumoScroll* v = LumoScroll::create(items(count, w, h), spacing, start, direction);
        EXPECT_NE(v, nullptr);
        scene->addChild(v);
        frame();
        return v;
    }
    float menuX(LumoScroll* v) { return v->menu()->getPositionX(); }
    float menuY(LumoScroll* v) { return v->menu()->getPositionY(); }
    void drag(Point from, Point to, int steps = 4) {
        down(from.x, from.y);
        for (int i = 1; i <= steps; ++i)
            move(from.x + (to.x - from.x) * float(i) / float(steps), from.y + (to.y - from.y) * float(i) / float(steps));
        up(to.x, to.y);
    }
    Clicks clicks;
};

// 480 x 320 window: an item of 200 x 120 pixels counts 93.75 x 50 points.
TEST_F(ScrollView, RowLayoutPagesAndLocks) {
    LumoScroll* v = view(6, 200, 120, 10, Point(-100, 150));
    EXPECT_EQ(v->fetchCount(), 6);
    EXPECT_FLOAT_EQ(v->itemWidth(), 93.75f);
    EXPECT_FLOAT_EQ(v->itemHeight(), 50.0f);
    EXPECT_FLOAT_EQ(v->halfRowWidth(), (6 * 93.75f + 10 * 6) / 2);
    EXPECT_EQ(v->startPage(), Point(v->halfRowWidth(), 150));
    EXPECT_EQ(v->endPage(), Point(480 - v->halfRowWidth(), 150));
    EXPECT_EQ(v->menu()->getPosition(), v->startPage());
    EXPECT_EQ(v->menu()->getParent(), v);
    // Lined up by the menu's own alignment: real widths (200) and the gap.
    const auto& row = v->menu()->getChildren();
    ASSERT_EQ(row.size(), 6u);
    EXPECT_FLOAT_EQ(row[0]->getPositionX(), -(6 * 200 + 5 * 10) / 2.0f + 100);
    EXPECT_FLOAT_EQ(row[1]->getPositionX() - row[0]->getPositionX(), 210);
    EXPECT_EQ(row[0]->getTag(), 1001) << "first item leftmost";

    for (int n = 1; n <= 6; ++n) {
        MenuItemImage* lock = v->lockPicture(n);
        ASSERT_NE(lock, nullptr) << n;
        EXPECT_EQ(lock->getParent(), row[size_t(n - 1)]) << n;
        EXPECT_EQ(lock->getZOrder(), 10);
        EXPECT_EQ(lock->getPosition(), Point(100, 60)) << "centre of the item, in its own space";
        EXPECT_FALSE(lock->isVisible()) << n;
        EXPECT_EQ(lock->getNormalImage()->getTexture()->key, "Icon-72.png");
    }
    auto shown = [&] {
        std::string s;
        for (int n = 1; n <= 6; ++n) s += v->lockPicture(n)->isVisible() ? '#' : '.';
        return s;
    };
    v->addLock(2, 3);
    EXPECT_EQ(shown(), ".##...");
    v->removeLock(3);
    EXPECT_EQ(shown(), ".#....");
    v->removeLocks();
    EXPECT_EQ(shown(), "......");
    v->addLock(3, 2);
    EXPECT_EQ(shown(), "......");
    logLines();

    // Out of range: the assertion for each bad end, only real items change,
    // and nothing past the table is touched (the sanitizer build watches).
    struct Case {
        int first, last;
        const char* after;
        int assertions;
    };
    const Case cases[] = {
        {0, 2, "##....", 1}, {5, 7, "....##", 1}, {-40, 400, "######", 2}, {250, 260, "......", 1},
        {-3, -1, "......", 1},
    };
    for (const Case& c : cases) {
        v->removeLocks();
        v->addLock(c.first, c.last);
        EXPECT_EQ(shown(), c.after) << c.first << ".." << c.last;
        int asserted = 0, located = 0;
        for (const std::string& line : logLines()) {
            asserted += line == "Assert failed: Invalid Number - Please enter valid range";
            located += line.find("LumoScrollview.cpp function:addLock") != std::string::npos;
        }
        EXPECT_EQ(asserted, c.assertions) << c.first << ".." << c.last;
        EXPECT_EQ(located, c.assertions);
    }
    v->removeLocks();
    v->removeLock(0);
    v->removeLock(7);
    EXPECT_EQ(shown(), "......");
}

// More than 200 items: the lock table grows with the row.
TEST_F(ScrollView, LongRowKeepsALockForEveryItem) {
    LumoScroll* v = view(230, 20, 20);
    EXPECT_EQ(v->fetchCount(), 230);
    logLines();
    v->addLock(199, 230);
    EXPECT_EQ(findLine(logLines(), "Assert failed"), -1);
    for (int n : {1, 198}) EXPECT_FALSE(v->lockPicture(n)->isVisible()) << n;
    for (int n : {199, 201, 230}) {
        ASSERT_NE(v->lockPicture(n), nullptr) << n;
        EXPECT_TRUE(v->lockPicture(n)->isVisible()) << n;
        EXPECT_EQ(v->lockPicture(n)->getParent(), v->menu()->getChildren()[size_t(n - 1)]) << n;
    }
    EXPECT_EQ(v->lockPicture(231), nullptr);
}

TEST_F(ScrollView, ColumnLayoutDragCoastAndSnap) {
    // Five items of 100 x 200 pixels: 83.33 points high, a column taller than
    // the window; its top end starts at the window's top.
    LumoScroll* v = view(5, 100, 200, 0, Point(240, 0), SlideVertical);
    const float half = v->halfColumnHeight();
    EXPECT_FLOAT_EQ(half, 5 * (200 * 320 / 768.0f) / 2);
    EXPECT_EQ(v->startPage(), Point(240, 320 - half));
    EXPECT_EQ(v->endPage(), Point(240, half));
    EXPECT_EQ(v->menu()->getPosition(), v->startPage());
    EXPECT_GT(v->menu()->getChildren()[0]->getPositionY(), v->menu()->getChildren()[1]->getPositionY())
        << "first item on top";

    // Band: x within half an item width (23.4 points) of the centre line.
    drag(Point(300, 100), Point(300, 200));
    EXPECT_FLOAT_EQ(menuY(v), 320 - half) << "a press outside the band does not drag";
    EXPECT_EQ(clicks.count, 0);

    // Up by 30 then one step of 12: the column follows and coasts 36 further up.
    down(245, 100);
    move(245, 115);
    move(245, 118);
    move(245, 130);
    EXPECT_FLOAT_EQ(menuY(v), 320 - half + 30);
    up(245, 130);
    wait(0.3);
    EXPECT_NEAR(menuY(v), 320 - half + 30 + 36, 1e-3);
    EXPECT_EQ(clicks.count, 1) << "a vertical-only move is a tap for the menu";

    // Dragged down past the top end: the release snaps back to the start page.
    drag(Point(245, 250), Point(245, 100), 15);
    EXPECT_LT(menuY(v), 320 - half);
    wait(0.2);
    EXPECT_NEAR(menuY(v), 320 - half, 1e-3);
    // Dragged up past the bottom end: to the end page.
    drag(Point(245, 20), Point(245, 300), 28);
    EXPECT_GT(menuY(v), half);
    wait(0.2);
    EXPECT_NEAR(menuY(v), half, 1e-3);
}

// The first release anywhere right-aligns a row narrower than the window,
// the next one left-aligns it again, and so on.
TEST_F(ScrollView, NarrowRowAlternatesBetweenItsPages) {
    LumoScroll* v = view(2, 100, 100);
    const float half = 2 * 46.875f / 2;
    EXPECT_FLOAT_EQ(v->halfRowWidth(), half);
    const float pages[] = {480 - half, half, 480 - half};
    for (float page : pages) {
        tap(240, 300);  // far outside every band
        wait(0.2);
        EXPECT_NEAR(menuX(v), page, 1e-3);
    }
    EXPECT_EQ(clicks.count, 0);
}

TEST_F(ScrollView, OtherDirectionShowsNothingAndReactsToNothing) {
    LumoScroll* v = view(3, 100, 100, 0, Point(0, 150), SlideDirection1(7));
    EXPECT_EQ(v->menu()->getParent(), nullptr);
    EXPECT_EQ(v->fetchCount(), 3);
    const Point at = v->menu()->getPosition();
    drag(Point(100, 150), Point(300, 150));
    v->moveToNextPage();
    v->resetPosition();
    wait(0.2);
    EXPECT_EQ(v->menu()->getPosition(), at);
    EXPECT_EQ(clicks.count, 0);
}

TEST_F(ScrollView, RegisteredAheadOfTheMenuWithoutSwallowingWhileOnStage) {
    LumoScroll* v = view(3, 200, 120);
    EXPECT_TRUE(TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(v)));
    // The menu behind it still gets the touch: a tap fires the button.
    tap(v->menu()->getChildren()[0]->convertToWorldSpace(Point(100, 60)).x, 150);
    EXPECT_EQ(clicks.count, 1);
    v->retain();
    v->removeFromParent();
    EXPECT_FALSE(TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(v)));
    v->release();
}

// A cancelled drag (the app went away mid-drag) leaves no press behind: the
// next press outside the band must not drag the row.
TEST_F(ScrollView, CancelledTouchLeavesNoPressBehind) {
    LumoScroll* v = view(6, 200, 120);
    const float start = menuX(v);
    down(100, 150);
    move(90, 150);
    cancel(90, 150);
    EXPECT_FALSE(v->isInBand());
    EXPECT_EQ(v->menu()->state(), Menu::State::Waiting);
    drag(Point(300, 300), Point(200, 300));
    EXPECT_FLOAT_EQ(menuX(v), start - 10);
    EXPECT_EQ(clicks.count, 0);
}

TEST_F(ScrollView, MenuAssertsWhenAPhaseArrivesWhileWaiting) {
    LumoScroll* v = view(2, 200, 120);
    LumoScrollingMenu* menu = v->menu();
    Touch touch(9, surface(50, 150));
    struct Phase {
        const char* name;
        std::function<void()> deliver;
    };
    const Phase phases[] = {
        {"onTouchMoved", [&] { menu->onTouchMoved(&touch); }},
        {"onTouchEnded", [&] { menu->onTouchEnded(&touch); }},
        {"onTouchCancelled", [&] { menu->onTouchCancelled(&touch); }},
    };
    for (const Phase& p : phases) {
        logLines();
        p.deliver();
        const std::vector<std::string> lines = logLines();
        EXPECT_GE(findLine(lines, std::string("Assert failed: [LumoScrollingMenu ") + p.name + "] -- invalid state"), 0)
            << p.name;
        EXPECT_EQ(menu->state(), Menu::State::Waiting);
    }
}

// ------------------------------------------------------------ the level strip

// A 960 x 640 surface: twice the window, so touch points survive the trip
// to surface pixels and back exactly (the 15 and 10 point limits are sharp).
test::GameHarness::Config exactSurface() {
    test::GameHarness::Config config;
    config.surfaceWidth = 960;
    config.surfaceHeight = 640;
    return config;
}

class LevelStrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.open("LevelSelectionScene"));
        selection = game.layerAs<LevelSelectionScene>();
        ASSERT_NE(selection, nullptr);
        strip = selection->scrollView();
        ASSERT_NE(strip, nullptr);
    }
    float menuX() const { return strip->menu()->getPositionX(); }
    // Window x of level n's button centre.
    float buttonX(int n) const { return selection->levelButton(n)->convertToWorldSpace(Point(150, 170)).x; }
    // Down at x0, the given moves, up at the last point (all on y).
    void swipe(float x0, std::initializer_list<float> moves, float y = kRowY) {
        game.touchDown(0, x0, y);
        float x = x0;
        for (float m : moves) game.touchMove(0, x = m, y);
        game.touchUp(0, x, y);
    }
    // A drag of `distance` to the left in steps of 10 (no coast, no tap).
    void dragLeft(float distance) {
        float x = 470;
        game.touchDown(0, x, kRowY);
        for (float done = 0; done < distance; done += 10) game.touchMove(0, x -= 10, kRowY);
        game.touchUp(0, x, kRowY);
    }
    int startedLevel() {
        auto* level = game.layerAs<LevelScene>();
        return level ? level->number() : 0;
    }

    static constexpr float kRowY = 150;  // design y 360
    test::GameHarness game{exactSurface()};
    LevelSelectionScene* selection = nullptr;
    LumoScroll* strip = nullptr;
};

TEST_F(LevelStrip, FifteenButtonsInOneRowFromTheLeftEdge) {
    EXPECT_EQ(strip->fetchCount(), 15);
    EXPECT_EQ(strip->direction(), SlideHorizontal);
    EXPECT_FLOAT_EQ(strip->itemWidth(), 300 * 480 / 1024.0f);
    EXPECT_FLOAT_EQ(strip->halfRowWidth(), 15 * 140.625f / 2);
    EXPECT_EQ(strip->menu()->getPosition(), Point(1054.6875f, kRowY));
    EXPECT_FLOAT_EQ(buttonX(1), 70.3125f) << "left end at the window's left edge";
    EXPECT_FLOAT_EQ(buttonX(2) - buttonX(1), 140.625f) << "spacing 0";
    EXPECT_EQ(strip->endPage(), Point(480 - 1054.6875f, kRowY));
}

// Press on level 2's button, the moves, release: whether level 2 starts.
TEST(LevelStripRelease, SwipesOfFifteenPointsDoNotFire) {
    constexpr float kRowY = 150;
    struct Case {
        const char* name;
        std::initializer_list<float> moves;
        bool fires;
    };
    const float a = 210;  // on button 2 (141 .. 281)
    const Case cases[] = {
        {"tap", {}, true},
        {"14 right", {a + 7, a + 14}, true},
        {"15 right", {a + 7, a + 15}, false},
        {"14 left", {a - 7, a - 14}, true},
        {"15 left", {a - 7, a - 15}, false},
        {"40 left, back to the press", {a - 20, a - 40, a}, true},
        {"40 right, back to 3 left", {a + 20, a + 40, a - 3}, true},
        {"20 left, back by 1", {a - 20, a - 19}, false},
    };
    for (const Case& c : cases) {
        test::GameHarness fresh(exactSurface());
        ASSERT_TRUE(fresh.open("LevelSelectionScene"));
        fresh.touchDown(0, a, kRowY);
        float x = a;
        for (float m : c.moves) fresh.touchMove(0, x = m, kRowY);
        fresh.touchUp(0, x, kRowY);
        auto* level = fresh.layerAs<LevelScene>();
        EXPECT_EQ(level != nullptr, c.fires) << c.name;
        if (level) { EXPECT_EQ(level->number(), 2) << c.name; }
    }
}

TEST_F(LevelStrip, TheRowFollowsTheFingerInsideTheBandOnly) {
    const float start = menuX();
    // A vertical-only move on a button fires it and leaves the row alone.
    game.touchDown(0, 90, kRowY);
    game.touchMove(0, 90, kRowY + 30);
    EXPECT_FLOAT_EQ(menuX(), start);
    game.touchUp(0, 90, kRowY + 30);
    EXPECT_EQ(startedLevel(), 1);
}

TEST_F(LevelStrip, BandAroundTheCentreLine) {
    const float start = menuX();
    const float halfItem = 340 * 320 / 768.0f / 2;  // 70.8
    // Pressed just outside the band (above and below): no drag.
    for (float y : {kRowY + halfItem + 1, kRowY - halfItem - 1}) {
        swipe(300, {290, 280, 270, 260}, y);
        EXPECT_FLOAT_EQ(menuX(), start) << y;
    }
    // Pressed inside, then out of the band: the row stops where the finger left.
    game.touchDown(0, 300, kRowY);
    game.touchMove(0, 280, kRowY);
    game.touchMove(0, 260, kRowY + halfItem + 5);
    game.touchMove(0, 240, kRowY + halfItem + 5);
    EXPECT_FLOAT_EQ(menuX(), start - 20);
    game.touchMove(0, 270, kRowY);
    EXPECT_FLOAT_EQ(menuX(), start - 30) << "the step counts from the last point inside";
    game.touchUp(0, 270, kRowY);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
}

TEST(LevelStripRelease, CoastsThreeTimesALastStepOverTenPoints) {
    constexpr float kRowY = 150;
    struct Case {
        std::initializer_list<float> moves;
        float coast;
    };
    const Case cases[] = {
        {{288, 276, 264}, -36},  // last step 12 to the left
        {{288, 276, 266}, 0},    // last step 10
        {{312, 324, 336}, 0},    // 12 to the right, but the row rests past its start: snap instead
    };
    for (const Case& c : cases) {
        test::GameHarness fresh(exactSurface());
        ASSERT_TRUE(fresh.open("LevelSelectionScene"));
        LumoScroll* s = fresh.layerAs<LevelSelectionScene>()->scrollView();
        const float start = s->menu()->getPositionX();
        fresh.touchDown(0, 300, kRowY);
        float x = 300;
        for (float m : c.moves) fresh.touchMove(0, x = m, kRowY);
        const float released = s->menu()->getPositionX();
        EXPECT_FLOAT_EQ(released, start + (x - 300));
        fresh.touchUp(0, x, kRowY);
        fresh.wait(0.1);
        if (c.coast < 0) { EXPECT_LT(s->menu()->getPositionX(), released) << "still moving on"; }
        fresh.wait(0.15);
        const float expected = c.coast != 0 ? released + c.coast : (released > start ? start : released);
        EXPECT_NEAR(s->menu()->getPositionX(), expected, 1e-3) << x;
        EXPECT_TRUE(fresh.sceneIs("LevelSelectionScene"));
    }
}

TEST_F(LevelStrip, SnapsBackAtBothEnds) {
    const float start = menuX();
    swipe(100, {120, 140, 160});
    EXPECT_FLOAT_EQ(menuX(), start + 60) << "dragged past the start";
    game.wait(0.2);
    EXPECT_FLOAT_EQ(menuX(), start);

    // Five drags of 400 take the row 2000 points left, past its end (1629).
    for (int i = 0; i < 4; ++i) dragLeft(400);
    EXPECT_FLOAT_EQ(menuX(), start - 1600) << "no snap while between the pages";
    dragLeft(400);
    game.wait(0.2);
    EXPECT_FLOAT_EQ(menuX(), strip->endPage().x);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
}

TEST_F(LevelStrip, OffScrollingFreezesTheRowButButtonsFire) {
    strip->offScrolling(true);
    const float start = menuX();
    swipe(300, {290, 280, 268});
    game.wait(0.3);
    EXPECT_FLOAT_EQ(menuX(), start);
    // Resting past the start: no snap either.
    strip->menu()->setPositionX(start + 50);
    game.tap(240, 300);
    game.wait(0.2);
    EXPECT_FLOAT_EQ(menuX(), start + 50);
    game.tap(buttonX(1), kRowY);
    EXPECT_EQ(startedLevel(), 1);
}

TEST_F(LevelStrip, TouchOffSilencesButtonsAndDragsButReleasesStillSnap) {
    strip->touchOff(true);
    EXPECT_TRUE(strip->isTouchOff());
    const float start = menuX();
    game.tap(buttonX(1), kRowY);
    swipe(300, {290, 280, 268});
    EXPECT_FLOAT_EQ(menuX(), start);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
    strip->menu()->setPositionX(start + 50);
    game.tap(240, 300);
    game.wait(0.2);
    EXPECT_FLOAT_EQ(menuX(), start);

    strip->touchOff(false);
    game.tap(buttonX(2), kRowY);
    EXPECT_EQ(startedLevel(), 2);
}

// Squeezed for a banner, the band follows the row as drawn: a press on the
// upper part of a button (outside the band in unsqueezed window points)
// drags the row, and a tap on a button as seen fires it.
TEST_F(LevelStrip, SqueezedSceneKeepsTheBandOnTheRowAsDrawn) {
    game.javaScaleMyView("80");
    game.wait(1.0);
    ASSERT_LT(game.scene()->getScaleY(), 0.95f);
    const float start = menuX();
    const float upper = strip->convertToWorldSpace(Point(300, kRowY + 60)).y;
    ASSERT_GT(upper, kRowY + 340 * 320 / 768.0f / 2) << "the case needs a point outside the unsqueezed band";
    swipe(300, {290, 280, 270}, upper);
    EXPECT_FLOAT_EQ(menuX(), start - 30);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
    game.tap(buttonX(2), strip->convertToWorldSpace(Point(0, kRowY)).y);
    EXPECT_EQ(startedLevel(), 2);
}

// Touches far off the window or with two fingers leave the strip on a page
// and its menu ready for the next press.
TEST_F(LevelStrip, WildTouchesEndOnAPage) {
    swipe(100, {-100000});
    game.wait(0.2);
    EXPECT_NEAR(menuX(), strip->endPage().x, 1e-3);
    swipe(100, {1e6f});
    game.wait(0.2);
    EXPECT_NEAR(menuX(), strip->startPage().x, 1e-3);

    // Two fingers: the view follows whichever moved last (the step from 250
    // to 60 counts as one of 190, so the row coasts 570 further); the menu
    // tracks only the first, which travelled 20 points and does not fire.
    const float start = strip->startPage().x;
    game.touchDown(0, 80, kRowY);
    game.touchDown(1, 300, kRowY);
    game.touchMove(1, 250, kRowY);
    game.touchMove(0, 60, kRowY);
    EXPECT_FLOAT_EQ(menuX(), start - 240);
    game.touchUp(1, 250, kRowY);
    game.touchUp(0, 60, kRowY);
    game.wait(0.3);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene"));
    EXPECT_EQ(strip->menu()->state(), engine::Menu::State::Waiting);
    EXPECT_NEAR(menuX(), start - 240 - 570, 1e-3);
    game.tap(240, kRowY);
    EXPECT_EQ(startedLevel(), 8) << "the strip answers the next tap";
}

TEST_F(LevelStrip, HiddenRowKeepsTheViewHandlingTouches) {
    strip->applyHidden(true);
    EXPECT_FALSE(strip->menu()->isVisible());
    const float start = menuX();
    swipe(300, {290, 280, 270});
    EXPECT_FLOAT_EQ(menuX(), start - 30);
    EXPECT_TRUE(game.sceneIs("LevelSelectionScene")) << "an invisible menu takes no presses";
    strip->applyHidden(false);
    EXPECT_TRUE(strip->menu()->isVisible());
}

}  // namespace
