#include "LumoMoveMenu.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"

using namespace engine;

LumoMoveMenu* LumoMoveMenu::createWithArray(Array* items) {
    auto* menu = new LumoMoveMenu();
    if (!menu->initLumoButton(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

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
    va_start(rest, y);
    LumoMoveMenu* menu = createWithItems(first, rest);
    va_end(rest);
    if (!menu) return nullptr;
    menu->setPosition(float(x), float(y));
    if (parent) {
        parent->addChild(menu);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoMoveMenu::btnAdd: null parent, menu not attached");
    }
    return menu;
}

void LumoMoveMenu::registerWithTouchDispatcher() {
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), 0, false);
}

bool LumoMoveMenu::onTouchBegan(Touch* touch) {
    if (state_ != State::Waiting || !enabled_ || !isVisibleInTree()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::Tracking;
    selectedItem_->selected();
    lumo_menu::fire(this, selectedItem_);
    return true;
}

void LumoMoveMenu::onTouchMoved(Touch* touch) {
    ENGINE_ASSERT(state_ == State::Tracking, "[LumoMoveMenu onTouchMoved] -- invalid state");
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
