// Menus and menu items: touch tracking, priorities, swallowing, pictures by
// state, alignment.
#include <functional>

#include "scene_fixture.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/String.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

namespace scenetest {
namespace {

// Sends touches through the shared dispatcher and checks which menu item is selected, which one
// fires and whether later handlers see the touch. A press makes the menu track the item under it,
// moves change the selection, and the release activates whatever is selected then. Receiver counts
// the callbacks, and Spy, registered after the menu, counts the touches let through. The window is
// 480 by 320 and a new menu sits at its centre, so item positions are offsets from (240, 160).
// Later fixtures check item pictures and alignment without touches.
class Receiver : public Ref {
public:
    // Has the signature that menuSelector expects; the sender is the item that fired.
    void onItem(Ref* sender) {
        ++fired;
        last = sender;
    }
    int fired = 0;
    // Kept for comparison only, without a reference, so it must not be followed once the item may
    // be gone.
    Ref* last = nullptr;
};

// A handler after the menu in the dispatch order.
class Spy : public SingleTouchHandler {
public:
    // Claims each touch it is offered, so one that passes the menu appears in both counters.
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    void onTouchEnded(Touch*) override { ++ended; }
    int began = 0, ended = 0;
};

class MenuTest : public SceneTest {
public:  // the case table's set-up functions reach in
    // Builds a scene with a holder, a menu and two items, then enters the stage, which registers
    // the menu for touches. The holder between scene and menu lets a test hide an ancestor that is
    // neither of them.
    void SetUp() override {
        SceneTest::SetUp();
        // Created with new, so the test owns this reference and gives it back in TearDown.
        receiver = new Receiver();
        scene = Scene::create();
        // Some tests drain the autorelease pool; without this reference the scene would go with
        // it.
        scene->retain();
        holder = Node::create();
        scene->addChild(holder);
        item = MenuItem::create(receiver, menuSelector(&Receiver::onItem));
        item->setContentSize(Size(100, 40));
        other = MenuItem::create(receiver, menuSelector(&Receiver::onItem));
        other->setContentSize(Size(100, 40));
        other->setPosition(0, -100);  // window (240, 60)
        menu = Menu::createWithItem(item);
        menu->addChild(other);
        holder->addChild(menu);
        scene->onEnter();
        // The menu comes before the spy in the dispatch order, so the spy sees just what the menu
        // lets past.
        TouchDispatcher::shared().addSingleHandler(&spy, 0, false);
    }
    void TearDown() override {
        // The dispatcher was given the address of a member of the fixture, so it must be taken out
        // before the fixture is destroyed.
        TouchDispatcher::shared().removeHandler(&spy);
        // The scene leaves the stage before its release, while the menu and the items can still
        // react. The receiver follows last, because the items name it as their target.
        scene->onExit();
        scene->release();
        receiver->release();
        SceneTest::TearDown();
    }
    // Down, move and up use the same id 1, so together they describe one finger.
    void down(float x, float y) { TouchDispatcher::shared().touchDown(1, surface(x, y)); }
    void move(float x, float y) { TouchDispatcher::shared().touchMove(1, surface(x, y)); }
    void up(float x, float y) { TouchDispatcher::shared().touchUp(1, surface(x, y)); }

    Receiver* receiver = nullptr;
    Scene* scene = nullptr;
    Node* holder = nullptr;
    Menu* menu = nullptr;
    MenuItem* item = nullptr;   // window (190..290, 140..180)
    MenuItem* other = nullptr;  // window (190..290, 40..80)
    Spy spy;
};

TEST_F(MenuTest, NewMenuSitsAtTheWindowCentreAndRegistersAtMenuPriority) {
    EXPECT_EQ(menu->getPosition(), Point(240, 160));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_TRUE(TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(menu)));
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
    // Leaving and entering again shows that registration follows the stage and is not a one-time
    // step of creation.
    scene->onExit();
    EXPECT_FALSE(TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(menu)));
    scene->onEnter();
    EXPECT_TRUE(TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(menu)));
}

