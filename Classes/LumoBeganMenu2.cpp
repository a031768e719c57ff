#include "LumoBeganMenu2.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"

using namespace engine;

LumoBeganMenu2* LumoBeganMenu2::createWithArray(Array* items) {
    auto* menu = new LumoBeganMenu2();
    if (!menu->initLumoButton(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

LumoBeganMenu2* LumoBeganMenu2::createWithItems(MenuItem* first, va_list rest) {
    return createWithArray(lumo_menu::itemsFromList(first, rest));
}

LumoBeganMenu2* LumoBeganMenu2::create(MenuItem* first, ...) {
    va_list rest;
    va_start(rest, first);
    LumoBeganMenu2* menu = createWithItems(first, rest);
    va_end(rest);
    return menu;
}

LumoBeganMenu2* LumoBeganMenu2::create() { return createWithArray(nullptr); }

LumoBeganMenu2* LumoBeganMenu2::btnAdd(Node* parent, float x, float y, MenuItem* first, ...) {
    va_list rest;
    va_start(rest, first);
    LumoBeganMenu2* menu = createWithItems(first, rest);
    va_end(rest);
    if (!menu) return nullptr;
    menu->setPosition(x, y);
    if (parent) {
        parent->addChild(menu);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoBeganMenu2::btnAdd: null parent, menu not attached");
    }
    return menu;
}

void LumoBeganMenu2::registerWithTouchDispatcher() {
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), 0, false);
}

bool LumoBeganMenu2::onTouchBegan(Touch* touch) {
    latestTouch_ = touch->location();
    pressX_ = latestTouch_.x;
    if (state_ != State::Waiting || !enabled_ || !isVisibleInTree()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::Tracking;
    selectedItem_->selected();
    return true;
}

void LumoBeganMenu2::onTouchMoved(Touch* touch) {
    latestTouch_ = touch->location();
    lastMoveX_ = latestTouch_.x;
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoBeganMenu2 onTouchMoved] -- invalid state");
    lumo_menu::trackItem(selectedItem_, itemForTouch(touch));
}

void LumoBeganMenu2::onTouchEnded(Touch* touch) {
    releaseLocation_ = touch->location();
    releaseX_ = releaseLocation_.x;
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoBeganMenu2 onTouchEnded] -- invalid state");
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    state_ = State::Waiting;
    if (!item) return;
    item->unselected();
    if (lumo_menu::stayedATap(pressX_, lastMoveX_, releaseX_, kTravelLimit)) lumo_menu::fire(this, item);
}

void LumoBeganMenu2::onTouchCancelled(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoBeganMenu2 onTouchCancelled] -- invalid state");
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}
