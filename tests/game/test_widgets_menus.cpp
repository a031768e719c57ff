// The kit's custom-touch menus: LumoBeganMenu2, LumoMoveMenu, LumoMenuPanel.
#include <cstdarg>
#include <functional>

#include "KitFixture.h"
#include "LumoArray.h"
#include "LumoBeganMenu2.h"
#include "LumoButtonImage.h"
#include "LumoMenuPanel.h"
#include "LumoMoveMenu.h"
#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;
using kittest::Clicks;
using kittest::KitWorld;

namespace {

// Fixture whose button() makes a button from a picture of the given size, used for both of its
// images, and wires it to the given Clicks, which must outlive the presses. The default of 100 x
// 40 is what the touch points in the tests rely on.
class KitWidgetMenus : public KitWorld {
protected:
    LumoButtonImage* button(Clicks& clicks, int width = 100, int height = 40) {
        std::string file = png(width, height);
        return LumoButtonImage::imageAdd(file.c_str(), file.c_str(), &clicks, clicks.click());
    }
};

TEST_F(KitWidgetMenus, MoveMenuFiresAtThePressAndOncePerPress) {
    Clicks clicks;
    LumoButtonImage* left = button(clicks);
    LumoButtonImage* right = button(clicks);
    // Positions are relative to the menu at (200, 150), so this button is centred at (320, 150).
    // The two cover x 150..250 and 270..370, which leaves 260 in the gap between them.
    right->setPosition(120, 0);
    LumoMoveMenu* menu = LumoMoveMenu::btnAdd(left, scene, 200, 150, right, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 2u);
    frame();

    down(200, 150);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.last, left);
    move(260, 150);  // off the button
    move(320, 150);  // onto the other one
    up(320, 150);
    // Reaching the other button with the finger down adds no second call, since this menu fires at
    // the press only.
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
    EXPECT_FALSE(right->isSelected());

    down(320, 150);
    up(320, 150);
    EXPECT_EQ(clicks.count, 2);
    EXPECT_EQ(clicks.last, right);
    down(50, 50);  // no button there
    up(50, 50);
    EXPECT_EQ(clicks.count, 2);
}

TEST_F(KitWidgetMenus, BeganMenuFiresOnlyWhenTheFingerStayedWithinTenPoints) {
    struct Case {
        const char* name;
        std::vector<Point> moves;  // the release is at the last point
        bool fires;
    };
    // The release point is compared with the press at x = 200, and the difference has to be below
    // 10: 8 fires, 10 and 12 do not. In the last case the finger goes 30 points away but ends only
    // 5 from the start, so the path in between does not count.
    const Case cases[] = {
        {"no move", {}, true},
        {"8 right", {{208, 150}}, true},
        {"12 right", {{212, 150}}, false},
        {"8 left", {{192, 150}}, true},
        {"12 left", {{188, 150}}, false},
        {"exactly 10 right", {{210, 150}}, false},
        {"vertical only", {{200, 158}}, true},
        {"out and back", {{230, 150}, {205, 150}}, true},
    };
    for (const Case& c : cases) {
        Clicks clicks;
        LumoButtonImage* item = button(clicks);
        LumoBeganMenu2* menu = LumoBeganMenu2::btnAdd(scene, 200, 150, item, nullptr);
        frame();
        down(200, 150);
        Point last(200, 150);
        for (const Point& p : c.moves) {
            move(p.x, p.y);
            last = p;
        }
        // Still selected even in the cases that will not fire: the distance is judged at the
        // release, not during the moves.
        EXPECT_TRUE(item->isSelected()) << c.name;
        up(last.x, last.y);
        EXPECT_EQ(clicks.count, c.fires ? 1 : 0) << c.name;
        EXPECT_FALSE(item->isSelected()) << c.name;
        EXPECT_EQ(menu->state(), Menu::State::Waiting) << c.name;
        // The next case puts its menu at the same spot, so this one has to go first, and before
        // its Clicks leaves scope.
        menu->removeFromParent();
    }
}