TEST_F(MenuTest, PressAndReleaseOnAnItemFiresItOnceAndSwallowsTheTouch) {
    down(240, 160);
    EXPECT_EQ(menu->state(), Menu::State::Tracking);
    EXPECT_EQ(menu->selectedItem(), item);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(receiver->fired, 0) << "fires at release, not at the press";
    up(240, 160);
    EXPECT_EQ(receiver->fired, 1);
    EXPECT_EQ(receiver->last, item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
    EXPECT_EQ(spy.began, 0) << "the menu swallowed the touch";
    // The end of the touch stays away from the spy as well, not just its start.
    EXPECT_EQ(spy.ended, 0);
}

TEST_F(MenuTest, MovingOffTheItemAndReleasingDoesNotFire) {
    down(240, 160);
    // (400, 300) lies outside both items, which span 190..290 in x.
    move(400, 300);
    EXPECT_EQ(menu->selectedItem(), nullptr);
    EXPECT_FALSE(item->isSelected());
    // Tracking goes on with nothing selected, since the finger is still down and may move onto an
    // item again.
    EXPECT_EQ(menu->state(), Menu::State::Tracking);
    up(400, 300);
    EXPECT_EQ(receiver->fired, 0);
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
}

TEST_F(MenuTest, MovingOntoAnotherItemReselectsAndFiresThatOne) {
    down(240, 160);
    // (240, 60) is the centre of the second item.
    move(240, 60);
    EXPECT_EQ(menu->selectedItem(), other);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(other->isSelected());
    up(240, 60);
    EXPECT_EQ(receiver->fired, 1);
    EXPECT_EQ(receiver->last, other);
}

TEST_F(MenuTest, CancelUnselectsWithoutFiring) {
    down(240, 160);
    // Cancelled right over the item, where a release would have fired it.
    TouchDispatcher::shared().touchCancel(1, surface(240, 160));
    EXPECT_EQ(receiver->fired, 0);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
}

TEST_F(MenuTest, DeclinedPressesGoOnToLaterHandlers) {
    struct Case {
        const char* name;
        // Changes one thing in the fixture, after which the press must be declined. It takes the
        // test as a parameter because the table's functions capture nothing.
        std::function<void(MenuTest&)> arrange;
        // In window coordinates. (20, 20) misses both items; (240, 160) would hit the first if
        // nothing stood in the way.
        Point press;
    };
    const Case cases[] = {
        {"outside every item", [](MenuTest&) {}, {20, 20}},
        {"disabled item", [](MenuTest& t) { t.item->setEnabled(false); }, {240, 160}},
        {"hidden item", [](MenuTest& t) { t.item->setVisible(false); }, {240, 160}},
        {"disabled menu", [](MenuTest& t) { t.menu->setEnabled(false); }, {240, 160}},
        {"hidden menu", [](MenuTest& t) { t.menu->setVisible(false); }, {240, 160}},
        {"hidden ancestor", [](MenuTest& t) { t.holder->setVisible(false); }, {240, 160}},
        {"hidden scene", [](MenuTest& t) { t.scene->setVisible(false); }, {240, 160}},
        {"touch switched off", [](MenuTest& t) { t.menu->setTouchEnabled(false); }, {240, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // The spy's count grows over the cases, so each one is compared with its own starting
        // value.
        int spyBefore = spy.began;
        down(c.press.x, c.press.y);
        EXPECT_EQ(menu->state(), Menu::State::Waiting);
        EXPECT_EQ(spy.began, spyBefore + 1) << "not swallowed";
        // Ends the touch, so the next case can use the same id for a new press.
        up(c.press.x, c.press.y);
        EXPECT_EQ(receiver->fired, 0);
        // Back to the starting arrangement.
        item->setEnabled(true);
        item->setVisible(true);
        menu->setEnabled(true);
        menu->setVisible(true);
        holder->setVisible(true);
        scene->setVisible(true);
        // The cases share one menu, so whatever any of them switched off is switched on again
        // here. A new case that changes something else needs its own line.
        menu->setTouchEnabled(true);
    }
    // And with everything restored the item answers again.
    down(240, 160);
    up(240, 160);
    EXPECT_EQ(receiver->fired, 1);
}

TEST_F(MenuTest, HitTestUsesTheItemsBoxInItsParentSpace) {
    // Scaled up, the item covers more of the window; moved, the menu takes
    // its items along.
    item->setScale(2);  // 200 x 80 around the centre
    // Inside the scaled box of 140..340 by 120..200, but outside the unscaled one of 190..290 by
    // 140..180.
    down(330, 195);
    EXPECT_EQ(menu->selectedItem(), item);
    up(330, 195);
    EXPECT_EQ(receiver->fired, 1);
    menu->setPosition(100, 100);
    // With the menu at (100, 100) the scaled item covers 0..200 by 60..140, so the old centre no
    // longer hits it.
    down(240, 160);
    EXPECT_EQ(menu->state(), Menu::State::Waiting);
    up(240, 160);
    down(100, 100);
    up(100, 100);
    EXPECT_EQ(receiver->fired, 2);
}

TEST_F(MenuTest, ActivateCallsBackOnlyWhenEnabled) {
    // Called directly, without a touch: the enabled check is part of activate(), not just of the
    // menu's hit test.
    item->activate();
    EXPECT_EQ(receiver->fired, 1);
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(receiver->fired, 1);
    MenuItem* bare = MenuItem::create(nullptr, nullptr);
    bare->activate();  // no callback: nothing happens
    EXPECT_EQ(receiver->fired, 1);
}

// Frees the selected item between press and the next event, once for each event that can follow.
// The menu must then not touch the item it had selected.
TEST_F(MenuTest, AnItemRemovedWhileHeldIsForgotten) {
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase == 0 ? "released" : phase == 1 ? "moved" : "cancelled");
        MenuItem* doomed = MenuItem::create(receiver, menuSelector(&Receiver::onItem));
        doomed->setContentSize(Size(60, 60));
        // (240, 160) + (-150, 100) gives (90, 260). The 60 by 60 box stays clear of the two
        // fixture items.
        doomed->setPosition(-150, 100);  // window (90, 260)
        menu->addChild(doomed);
        // Without the drain the pool would still hold a reference, and the removal below would not
        // free the item.
        AutoreleasePool::shared().drain();  // the menu holds the only reference
        down(90, 260);
        ASSERT_EQ(menu->selectedItem(), doomed);
        doomed->removeFromParent();  // freed now
        // Releases where the item was, so a selection that had been kept would fire here.
        if (phase == 0) up(90, 260);
        if (phase == 1) {
            // The selection moves to a living item, and the menu has no old item left to unselect.
            move(240, 160);
            EXPECT_EQ(menu->selectedItem(), item);
            // Moves off again before the release, so nothing fires in this phase either and the
            // total below stays 0.
            move(400, 300);
            EXPECT_EQ(menu->selectedItem(), nullptr);
            up(400, 300);
        }
        if (phase == 2) TouchDispatcher::shared().touchCancel(1, surface(90, 260));
        // The receiver is shared by the three phases, so 0 holds for all of them so far.
        EXPECT_EQ(receiver->fired, 0);
        EXPECT_EQ(menu->state(), Menu::State::Waiting);
    }
}

// A callback that tears the menu down while it handles the release.
class Destroyer : public Ref {
public:
    // Removes the menu first and counts afterwards, so the count also shows that control came back
    // into the callback.
    void onItem(Ref*) {
        menu->removeFromParent();
        ++fired;
    }
    Menu* menu = nullptr;
    int fired = 0;
};

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    auto* d = new Destroyer();
    d->menu = menu;
    // Replaces the fixture's receiver for this item alone.
    item->setTarget(d, menuSelector(&Destroyer::onItem));
    AutoreleasePool::shared().drain();  // the menu lives by its parent alone
    down(240, 160);
    // The menu is removed in the middle of its own release handling. After this the fixture's menu
    // and item pointers must not be used; TearDown works through the scene, the spy and the
    // receiver.
    up(240, 160);
    EXPECT_EQ(d->fired, 1);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    d->release();
}

