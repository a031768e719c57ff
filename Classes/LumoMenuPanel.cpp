/*
 * Builds menus from an array or a null-terminated argument list and sets how they register for
 * touches. The variadic forms go through createWithItems to createWithArray, the one place where
 * the object is made; btnAdd also places the menu under a parent.
 */
#include "LumoMenuPanel.h"

#include "LumoKitUtil.h"
#include "LumoMenuSupport.h"

using namespace engine;

LumoMenuPanel* LumoMenuPanel::createWithArray(Array* items) { return filled(new LumoMenuPanel(), items); }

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
    // This reads rest up to its terminating null, so the list must end in a null pointer and rest
    // must not be read again.
    LumoMenuPanel* menu = createWithItems(first, rest);
    va_end(rest);
    placeUnder(menu, parent, x, y, "LumoMenuPanel::btnAdd");
    return menu;
}

void LumoMenuPanel::registerWithTouchDispatcher() { registerAtPriorityZero(); }
