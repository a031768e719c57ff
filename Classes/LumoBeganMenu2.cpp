#include "LumoBeganMenu2.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;

LumoBeganMenu2* LumoBeganMenu2::createWithArray(Array* items) { return filled(new LumoBeganMenu2(), items); }

void LumoBeganMenu2::registerWithTouchDispatcher() { registerAtPriorityZero(); }

bool LumoBeganMenu2::onTouchBegan(Touch* touch) {
    latestTouch_ = touch->location();
    pressX_ = latestTouch_.x;
    return Menu::onTouchBegan(touch);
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
    // Selection and state are reset before the item fires, so a callback that reaches this menu
    // finds it waiting with nothing selected.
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
