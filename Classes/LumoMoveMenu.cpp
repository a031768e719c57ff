/*
 * Runs a menu whose buttons fire at the press, while later moves only shift the highlight. The
 * creation calls all end in createWithArray; a touch then goes from onTouchBegan through any moves
 * to an end or a cancel, which both clear the selection and go back to Waiting.
 */
#include "LumoMoveMenu.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"

using namespace engine;

LumoMoveMenu* LumoMoveMenu::createWithArray(Array* items) { return filled(new LumoMoveMenu(), items); }

LumoMoveMenu* LumoMoveMenu::createWithItems(MenuItem* first, va_list rest) {
    return createWithArray(lumo_menu::itemsFromList(first, rest));
}

LumoMoveMenu* LumoMoveMenu::create(MenuItem* first, ...) {
    va_list rest;
    va_start(rest, first);
    LumoMoveMenu* menu = createWithItems(first, rest);
    va_end(rest);
    return menu;
}

LumoMoveMenu* LumoMoveMenu::create() { return createWithArray(nullptr); }

LumoMoveMenu* LumoMoveMenu::btnAdd(MenuItem* first, Node* parent, double x, double y, ...) {
    va_list rest;
    // The list starts after y, the last named parameter; first is handed over separately and heads
    // the array.
    va_start(rest, y);
    LumoMoveMenu* menu = createWithItems(first, rest);
    va_end(rest);
    placeUnder(menu, parent, float(x), float(y), "LumoMoveMenu::btnAdd");
    return menu;
}

void LumoMoveMenu::registerWithTouchDispatcher() { registerAtPriorityZero(); }

bool LumoMoveMenu::onTouchBegan(Touch* touch) {
    if (!Menu::onTouchBegan(touch)) return false;
    // Fires only once the base menu has accepted the touch; fire ignores a null item.
    lumo_menu::fire(this, selectedItem_);
    return true;
}

void LumoMoveMenu::onTouchMoved(Touch* touch) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchMoved] -- invalid state");
    // Sliding onto another button highlights it without firing it.
    lumo_menu::trackItem(selectedItem_, itemForTouch(touch));
}

void LumoMoveMenu::onTouchEnded(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchEnded] -- invalid state");
    // It fired at the press already.
    if (selectedItem_) selectedItem_->unselected();
    // trackItem compares against this pointer, so a leftover would keep the same button from
    // lighting up when tracked again.
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

void LumoMoveMenu::onTouchCancelled(Touch*) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchCancelled] -- invalid state");
    // Nothing has to be undone but the highlight, since the callback ran at the press.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}
