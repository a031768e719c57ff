/*
 * Fires the touched item during the press itself and uses the rest of the touch just to move the
 * highlight. Move, end and cancel expect the Tracking state; the last two clear the selection and
 * go back to Waiting.
 */
#include "LumoMoveMenu.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"

using namespace engine;

LumoMoveMenu* LumoMoveMenu::createWithArray(Array* items) { return filled(new LumoMoveMenu(), items); }

void LumoMoveMenu::registerWithTouchDispatcher() { registerAtPriorityZero(); }

bool LumoMoveMenu::onTouchBegan(Touch* touch) {
    if (!Menu::onTouchBegan(touch)) return false;
    // The engine's began step has to run first, since the selectedItem_ fired here comes from it.
    lumo_menu::fire(this, selectedItem_);
    return true;
}

void LumoMoveMenu::onTouchMoved(Touch* touch) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchMoved] -- invalid state");
    // Sliding onto another item highlights it but does not fire it.
    lumo_menu::trackItem(selectedItem_, itemForTouch(touch));
}

void LumoMoveMenu::onTouchEnded(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchEnded] -- invalid state");
    // It fired at the press already.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

void LumoMoveMenu::onTouchCancelled(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchCancelled] -- invalid state");
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}
