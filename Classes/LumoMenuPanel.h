// The engine's menu behaviour (fire at release on the item under the finger),
// registered at priority 0 without swallowing: a touch it claims still reaches
// the handlers after it.
#pragma once

#include "LumoButton.h"
#include "LumoMenuFactories.h"

class LumoMenuPanel : public LumoMenuFactories<LumoMenuPanel, LumoButton> {
public:
    static LumoMenuPanel* createWithArray(engine::Array* items);
    // Menu of first and the items after it (up to a null), at (x, y), added to parent.
    template <class... More>
    static LumoMenuPanel* btnAdd(engine::Node* parent, float x, float y, engine::MenuItem* first, More... more) {
        return placedUnder(create(first, more...), parent, x, y, "LumoMenuPanel::btnAdd");
    }

    void registerWithTouchDispatcher() override;
    const char* className() const override { return "LumoMenuPanel"; }

protected:
    LumoMenuPanel() = default;
};
