#include "LumoMenuPanel.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"

using namespace engine;

LumoMenuPanel* LumoMenuPanel::createWithArray(Array* items) {
    auto* menu = new LumoMenuPanel();
    if (!menu->initLumoButton(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

LumoMenuPanel* LumoMenuPanel::createWithItems(MenuItem* first, va_list rest) {
    return createWithArray(lumo_menu::itemsFromList(first, rest));
}

LumoMenuPanel* LumoMenuPanel::create(MenuItem* first, ...) {
    va_list rest;
    va_start(rest, first);
    LumoMenuPanel* menu = createWithItems(first, rest);
    va_end(rest);
    return menu;
}

LumoMenuPanel* LumoMenuPanel::create() { return createWithArray(nullptr); }

LumoMenuPanel* LumoMenuPanel::btnAdd(Node* parent, float x, float y, MenuItem* first, ...) {
    va_list rest;
    va_start(rest, first);
    LumoMenuPanel* menu = createWithItems(first, rest);
    va_end(rest);
    if (!menu) return nullptr;
    menu->setPosition(x, y);
    if (parent) {
        parent->addChild(menu);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoMenuPanel::btnAdd: null parent, menu not attached");
    }
    return menu;
}

void LumoMenuPanel::registerWithTouchDispatcher() {
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), 0, false);
}
