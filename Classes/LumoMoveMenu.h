// A menu that fires a button as soon as the finger touches it (once per
// press). It registers at priority 0 without swallowing.
#pragma once

#include "LumoButton.h"
#include "LumoMenuFactories.h"

class LumoMoveMenu : public LumoMenuFactories<LumoMoveMenu, LumoButton> {
public:
    static LumoMoveMenu* createWithArray(engine::Array* items);
    // Menu of first and the items after y (up to a null), at (x, y), added to parent.
    template <class... More>
    static LumoMoveMenu* btnAdd(engine::MenuItem* first, engine::Node* parent, float x, float y, More... more) {
        return placedUnder(create(first, more...), parent, x, y, "LumoMoveMenu::btnAdd");
    }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;
    const char* className() const override { return "LumoMoveMenu"; }

protected:
    LumoMoveMenu() = default;
};
