/*
 * Lets the finger drag a row or column of menu items, then snaps it to an end or lets it coast.
 * init measures the items and derives the half length on which both end positions and the snap
 * tests rest, so it must finish before anything else is called. The view handles a touch ahead of
 * its menu without swallowing it; the menu's own tap rule then decides whether an item fires. Each
 * item can carry a hidden lock picture, reached by the item's number counted from 1.
 */
#include "LumoScrollview.h"

#include <algorithm>

#include "DesignSpace.h"
#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"
#include "engine/actions/Actions.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;

// ---------------------------------------------------------------- menu

LumoScrollingMenu* LumoScrollingMenu::createWithArray(Array* items) {
    auto* menu = new LumoScrollingMenu();
    if (!menu->initWithArray(items)) {
        // Autorelease has not been called yet, so a plain delete is the right way to drop the
        // menu.
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool LumoScrollingMenu::onTouchBegan(Touch* touch) {
    latestTouch_ = touch->location();
    // The press position is stored whatever the engine menu then answers; the tap rule at release
    // measures from it.
    pressX_ = latestTouch_.x;
    return Menu::onTouchBegan(touch);
}

void LumoScrollingMenu::onTouchMoved(Touch* touch) {
    latestTouch_ = touch->location();
    lastMoveX_ = latestTouch_.x;
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoScrollingMenu onTouchMoved] -- invalid state");
    // trackItem calls unselected() on the old selection, so the pointer goes through
    // selectedStillHeld first.
    selectedItem_ = selectedStillHeld();
    lumo_menu::trackItem(selectedItem_, itemForTouch(touch));
}

void LumoScrollingMenu::onTouchEnded(Touch* touch) {
    releaseLocation_ = touch->location();
    releaseX_ = releaseLocation_.x;
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoScrollingMenu onTouchEnded] -- invalid state");
    // Read before the reset below, which would otherwise lose the item to fire.
    MenuItem* item = selectedStillHeld();
    // Waiting again before the callback: it may replace the whole scene.
    selectedItem_ = nullptr;
    state_ = State::Waiting;
    if (!item) return;
    item->unselected();
    // Travel counts in the direction of the last move and must stay under kSwipeLimit, so dragging
    // the row by a button does not fire it.
    if (lumo_menu::stayedATap(pressX_, lastMoveX_, releaseX_, kSwipeLimit)) lumo_menu::fire(this, item);
}

void LumoScrollingMenu::onTouchCancelled(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoScrollingMenu onTouchCancelled] -- invalid state");
    if (MenuItem* item = selectedStillHeld()) item->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

// ---------------------------------------------------------------- view

