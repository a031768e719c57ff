// ScrollLayer and HorizontalCarousel: page arithmetic, drags, cameras and the
// firing strip of their menus.
#include <functional>

#include "HorizontalCarousel.h"
#include "KitFixture.h"
#include "LumoArray.h"
#include "LumoButtonImage.h"
#include "ScrollLayer.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

using namespace engine;
using kittest::Clicks;
using kittest::KitWorld;

namespace {

// Fixture for the paging tests. It fixes the window at 1024 x 768, the size behind the numbers
// most tests expect: pages of 924 for ScrollLayer and 890 for HorizontalCarousel, with items half
// a page apart (462 and 445). A test that needs another size calls setWindow again before it
// creates its widget.
class KitWidgetPaging : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        setWindow(1024, 768);
    }
    // Each button gets the same picture for both of its image arguments and reports to the one
    // Clicks, so a test can count presses without caring which button took them.
    Array* items(Clicks& clicks, int count, int size = 40) {
        Array* array = Array::create();
        std::string file = png(size, size);
        for (int i = 0; i < count; ++i)
            array->add(LumoButtonImage::imageAdd(file.c_str(), file.c_str(), &clicks, clicks.click()));
        return array;
    }
    // The layer joins the scene and one frame runs before it is returned. The area is the region
    // where a press may start a drag, by default the whole window.
    ScrollLayer* scrollLayer(Clicks& clicks, int count, Rect area = Rect(0, 0, 1024, 768)) {
        ScrollLayer* layer = ScrollLayer::create(items(clicks, count), area);
        scene->addChild(layer);
        frame();
        return layer;
    }
    // The finger travels in four equal steps at constant height: 700 to 300 goes through 600, 500,
    // 400 and 300. The last move already stands at x1, so the release adds no distance of its own.
    void drag(float x0, float y, float x1) {
        down(x0, y);
        for (int i = 1; i <= 4; ++i) move(x0 + (x1 - x0) * float(i) / 4.0f, y);
        up(x1, y);
    }
};

TEST_F(KitWidgetPaging, PageWidthAndItemSpacingOnA1024PointWindow) {
    Clicks clicks;
    ScrollLayer* layer = scrollLayer(clicks, 4);
    EXPECT_EQ(layer->pageWidth(), 924);
    EXPECT_EQ(layer->itemCount(), 4);
    EXPECT_EQ(layer->currentPage(), 1);
    ASSERT_EQ(layer->items().size(), 4u);
    // Items stand half a page apart, 924 / 2 = 462, so a page move shifts the layer by one item
    // and not by the full page width.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(layer->items()[i]->getPositionX(), 462.0f * i);
    // The menu sits at the window's centre, so item 0 stands there.
    EXPECT_EQ(layer->menu()->getPosition(), Point(512, 384));
    EXPECT_EQ(layer->menu()->getParent(), layer);

    HorizontalCarousel* carousel = HorizontalCarousel::create(items(clicks, 3), Rect(0, 0, 1024, 768));
    EXPECT_EQ(carousel->pageWidth(), 890);  // (int)(1024 - 100 * 1024 / 768)
    EXPECT_FLOAT_EQ(carousel->items()[2]->getPositionX(), 890.0f);
}