TEST_F(KitWidgetMenus, MenusAtPriorityZeroLetTheTouchGoOn) {
    struct Case {
        const char* name;
        std::function<Menu*(MenuItem*)> make;
        bool passesOn;
        int firedBeforeRelease;
    };
    const Case cases[] = {
        {"LumoMenuPanel", [](MenuItem* i) { return LumoMenuPanel::create(i, nullptr); }, true, 0},
        {"LumoBeganMenu2", [](MenuItem* i) { return LumoBeganMenu2::create(i, nullptr); }, true, 0},
        {"LumoMoveMenu", [](MenuItem* i) { return LumoMoveMenu::create(i, nullptr); }, true, 1},
        {"engine menu (swallows)", [](MenuItem* i) { return Menu::createWithItem(i); }, false, 0},
    };
    for (const Case& c : cases) {
        Clicks clicks;
        Menu* menu = c.make(button(clicks));
        ASSERT_NE(menu, nullptr) << c.name;
        menu->setPosition(200, 150);
        scene->addChild(menu);
        frame();
        Recorder later;
        // A second listener at priority 10 comes after the menus at 0 and sees the touch only if
        // the menu lets it through. It lives on the stack, so it has to be taken out of the
        // dispatcher before this turn of the loop ends.
        TouchDispatcher::shared().addSingleHandler(&later, 10, false);
        down(200, 150);
        EXPECT_EQ(clicks.count, c.firedBeforeRelease) << c.name;
        move(201, 150);
        up(201, 150);
        EXPECT_EQ(clicks.count, 1) << c.name << ": the menu claims the touch and its button fires";
        EXPECT_EQ(later.began, c.passesOn ? 1 : 0) << c.name;
        EXPECT_EQ(later.ended, c.passesOn ? 1 : 0) << c.name;
        TouchDispatcher::shared().removeHandler(&later);
        menu->removeFromParent();
        frame();
    }
}

TEST_F(KitWidgetMenus, PanelFiresTheItemUnderTheFingerAtRelease) {
    Clicks clicks;
    LumoButtonImage* a = button(clicks);
    LumoButtonImage* b = button(clicks);
    // This button is centred at (200, 90) and covers y 70..110, the other one 130..170. The press
    // lands on the first and the release on the second, so the second fires.
    b->setPosition(0, -60);
    LumoMenuPanel* panel = LumoMenuPanel::btnAdd(scene, 200, 150, a, b, nullptr);
    frame();
    down(200, 150);
    EXPECT_EQ(clicks.count, 0);
    move(200, 90);
    up(200, 90);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(clicks.last, b);
    panel->applyEnabled(false);
    tap(200, 150);
    EXPECT_EQ(clicks.count, 1);
}

namespace {
// A caller that holds its items in a C list.
LumoMenuPanel* panelOfList(MenuItem* first, ...) {
    // The list carries no count, so the caller must end it with a null. Once createWithItems() has
    // read from `rest`, va_end() is the only thing left to do with it.
    va_list rest;
    va_start(rest, first);
    LumoMenuPanel* menu = LumoMenuPanel::createWithItems(first, rest);
    va_end(rest);
    return menu;
}
}  // namespace