LumoScroll* LumoScroll::create(Array* items, int spacing, Point start, SlideDirection1 direction) {
    auto* view = new LumoScroll();
    if (!view->init(items, spacing, start, direction)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

LumoScroll::~LumoScroll() {
    // Gives back the reference taken in init; menu_ may still be null when create deletes a view
    // whose init failed.
    if (menu_) menu_->release();
}

bool LumoScroll::init(Array* items, int spacing, Point start, SlideDirection1 direction) {
    if (!Layer::init()) return false;
    spacing_ = float(spacing);
    start_ = start;
    direction_ = direction;
    scrollingOff_ = false;

    Array* menuItems = Array::create();
    if (items) {
        for (Ref* object : items->items()) {
            auto* item = dynamic_cast<MenuItem*>(object);
            if (!item) {
                Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoScroll: skipping an element that is not a menu item");
                continue;
            }
            const Size content = item->getContentSize();
            // Overwritten on each pass, so the last item's scaled size stands for all of them in
            // the row length and touch band. The figures fit the real row when the items share one
            // size.
            itemWidth_ = design_space::fullScaleX() * content.width;
            itemHeight_ = design_space::fullScaleY() * content.height;
            menuItems->add(item);
            MenuItemImage* lock = MenuItemImage::create("Icon-72.png", "Icon-72.png");
            if (lock) {
                // The lock is the item's child, so its centre is given in the item's own unscaled
                // size.
                lock->setPosition(content.width / 2, content.height / 2);
                lock->setVisible(false);
                item->addChild(lock, 10);
            }
            // Pushed even when null, so that entry n - 1 stays with item n.
            locks_.push_back(lock);
        }
    }
    // The table may be longer than the item list; the extra entries are null, so its size is not
    // the item count.
    if (locks_.size() < size_t(kMinLockTable)) locks_.resize(kMinLockTable, nullptr);
    itemCount_ = float(menuItems->count());

    menu_ = LumoScrollingMenu::createWithArray(menuItems);
    if (!menu_) return false;
    // Keeps menu_ valid even when the direction is neither horizontal nor vertical and the menu
    // gets no parent.
    menu_->retain();

    if (isHorizontal()) {
        // Must be set before startPage() reads it. One spacing is counted per item: four items 100
        // wide with spacing 20 give (400 + 80) / 2 = 240.
        halfRowWidth_ = (itemCount_ * itemWidth_ + spacing_ * itemCount_) / 2;
        menu_->alignItemsHorizontallyWithPadding(spacing_);
        menu_->setPosition(startPage());
        addChild(menu_);
    } else if (isVertical()) {
        halfColumnHeight_ = (itemCount_ * itemHeight_ + itemCount_ * spacing_) / 2;
        menu_->alignItemsVerticallyWithPadding(spacing_);
        menu_->setPosition(startPage());
        addChild(menu_);
    }
    // Touches on from entering the stage to leaving it (see the dispatcher hooks).
    setTouchEnabled(true);
    return true;
}

Point LumoScroll::startPage() const {
    const Size win = Director::shared().getWinSize();
    if (isVertical()) return Point(start_.x, win.height - halfColumnHeight_);
    // The menu's position is the middle of the row, so a half width of 240 puts the row's left end
    // at the window's left edge.
    return Point(halfRowWidth_, start_.y);
}

Point LumoScroll::endPage() const {
    const Size win = Director::shared().getWinSize();
    if (isVertical()) return Point(start_.x, halfColumnHeight_);
    // Puts the right end at the window's right edge: with a window 320 wide and a half width of
    // 240, the middle goes to 80.
    return Point(win.width - halfRowWidth_, start_.y);
}

void LumoScroll::moveMenuTo(Point target, float seconds) {
    // With neither direction the menu was not added to this view, so there is nothing to move.
    if (!isHorizontal() && !isVertical()) return;
    // A new page move replaces one still running, so two moves never pull at once.
    menu_->stopAllActions();
    menu_->runAction(Ease::create(EaseKind::Bounce, MoveTo::create(seconds, target)));
}

void LumoScroll::moveToNextPage() { moveMenuTo(endPage(), kPageSeconds); }
void LumoScroll::moveToPreviousPage() { moveMenuTo(startPage(), kPageSeconds); }
void LumoScroll::resetPosition() { moveMenuTo(startPage(), kResetSeconds); }

MenuItemImage* LumoScroll::lockPicture(int n) const {
    // Null means either a number outside the table or an item without a picture, so callers test
    // the result.
    if (n < 1 || size_t(n) > locks_.size()) return nullptr;
    return locks_[size_t(n - 1)];
}

void LumoScroll::addLock(int first, int last) {
    const int count = fetchCount();
    // The assertions report a bad range; where execution goes on past them, the loop is clipped,
    // so 3..9 with five items shows locks 3 to 5.
    ENGINE_ASSERT(last <= count, "Invalid Number - Please enter valid range");
    ENGINE_ASSERT(first >= 1, "Invalid Number - Please enter valid range");
    // Only the part of the range that names real items is shown.
    for (int n = std::max(first, 1); n <= std::min(last, count); ++n)
        if (MenuItemImage* lock = lockPicture(n)) lock->setVisible(true);
}

void LumoScroll::removeLock(int n) {
    if (n < 1 || n > fetchCount()) {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoScroll::removeLock: no item %d (count %d)", n,
                   fetchCount());
        return;
    }
    if (MenuItemImage* lock = lockPicture(n)) lock->setVisible(false);
}

void LumoScroll::removeLocks() {
    // Walks the whole table, including its null padding, hence the test.
    for (MenuItemImage* lock : locks_)
        if (lock) lock->setVisible(false);
}

void LumoScroll::offScrolling(bool flag) { scrollingOff_ = flag; }

void LumoScroll::touchOff(bool flag) {
    // Both steps are needed: the view has its own touch handler, so switching off the menu alone
    // would leave the row draggable.
    menu_->setTouchEnabled(!flag);
    touchOff_ = flag;
}

// Hides the menu alone; the view itself stays visible and keeps its touch handler.
void LumoScroll::applyHidden(bool flag) { menu_->setVisible(!flag); }

// ---------------------------------------------------------------- touches

void LumoScroll::registerWithTouchDispatcher() {
    // Not swallowing: the menu (priority -128) sees the same touch next.
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), kTouchPriority, false);
}

