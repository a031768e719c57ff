/*
 * Supplies the portrait measurements for a paged menu: the page width, the strip in which a
 * release counts, and the camera shift of an item. Nearly all of them are design numbers for a
 * 768-wide window, scaled by the real width.
 */
#include "HorizontalCarousel.h"

#include "LumoMenuSupport.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;

LumoScrollingMenuNew1* LumoScrollingMenuNew1::createWithArray(Array* items) {
    auto* menu = new LumoScrollingMenuNew1();
    if (!menu->initStripMenu(items)) {
        // On failure the half-built menu is released here, so the caller gets nullptr and has
        // nothing to clean up.
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool LumoScrollingMenuNew1::inStrip(float x) const {
    // The right bound is 4/3 of the window width, so inside the window the left one decides: at
    // width 768, x = 311 misses and x = 312 counts.
    float unit = winSize_.width / 768.0f;
    return x > 311.0f * unit && x < 1024.0f * unit;
}

void LumoScrollingMenuNew1::assertTracking(const char* phase) const {
    std::string message = std::string("[LumoScrollingMenuNew1 ") + phase + "] -- invalid state";
    ENGINE_ASSERT(false, message.c_str());
}

HorizontalCarousel* HorizontalCarousel::create(Array* items, const Rect& area) {
    auto* layer = new HorizontalCarousel();
    if (!layer->initWithItems(items, area)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The cast drops the fraction: width 768 gives 668, width 320 gives 278.
int HorizontalCarousel::pageWidthFor(Size window) const { return int(window.width - 100.0f * window.width / 768.0f); }

Menu* HorizontalCarousel::makeMenu(Array* items) const { return LumoScrollingMenuNew1::createWithArray(items); }

float HorizontalCarousel::placeCamera(MenuItem* item, float a) const {
    const float W = windowSize_.width, H = windowSize_.height;
    const float unit = W / 768.0f;
    // A 320 by 480 window moves the camera's eye instead of its centre, and the sign of the offset
    // flips with it: for a = 0 it returns 139, while a 768-wide window returns -334.
    if (W == 320 && H == 480) {
        item->getCamera().setEye(getPositionX() + a, 0, 350.0f * unit);
        return float(int(a + 334.0f * unit));
    }
    item->getCamera().setCenter(getPositionX() - a, 0, -320.0f * unit);
    return float(int(a - 334.0f * unit));
}

void HorizontalCarousel::logRelease(Point) const { ENGINE_LOG("==%f", getPositionX()); }