// A sixth of the page is 924 / 6 = 154, and the drag must be longer than that: 155 turns the page,
// 154 springs back. On the first and last page even 300 points outward leave the page number as it
// was.
TEST_F(KitWidgetPaging, ReleasesPageOnlyPastASixthOfThePage) {
    struct Case {
        const char* name;
        int startPage;
        float dx;
        int endPage;
    };
    const Case cases[] = {
        {"155 left from page 1", 1, -155, 2},
        {"exactly 154 left", 1, -154, 1},
        {"right on the first page", 1, 300, 1},
        {"left on the last page", 4, -300, 4},
        {"155 right from page 3", 3, 155, 2},
        {"exactly 154 right", 3, 154, 3},
    };
    for (const Case& c : cases) {
        Clicks clicks;
        ScrollLayer* layer = scrollLayer(clicks, 4);
        layer->moveToPage(c.startPage);
        // Longer than the 0.3 s page move, so the layer is at rest before its position is
        // compared.
        wait(0.4);
        const float home = -float((c.startPage - 1) * 462);
        ASSERT_FLOAT_EQ(layer->getPositionX(), home) << c.name;
        // Height 600 is well off the row of buttons at 384, which keeps the click count at zero
        // whatever the drag does.
        down(700, 600);
        move(700 + c.dx / 2, 600);
        EXPECT_FLOAT_EQ(layer->getPositionX(), home + c.dx / 2) << c.name << ": the layer follows the finger";
        move(700 + c.dx, 600);
        up(700 + c.dx, 600);
        EXPECT_EQ(layer->currentPage(), c.endPage) << c.name;
        EXPECT_EQ(layer->touchState(), 2) << c.name;
        // 0.2 s is inside the 0.3 s move and the further 0.15 s ends beyond it. The action also
        // runs when the page stays the same, since the layer then has to slide back home.
        wait(0.2);
        EXPECT_EQ(layer->numberOfRunningActions(), 1u) << c.name << ": the page move takes 0.3 s";
        wait(0.15);
        EXPECT_FLOAT_EQ(layer->getPositionX(), -float((c.endPage - 1) * 462)) << c.name;
        EXPECT_EQ(clicks.count, 0) << c.name;
        // The buttons report to this round's Clicks, which ends with the round, so the layer
        // leaves the scene first. It also keeps the next case's touches from reaching two layers.
        layer->removeFromParent();
    }
}

TEST_F(KitWidgetPaging, APressOutsideTheTouchAreaDoesNotMoveTheLayer) {
    Clicks clicks;
    // The touch area covers heights 0 to 200: the drag at 600 starts outside it, the same drag at
    // 100 inside. Its 400 points to the left are far past the 154 needed for page 2.
    ScrollLayer* layer = scrollLayer(clicks, 4, Rect(0, 0, 1024, 200));
    drag(700, 600, 300);
    wait(0.4);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(layer->currentPage(), 1);
    drag(700, 100, 300);
    wait(0.4);
    EXPECT_EQ(layer->currentPage(), 2);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -462);
}

TEST_F(KitWidgetPaging, PageMovesUseHalvedIntegerProducts) {
    Clicks clicks;
    HorizontalCarousel* carousel = HorizontalCarousel::create(items(clicks, 5), Rect(0, 0, 1024, 768));
    scene->addChild(carousel);
    carousel->moveToPage(3);
    wait(0.4);
    EXPECT_FLOAT_EQ(carousel->getPositionX(), -890);  // -(2 * 890 / 2)
    carousel->moveToNextPage();
    wait(0.4);
    EXPECT_EQ(carousel->currentPage(), 4);
    EXPECT_FLOAT_EQ(carousel->getPositionX(), -1335);  // -(3 * 890 / 2)
    carousel->moveToPreviousPage();
    // The second call comes while the first move is still under way. The page number counts both,
    // 4 to 2, and the layer must still come to rest exactly at -(1 * 890 / 2) = -445.
    carousel->moveToPreviousPage();
    wait(0.4);
    EXPECT_EQ(carousel->currentPage(), 2);
    EXPECT_FLOAT_EQ(carousel->getPositionX(), -445);
}