void LumoScroll::unregisterFromTouchDispatcher() {
    TouchDispatcher::shared().removeHandler(static_cast<SingleTouchHandler*>(this));
}

bool LumoScroll::inBand(Point p, float reachFactor) {
    if (isHorizontal()) {
        // A factor of 0.5 makes the band one item high, 1.0 twice that: around y = 200 with height
        // 80 it is 160..240 or 120..280, ends excluded. The fields keep the band of the latest
        // test.
        bandLow_ = start_.y - itemHeight_ * reachFactor;
        bandHigh_ = start_.y + itemHeight_ * reachFactor;
        return p.y > bandLow_ && p.y < bandHigh_;
    }
    if (isVertical()) {
        bandLow_ = start_.x - itemWidth_ * reachFactor;
        bandHigh_ = start_.x + itemWidth_ * reachFactor;
        return p.x > bandLow_ && p.x < bandHigh_;
    }
    return false;
}

// Touches are taken in this view's space, which is the window's unless the
// scene is squeezed for a banner; the row then still follows the finger.
bool LumoScroll::onTouchBegan(Touch* touch) {
    const Point p = convertToNodeSpace(touch->location());
    // Set here and cleared at end or cancel, so a touch that begins outside the band cannot start
    // dragging by sliding in.
    if (inBand(p, 0.5f)) inBand_ = true;
    lastTouch_ = p;
    return true;
}

void LumoScroll::onTouchMoved(Touch* touch) {
    const Point p = convertToNodeSpace(touch->location());
    if (touchOff_ || !inBand_ || scrollingOff_) return;
    // Previous minus current, so it points against the finger: 8 points to the right give x = -8.
    // The coast in onTouchEnded subtracts it for that reason.
    lastStep_ = lastTouch_ - p;
    // Leaving the band holds the row still and keeps lastTouch_, so on return the row catches up:
    // last at 100 and back at 130, it moves 30.
    if (!inBand(p, 0.5f)) return;
    if (isHorizontal())
        menu_->setPositionX(menu_->getPositionX() + (p.x - lastTouch_.x));
    else
        menu_->setPositionY(menu_->getPositionY() + (p.y - lastTouch_.y));
    lastTouch_ = p;
}

void LumoScroll::onTouchEnded(Touch* touch) {
    const Point p = convertToNodeSpace(touch->location());
    if (!scrollingOff_) {
        const Size win = Director::shared().getWinSize();
        const Point at = menu_->getPosition();
        if (isHorizontal()) {
            // For a row wider than the window, a middle beyond the half width leaves a gap on the
            // left. With half width 240 and window 320 the middle may rest from 80 to 240: 260
            // returns to the start, 60 goes to the end.
            if (at.x > halfRowWidth_) {
                moveToPreviousPage();
            } else if (at.x < win.width - halfRowWidth_) {
                moveToNextPage();
            } else if (inBand(p, 1.0f) && (lastStep_.x > kCoastThreshold || lastStep_.x < -kCoastThreshold)) {
                // A page move still running would pull against the coast.
                menu_->stopAllActions();
                menu_->runAction(Ease::create(EaseKind::BackOut, MoveTo::create(
                                                  kCoastSeconds, Point(at.x - kCoastFactor * lastStep_.x, at.y))));
            }
        } else if (isVertical()) {
            // The column starts at its lowest y (top end at the window's top).
            if (at.y > halfColumnHeight_) {
                // Directions are swapped against the row: with half height 300 and window 480 the
                // start is 180 and the end 300, so a middle at 310 goes to the end and one at 170
                // to the start.
                moveToNextPage();
            } else if (at.y < win.height - halfColumnHeight_) {
                moveToPreviousPage();
            } else if (inBand(p, 1.0f) && (lastStep_.y > kCoastThreshold || lastStep_.y < -kCoastThreshold)) {
                menu_->stopAllActions();
                menu_->runAction(Ease::create(EaseKind::BackOut, MoveTo::create(
                                                  kCoastSeconds, Point(at.x, at.y - kCoastFactor * lastStep_.y))));
            }
        }
    }
    // Without this reset, a later tap that never moves could coast on the old step.
    lastStep_ = Point();
    inBand_ = false;
}

// A cancelled touch (the app went to the background mid-drag) ends the drag
// without coasting or snapping, so the next press starts from a clean state.
void LumoScroll::onTouchCancelled(Touch*) {
    lastStep_ = Point();
    inBand_ = false;
}