// ------------------------------------------------------------------ image items

class MenuItemImageTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        assets_ = useTempAssets();
        ASSERT_TRUE(writePng(assets_ + "n.png", 80, 30));
        // Larger than the normal picture, so the item's content size shows which of the two it was
        // taken from.
        ASSERT_TRUE(writePng(assets_ + "s.png", 90, 35));
        ASSERT_TRUE(writePng(assets_ + "d.png", 80, 30));
    }
    // Gives one letter for each picture that exists and is visible, in the order N, S, D. A result
    // of "N" therefore also proves the others hidden; two pictures up at once would give "NS".
    static std::string shown(MenuItemImage* item) {
        std::string s;
        if (item->getNormalImage() && item->getNormalImage()->isVisible()) s += "N";
        if (item->getSelectedImage() && item->getSelectedImage()->isVisible()) s += "S";
        if (item->getDisabledImage() && item->getDisabledImage()->isVisible()) s += "D";
        return s;
    }
    std::string assets_;
};

TEST_F(MenuItemImageTest, ShowsThePictureOfItsState) {
    MenuItemImage* item = MenuItemImage::create("n.png", "s.png", "d.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(80, 30)) << "the normal picture's size";
    // All three pictures are children from the start; a change of state switches their visibility.
    EXPECT_EQ(item->getChildrenCount(), 3u);
    EXPECT_EQ(shown(item), "N");
    item->selected();
    EXPECT_EQ(shown(item), "S");
    EXPECT_EQ(item->getScale(), 1) << "no zoom on select";
    item->unselected();
    EXPECT_EQ(shown(item), "N");
    item->setEnabled(false);
    EXPECT_EQ(shown(item), "D");
    item->setEnabled(true);
    EXPECT_EQ(shown(item), "N");

    // Without a disabled picture a disabled item keeps its normal one.
    MenuItemImage* two = MenuItemImage::create("n.png", "s.png");
    // Hiding the normal picture here would leave the item with nothing to show.
    two->setEnabled(false);
    EXPECT_EQ(shown(two), "N");
    EXPECT_EQ(two->getDisabledImage(), nullptr);

    // The same picture for both states: the normal one stays up.
    MenuItemImage* same = MenuItemImage::create("n.png", "n.png");
    // With one file for both states there is no second picture to switch to, so hiding the normal
    // one would blank the item.
    same->selected();
    EXPECT_EQ(shown(same), "N");
}

TEST_F(MenuItemImageTest, PicturesSitAtTheItemsOriginAndCanBeReplaced) {
    Receiver* r = new Receiver();
    MenuItemImage* item = MenuItemImage::create("n.png", "s.png", r, menuSelector(&Receiver::onItem));
    EXPECT_EQ(item->getNormalImage()->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(item->getNormalImage()->getPosition(), Point(0, 0));
    item->activate();
    EXPECT_EQ(r->fired, 1);

    Sprite* bigger = Sprite::create("s.png");
    Sprite* old = item->getNormalImage();
    // Keeps the replaced sprite alive, so that its parent can still be asked after the item has
    // let it go.
    old->retain();
    item->setNormalImage(bigger);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(item->getNormalImage(), bigger);
    // The item takes the size of the new normal picture, so its touch area changes with it.
    EXPECT_EQ(item->getContentSize(), Size(90, 35));
    // Still two: the old picture was removed as the new one was added.
    EXPECT_EQ(item->getChildrenCount(), 2u);
    old->release();
    r->release();

    EXPECT_EQ(MenuItemImage::create("", "s.png"), nullptr) << "a normal picture is required";
    // A missing picture still gives a working item (the cache logs it).
    MenuItemImage* ghost = MenuItemImage::create("ghost-n.png", "ghost-s.png");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(logged("missing file: ghost-n.png"), 1);
}

// ------------------------------------------------------------------ alignment

class MenuAlignTest : public SceneTest {
protected:
    // Adds one item per size, without a callback, since alignment reads sizes and sets positions.
    Menu* menuOf(std::initializer_list<Size> sizes) {
        Menu* m = Menu::create();
        for (Size s : sizes) {
            MenuItem* it = MenuItem::create(nullptr, nullptr);
            it->setContentSize(s);
            m->addChild(it);
        }
        return m;
    }
    // Lists positions in child order, which here is the order of adding. They are relative to the
    // menu, so 0 is its centre.
    static std::vector<Point> positions(Menu* m) {
        std::vector<Point> out;
        for (Node* n : m->getChildren()) out.push_back(n->getPosition());
        return out;
    }
};

TEST_F(MenuAlignTest, AlignmentExamples) {
    struct Case {
        const char* name;
        std::vector<Size> sizes;
        // One factor per item, applied to both axes.
        std::vector<float> scales;
        bool horizontal;
        // In a horizontal case 5 selects the variant without a padding argument, so that row
        // checks the default.
        float padding;
        // Centres of the items, relative to the menu. A row runs from left to right, a column from
        // top to bottom.
        std::vector<Point> expected;
    };
    // The block of items plus gaps is centred on 0. In the first case 100 + 10 + 50 = 160 starts
    // at -80, giving centres -80 + 50 = -30 and -80 + 110 + 25 = 55. In the last, the scaled
    // heights 40 and 60 start at 50, giving 50 - 20 = 30 and 50 - 40 - 30 = -20.
    const Case cases[] = {
        {"two items, padding 10", {{100, 20}, {50, 20}}, {1, 1}, true, 10, {{-30, 0}, {55, 0}}},
        {"three equal, default padding", {{40, 10}, {40, 10}, {40, 10}}, {1, 1, 1}, true, 5, {{-45, 0}, {0, 0}, {45, 0}}},
        {"scale counts", {{100, 20}, {50, 20}}, {0.5f, 1}, true, 0, {{-25, 0}, {25, 0}}},
        {"one item 40 high, padding 0", {{10, 40}}, {1}, false, 0, {{0, 0}}},
        {"column, first on top", {{10, 40}, {10, 20}}, {1, 1}, false, 10, {{0, 15}, {0, -25}}},
        {"column, scaled", {{10, 40}, {10, 20}}, {1, 3}, false, 0, {{0, 30}, {0, -20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu* m = Menu::create();
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            MenuItem* it = MenuItem::create(nullptr, nullptr);
            it->setContentSize(c.sizes[i]);
            it->setScaleX(c.scales[i]);
            it->setScaleY(c.scales[i]);
            m->addChild(it);
        }
        if (c.horizontal)
            c.padding == 5 ? m->alignItemsHorizontally() : m->alignItemsHorizontallyWithPadding(c.padding);
        else
            m->alignItemsVerticallyWithPadding(c.padding);
        std::vector<Point> got = positions(m);
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near(got[i], c.expected[i])) << "item " << i;
    }
}

TEST_F(MenuAlignTest, DefaultVerticalPaddingIsFiveAndAnEmptyMenuIsLeftAlone) {
    Menu* m = menuOf({{10, 10}, {10, 10}});
    m->alignItemsVertically();
    // Two heights of 10 and a gap of 5 make 25, so the top is at 12.5 and the first centre at 12.5
    // - 5 = 7.5.
    EXPECT_TRUE(near(positions(m)[0], Point(0, 7.5f)));
    EXPECT_TRUE(near(positions(m)[1], Point(0, -7.5f)));

    Menu* empty = Menu::create();
    // With no items there is nothing to sum or place; the call must neither fail nor move the menu
    // itself.
    empty->alignItemsHorizontally();
    empty->alignItemsVerticallyWithPadding(3);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_EQ(empty->getPosition(), Point(240, 160));
}

TEST_F(MenuAlignTest, MenuFromArrayTakesItsItemsInOrder) {
    Array* items = Array::create();
    MenuItem* a = MenuItem::create(nullptr, nullptr);
    MenuItem* b = MenuItem::create(nullptr, nullptr);
    items->add(a);
    // An array can hold objects that are not nodes. This one is skipped without ending the list,
    // so the item after it still gets in.
    items->add(String::create("not a node"));
    items->add(b);
    Menu* m = Menu::createWithArray(items);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getChildrenCount(), 2u);
    EXPECT_EQ(m->getChildren()[0], a);
    EXPECT_EQ(m->getChildren()[1], b);
}

}  // namespace
}  // namespace scenetest
