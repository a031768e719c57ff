// The engine's menu behaviour (fire at release on the item under the finger),
// registered at priority 0 without swallowing: a touch it claims still reaches
// the handlers after it.
#pragma once

#include <cstdarg>

#include "LumoButton.h"

class LumoMenuPanel : public LumoButton {
public:
    static LumoMenuPanel* createWithArray(engine::Array* items);
    static LumoMenuPanel* createWithItems(engine::MenuItem* first, va_list rest);
    static LumoMenuPanel* create(engine::MenuItem* first, ...);
    static LumoMenuPanel* create();
    static LumoMenuPanel* btnAdd(engine::Node* parent, float x, float y, engine::MenuItem* first, ...);

    void registerWithTouchDispatcher() override;
    const char* className() const override { return "LumoMenuPanel"; }

protected:
    LumoMenuPanel() = default;
};