TEST_F(KitWidgetPaging, CamerasFollowTheLayerEveryFrame) {
    Clicks clicks;
    ScrollLayer* layer = scrollLayer(clicks, 3);
    frame();
    for (int i = 0; i < 3; ++i) {
        const Camera& camera = layer->items()[i]->getCamera();
        // The eye's x is the item's own x plus the layer's. With the layer at 0, item 2 has 924;
        // after the move to page 2 the layer is at -462, which gives item 0 -462 and item 1 zero.
        EXPECT_FLOAT_EQ(camera.eyeX, 462.0f * i) << "item " << i;
        EXPECT_FLOAT_EQ(camera.eyeZ, 150.0f) << "item " << i;
    }
    layer->moveToPage(2);
    wait(0.4);
    EXPECT_FLOAT_EQ(layer->items()[0]->getCamera().eyeX, -462.0f);
    EXPECT_FLOAT_EQ(layer->items()[1]->getCamera().eyeX, 0.0f);

    // The carousel on a landscape window turns each item's look-at centre.
    HorizontalCarousel* carousel = HorizontalCarousel::create(items(clicks, 3), Rect(0, 0, 1024, 768));
    scene->addChild(carousel);
    frame();
    const float expectedCentre[3] = {0, 445, 890};  // a = 0, -445, -890 (truncated each step)
    for (int i = 0; i < 3; ++i) {
        const Camera& camera = carousel->items()[i]->getCamera();
        EXPECT_FLOAT_EQ(camera.centerX, expectedCentre[i]) << "item " << i;
        // About -426.67, which a float cannot hold exactly, hence the tolerance.
        EXPECT_NEAR(camera.centerZ, -320.0f * 1024 / 768, 1e-3) << "item " << i;
    }
}

TEST_F(KitWidgetPaging, CarouselOnAPortraitPhoneMovesTheEye) {
    // Replaces the fixture's window before the carousel is created, so that its sizes come from
    // the portrait one.
    setWindow(320, 480);
    Clicks clicks;
    HorizontalCarousel* carousel = HorizontalCarousel::create(items(clicks, 3), Rect(0, 0, 320, 480));
    scene->addChild(carousel);
    frame();
    frame();
    // Worked through: 139.17 is cut to 139, then 139 + 139.17 = 278.17 is cut to 278. Cutting just
    // once at the end would give the same here, but keeping the fraction would fail the
    // comparison.
    const float expectedEye[3] = {0, 139, 278};  // 334 * 320 / 768 = 139.17, truncated as it adds up
    for (int i = 0; i < 3; ++i) {
        const Camera& camera = carousel->items()[i]->getCamera();
        EXPECT_FLOAT_EQ(camera.eyeX, expectedEye[i]) << "item " << i;
        EXPECT_NEAR(camera.eyeZ, 350.0f * 320 / 768, 1e-3) << "item " << i;
    }
}

TEST_F(KitWidgetPaging, ReleaseLogLines) {
    Clicks clicks;
    ScrollLayer* layer = scrollLayer(clicks, 2);
    // The result is dropped on purpose: lines logged up to here are taken away, so the search
    // below sees what the tap wrote.
    logLines();
    tap(600, 300);
    EXPECT_GE(findLine(logLines(), "X==600.000000 ,300.000000"), 0);
    layer->removeFromParent();
    HorizontalCarousel* carousel = HorizontalCarousel::create(items(clicks, 2), Rect(0, 0, 1024, 768));
    scene->addChild(carousel);
    // A value a float holds exactly, so its six printed decimals are known. The log line shows the
    // position at the release, before any slide back to the page.
    carousel->setPositionX(-12.5f);
    frame();
    logLines();
    tap(600, 300);
    EXPECT_GE(findLine(logLines(), "==-12.500000"), 0);
}

