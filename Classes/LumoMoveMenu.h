// A menu that fires a button as soon as the finger touches it (once per
// press). It registers at priority 0 without swallowing.
#pragma once

#include <cstdarg>

#include "LumoButton.h"

class LumoMoveMenu : public LumoButton {
public:
    static LumoMoveMenu* createWithArray(engine::Array* items);
    static LumoMoveMenu* createWithItems(engine::MenuItem* first, va_list rest);
    static LumoMoveMenu* create(engine::MenuItem* first, ...);
    static LumoMoveMenu* create();
    // Menu of first and the null-terminated tail after y, at (x, y), added to
    // parent. (x and y are doubles so that the list after them is well defined.)
    static LumoMoveMenu* btnAdd(engine::MenuItem* first, engine::Node* parent, double x, double y, ...);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    const char* className() const override { return "LumoMoveMenu"; }

protected:
    LumoMoveMenu() = default;
};
