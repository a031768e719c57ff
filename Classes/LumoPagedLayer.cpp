/*
 * Pages a row of menu items by dragging the whole layer, and decides at release whether a button
 * press was a tap. The layer registers without swallowing, so one touch can both drag the row and
 * track a button in the menu. A press inside touchArea_ arms the drag, moves shift the layer from
 * its page's resting place, and the release eases it to a neighbouring page or back. Page
 * positions, drag offset and threshold all derive from pageWidth_, which initWithItems must set
 * first.
 */
#include "LumoPagedLayer.h"

#include <algorithm>
#include <cmath>

#include "LumoMenuSupport.h"
#include "engine/actions/Actions.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;

namespace {

// Whole points for the drag arithmetic. A touch far outside, or seen through a
// scene squeezed to nothing (no finite place), must not overflow an int.
int wholePoints(float x) {
    // std::clamp does not catch a NaN, and converting one to int is undefined.
    if (std::isnan(x)) return 0;
    return int(std::clamp(x, -1.0e6f, 1.0e6f));
}

}  // namespace

// ---------------------------------------------------------------- menu

bool LumoStripMenu::initStripMenu(Array* items) {
    // A null list becomes an empty one, so initWithArray is not handed a null.
    if (!items) items = Array::create();
    return initWithArray(items);
}

bool LumoStripMenu::onTouchBegan(Touch* touch) {
    latestTouch_ = touch->location();
    pressX_ = latestTouch_.x;
    return Menu::onTouchBegan(touch);
}

void LumoStripMenu::onTouchMoved(Touch* touch) {
    latestTouch_ = touch->location();
    lastMoveX_ = latestTouch_.x;
    if (state_ != State::Tracking) assertTracking("onTouchMoved");
    lumo_menu::trackItem(selectedItem_, itemForTouch(touch));
}

void LumoStripMenu::onTouchEnded(Touch* touch) {
    releaseLocation_ = touch->location();
    releaseX_ = releaseLocation_.x;
    winSize_ = Director::shared().getWinSize();
    if (state_ != State::Tracking) assertTracking("onTouchEnded");
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    // Selection and state are reset before the callback, which may take this menu out of the
    // scene.
    state_ = State::Waiting;
    if (!item) return;
    item->unselected();
    // Travel is measured in the direction of the last move: pressed at 100 and last moved at 110,
    // a release at 114 is a tap and one at 115 is not.
    bool tap = lumo_menu::stayedATap(pressX_, lastMoveX_, releaseX_, kTravelLimit);
    // A press that moved along x must also end inside the strip; one that did
    // not move along x fires wherever it ends.
    if (tap && lumo_menu::movedAlongX(pressX_, lastMoveX_)) tap = inStrip(releaseX_);
    if (tap) lumo_menu::fire(this, item);
}

void LumoStripMenu::onTouchCancelled(Touch*) {
    if (state_ != State::Tracking) assertTracking("onTouchCancelled");
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

// ---------------------------------------------------------------- layer

bool LumoPagedLayer::initWithItems(Array* items, const Rect& area) {
    if (!Layer::init()) return false;
    currentPage_ = 1;
    windowSize_ = Director::shared().getWinSize();
    touchArea_ = area;
    pageWidth_ = pageWidthFor(windowSize_);
    pageWidthCopy_ = pageWidth_;
    windowHeight_ = int(windowSize_.height);
    pageHeight_ = windowHeight_;

    Array* menuItems = Array::create();
    if (items) {
        int i = 0;
        for (Ref* object : items->items()) {
            auto* item = dynamic_cast<MenuItem*>(object);
            if (!item) continue;
            items_.push_back(item);
            // Whole-number division, the same as in the page moves: width 321 gives 0, 160, 321.
            // Skipped elements do not advance i, so they leave no gap in the row.
            item->setPosition(float(pageWidth_ * i / 2), 0);
            menuItems->add(item);
            ++i;
        }
    }
    menu_ = makeMenu(menuItems);
    if (!menu_) return false;
    addChild(menu_);
    itemCount_ = int(items_.size());
    scheduleUpdate();
    setTouchEnabled(true);
    return true;
}

void LumoPagedLayer::registerWithTouchDispatcher() {
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), kTouchPriority, false);
}

void LumoPagedLayer::unregisterFromTouchDispatcher() {
    TouchDispatcher::shared().removeHandler(static_cast<SingleTouchHandler*>(this));
}

Point LumoPagedLayer::touchInParent(Touch* touch) const {
    Point p = touch->location();
    return getParent() ? getParent()->convertToNodeSpace(p) : p;
}

bool LumoPagedLayer::onTouchBegan(Touch* touch) {
    Point p = touchInParent(touch);
    // A press outside the area leaves the drag unarmed, yet the touch is still claimed.
    if (touchArea_.containsPoint(p)) touchState_ = 1;
    pressX_ = wholePoints(p.x);
    return true;
}

void LumoPagedLayer::onTouchMoved(Touch* touch) {
    if (touchState_ != 1) return;
    Point p = touchInParent(touch);
    // Resting x of the current page, for example -480 for page 3 at width 480; the finger's travel
    // since the press is added to it.
    int pageOffset = (1 - currentPage_) * pageWidth_ / 2;
    setPosition(float(pageOffset) + (p.x - float(pressX_)), 0);
}

void LumoPagedLayer::onTouchEnded(Touch* touch) {
    Point p = touchInParent(touch);
    logRelease(p);
    if (touchState_ == 1) {
        // No finite place to end at: no drag at all.
        int d = std::isnan(p.x) ? 0 : wholePoints(p.x) - pressX_;
        // A drag must exceed a sixth of the page width to turn the page: at width 480, -81 goes on
        // and -80 springs back. The first and last pages also spring back when dragged outward.
        int q = pageWidth_ / 6;
        if (d < -q && currentPage_ < itemCount_)
            moveToNextPage();
        else if (d > q && currentPage_ > 1)
            moveToPreviousPage();
        else
            moveToPage(currentPage_);
    }
    touchState_ = 2;
}

void LumoPagedLayer::moveTo(float x) {
    runAction(Ease::create(EaseKind::Bounce, MoveTo::create(kPageMoveSeconds, Point(x, 0))));
}

void LumoPagedLayer::moveToPage(int page) {
    // Page 1 rests at x = 0 and each later page half a page width further left. The page number is
    // not checked here.
    moveTo(float(-((page - 1) * pageWidth_ / 2)));
    currentPage_ = page;
}

void LumoPagedLayer::moveToNextPage() {
    // Uses the old page number as the new page's zero-based index, so the increment must come
    // after it: from page 1 at width 480 the target is -240.
    moveTo(float(-(currentPage_ * pageWidth_ / 2)));
    ++currentPage_;
}

void LumoPagedLayer::moveToPreviousPage() {
    moveTo(float(-((currentPage_ - 2) * pageWidth_ / 2)));
    --currentPage_;
}

void LumoPagedLayer::update(float) {
    float a = 0;
    // Each item's camera depends on the offset returned for the item before it, so the order of
    // items_ matters.
    for (MenuItem* item : items_) a = placeCamera(item, a);
}
