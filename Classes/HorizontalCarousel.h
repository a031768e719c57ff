// The portrait twin of ScrollLayer: the same paging, with numbers that scale
// with W/768, its own camera rule and the firing strip
// 311·W/768 < x < 1024·W/768 (LumoScrollingMenuNew1).
#pragma once

#include "LumoMenuFactories.h"

#include "LumoPagedLayer.h"
#include "engine/base/Geometry.h"

class LumoScrollingMenuNew1 : public LumoMenuFactories<LumoScrollingMenuNew1, LumoStripMenu> {
public:
    static LumoScrollingMenuNew1* createWithArray(engine::Array* items);
    const char* className() const override { return "LumoScrollingMenuNew1"; }

protected:
    LumoScrollingMenuNew1() = default;
    bool inStrip(float releaseX) const override;
    void assertTracking(const char* phase) const override;
};

class HorizontalCarousel : public LumoPagedLayer {
public:
    static HorizontalCarousel* create(engine::Array* items, const engine::Rect& area);
    const char* className() const override { return "HorizontalCarousel"; }

protected:
    HorizontalCarousel() = default;
    int pageWidthFor(engine::Size window) const override;
    engine::Menu* makeMenu(engine::Array* items) const override;
    float placeCamera(engine::MenuItem* item, float a) const override;
    void logRelease(engine::Point touch) const override;
};
