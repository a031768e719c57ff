// Pages through a row of menu items one at a time with a perspective look,
// for a landscape design (its numbers scale with W/1024). Its buttons sit in a
// LumoScrollingMenuNew: they fire only for presses that stayed taps and, when
// the finger moved along x, were lifted inside the middle strip
// 311·W/1024 < x < 768·W/1024.
#pragma once

#include "LumoMenuFactories.h"

#include "LumoPagedLayer.h"
#include "engine/base/Geometry.h"

class LumoScrollingMenuNew : public LumoMenuFactories<LumoScrollingMenuNew, LumoStripMenu> {
public:
    static LumoScrollingMenuNew* createWithArray(engine::Array* items);
    const char* className() const override { return "LumoScrollingMenuNew"; }

protected:
    LumoScrollingMenuNew() = default;
    bool inStrip(float releaseX) const override;
    void assertTracking(const char* phase) const override;
};

class ScrollLayer : public LumoPagedLayer {
public:
    // items: menu items in display order; area: where a drag may start, in
    // the coordinates of the layer's parent. nullptr when set-up fails.
    static ScrollLayer* create(engine::Array* items, const engine::Rect& area);
    const char* className() const override { return "ScrollLayer"; }

protected:
    ScrollLayer() = default;
    int pageWidthFor(engine::Size window) const override;
    engine::Menu* makeMenu(engine::Array* items) const override;
    float placeCamera(engine::MenuItem* item, float a) const override;
    void logRelease(engine::Point touch) const override;
};