TEST_F(KitWidgetMenus, FactoriesAndOneCallPlacement) {
    Clicks clicks;
    // Makes a new item for each use, because an item can sit in only one menu.
    auto item = [&] { return button(clicks, 30, 30); };
    LumoArray* array = LumoArray::setObjects(item(), item(), item(), nullptr);

    struct Made {
        const char* name;
        Menu* menu;
        size_t children;
    };
    // Item lists end at the first null: an item, a null and another item make one child. create()
    // also manages without the closing null, unlike the C list above. No frame() runs between
    // building and checking, as these menus have no parent to hold them once the pool is emptied.
    const Made made[] = {
        {"began array", LumoBeganMenu2::createWithArray(array), 3},
        {"began list", LumoBeganMenu2::create(item(), item(), nullptr), 2},
        {"began empty", LumoBeganMenu2::create(), 0},
        {"began null first", LumoBeganMenu2::create(nullptr), 0},
        {"began list without the closing null", LumoBeganMenu2::create(item(), item()), 2},
        {"move list, what follows a null left out", LumoMoveMenu::create(item(), nullptr, item()), 1},
        {"panel from a C list", panelOfList(item(), item(), nullptr), 2},
        {"move array", LumoMoveMenu::createWithArray(LumoArray::setObjects(item(), nullptr)), 1},
        {"move list", LumoMoveMenu::create(item(), item(), item(), nullptr), 3},
        {"move empty", LumoMoveMenu::create(), 0},
        {"panel array", LumoMenuPanel::createWithArray(LumoArray::setObjects(item(), item(), nullptr)), 2},
        {"panel list", LumoMenuPanel::create(item(), nullptr), 1},
        {"panel empty", LumoMenuPanel::create(), 0},
    };
    for (const Made& m : made) {
        ASSERT_NE(m.menu, nullptr) << m.name;
        EXPECT_EQ(m.menu->getChildrenCount(), m.children) << m.name;
    }

    struct Placed {
        const char* name;
        Menu* menu;
        size_t children;
    };
    // LumoMoveMenu::btnAdd() takes its first item before the parent; the other two take their
    // items after the position.
    const Placed placed[] = {
        {"LumoBeganMenu2::btnAdd", LumoBeganMenu2::btnAdd(scene, 100, 200, item(), nullptr), 1},
        {"LumoMoveMenu::btnAdd", LumoMoveMenu::btnAdd(item(), scene, 100, 200, item(), nullptr), 2},
        {"LumoMoveMenu::btnAdd, one item", LumoMoveMenu::btnAdd(item(), scene, 100, 200), 1},
        {"LumoMenuPanel::btnAdd", LumoMenuPanel::btnAdd(scene, 100, 200, item(), item(), item(), nullptr), 3},
    };
    for (const Placed& p : placed) {
        ASSERT_NE(p.menu, nullptr) << p.name;
        EXPECT_EQ(p.menu->getPosition(), Point(100, 200)) << p.name;
        EXPECT_EQ(p.menu->getParent(), scene) << p.name;
        EXPECT_EQ(p.menu->getZOrder(), 0) << p.name;
        EXPECT_EQ(p.menu->getChildrenCount(), p.children) << p.name;
    }
}

TEST_F(KitWidgetMenus, PhasesOutOfTrackingRaiseTheirOwnAssertions) {
    Clicks clicks;
    // Neither menu has seen a touch begin, so neither is tracking when its handlers are called
    // directly. The assertions log and let the test go on, which is why their messages can be
    // looked up afterwards.
    LumoBeganMenu2* began = LumoBeganMenu2::create(button(clicks), nullptr);
    LumoMoveMenu* moving = LumoMoveMenu::create(button(clicks), nullptr);
    Touch touch(1, Point(10, 10));
    logLines();
    began->onTouchMoved(&touch);
    began->onTouchEnded(&touch);
    moving->onTouchCancelled(&touch);
    std::vector<std::string> lines = logLines();
    struct Expected {
        const char* message;
        const char* file;
    };
    const Expected expected[] = {
        {"Assert failed: [LumoBeganMenu2 onTouchMoved] -- invalid state", "Classes/LumoBeganMenu2"},
        {"Assert failed: [LumoBeganMenu2 onTouchEnded] -- invalid state", "Classes/LumoBeganMenu2"},
        {"Assert failed: [LumoMoveMenu onTouchCancelled] -- invalid state", "Classes/LumoMoveMenu"},
    };
    for (const Expected& e : expected) {
        int at = findLine(lines, e.message);
        ASSERT_GE(at, 0) << e.message;
        // The line after the message names the source file, so there has to be one before it is
        // read.
        ASSERT_LT(size_t(at + 1), lines.size());
        EXPECT_NE(lines[at + 1].find(e.file), std::string::npos) << lines[at + 1];
    }
    EXPECT_EQ(clicks.count, 0);
    EXPECT_EQ(began->state(), Menu::State::Waiting);
}

}  // namespace