// A release without any move or with a sideways one is judged by the strip, and a sideways move of
// 20 is too far even inside it. A purely vertical move fires outside the strip too. The press at
// 900 lies beyond the ScrollLayer strip but within the carousel's, which tells the two menus
// apart.
TEST_F(KitWidgetPaging, MenuButtonsFireOnlyForTapsEndingInTheStrip) {
    // Menus on their own, at the x where the press happens. At W = 1024 the
    // ScrollLayer strip is 311..768 and the carousel's 414.7..1365.3.
    struct Case {
        const char* name;
        bool carousel;
        float x;                   // the button's centre and the press
        std::vector<float> moves;  // x of each move (y changes by 5 when x does not)
        bool fires;
    };
    const Case cases[] = {
        {"500, no move", false, 500, {}, true},
        {"200, no move (last move x is 0: case 2)", false, 200, {}, false},
        {"200, vertical move only (case 3)", false, 200, {200}, true},
        {"200, 5 right, outside the strip", false, 200, {205}, false},
        {"500, 10 right", false, 500, {510}, true},
        {"500, 20 right", false, 500, {520}, false},
        {"760, 10 left", false, 760, {750}, true},
        {"780, 10 left, outside", false, 780, {770}, false},
        {"carousel 450, 5 right", true, 450, {455}, true},
        {"carousel 400, no move", true, 400, {}, false},
        {"carousel 400, vertical move", true, 400, {400}, true},
        {"carousel 900, 10 left", true, 900, {890}, true},
    };
    for (const Case& c : cases) {
        Clicks clicks;
        std::string file = png(80, 80);
        MenuItem* item = LumoButtonImage::imageAdd(file.c_str(), file.c_str(), &clicks, clicks.click());
        // The two menu classes are different pointer types, so both branches are cast to Menu* for
        // the conditional to have one type.
        Menu* menu = c.carousel ? static_cast<Menu*>(LumoScrollingMenuNew1::create(item, nullptr))
                                : static_cast<Menu*>(LumoScrollingMenuNew::create(item, nullptr));
        menu->setPosition(c.x, 400);
        scene->addChild(menu);
        frame();
        down(c.x, 400);
        // Starts at the press, so a case with no moves releases exactly where it pressed.
        Point last(c.x, 400);
        for (float x : c.moves) {
            // An x equal to the press would be no movement at all, so the height goes to 405
            // instead. The exact comparison holds because both values come from the same literal.
            last = Point(x, x == c.x ? 405.0f : 400.0f);
            move(last.x, last.y);
        }
        up(last.x, last.y);
        EXPECT_EQ(clicks.count, c.fires ? 1 : 0) << c.name;
        // Fired or not, the release must bring the menu back to waiting, ready for the next press.
        EXPECT_EQ(menu->state(), Menu::State::Waiting) << c.name;
        menu->removeFromParent();
    }
}

TEST_F(KitWidgetPaging, AButtonInTheLayerFiresOnATapAndNotOnASwipe) {
    Clicks clicks;
    ScrollLayer* layer = scrollLayer(clicks, 3, Rect(0, 0, 1024, 768));
    tap(512, 384);  // item 0 at the window's centre
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.last, layer->items()[0]);
    // The 212 points to the left exceed 154, so the layer turns to page 2 while the button under
    // the press stays silent.
    drag(512, 384, 300);  // a swipe that starts on the button
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(layer->currentPage(), 2);
}

TEST_F(KitWidgetPaging, InvalidStateAssertionsNameTheirFiles) {
    Clicks clicks;
    // Neither menu has had a press, so a release or a move handed straight to its handler finds it
    // in the wrong state.
    Menu* a = LumoScrollingMenuNew::create();
    Menu* b = LumoScrollingMenuNew1::create();
    Touch touch(1, Point(0, 0));
    logLines();
    a->onTouchEnded(&touch);
    b->onTouchMoved(&touch);
    std::vector<std::string> lines = logLines();
    int first = findLine(lines, "Assert failed: [LumoScrollingMenuNew onTouchEnded] -- invalid state");
    int second = findLine(lines, "Assert failed: [LumoScrollingMenuNew1 onTouchMoved] -- invalid state");
    // Stops the test if a message was not found, because the results serve as indexes below: the
    // line after each message names the source file.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(lines[first + 1].find("Classes/ScrollLayer"), std::string::npos) << lines[first + 1];
    EXPECT_NE(lines[second + 1].find("Classes/HorizontalCarousel"), std::string::npos) << lines[second + 1];
}

}  // namespace
