/*
 * Supplies the landscape measures and the menu type for a paged row of items, as overrides of the
 * two base classes' virtual methods. The measures grow in proportion to the window width.
 */
#include "ScrollLayer.h"

#include "DesignSpace.h"
#include "LumoMenuSupport.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using namespace engine;

LumoScrollingMenuNew* LumoScrollingMenuNew::createWithArray(Array* items) {
    auto* menu = new LumoScrollingMenuNew();
    if (!menu->initStripMenu(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

// Both borders are excluded. With a scale of 2, for example, the strip is 622 < x < 1536.
bool LumoScrollingMenuNew::inStrip(float x) const {
    const float unit = design_space::fullScaleX();
    return x > 311.0f * unit && x < 768.0f * unit;
}

void LumoScrollingMenuNew::assertTracking(const char* phase) const {
    std::string message = std::string("[LumoScrollingMenuNew ") + phase + "] -- invalid state";
    ENGINE_ASSERT(false, message.c_str());
}

ScrollLayer* ScrollLayer::create(Array* items, const Rect& area) {
    auto* layer = new ScrollLayer();
    if (!layer->initWithItems(items, area)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The page is the window less 100 design units, cut to whole points: 1024 gives 924, and 800 gives
// 800 - 78.125, so 721.
int ScrollLayer::pageWidthFor(Size window) const { return int(window.width - 100.0f * window.width / 1024.0f); }

Menu* ScrollLayer::makeMenu(Array* items) const { return LumoScrollingMenuNew::createWithArray(items); }

// The returned value is also cut to whole points: at a width of 1024, a = 100 gives 562.
float ScrollLayer::placeCamera(MenuItem* item, float a) const {
    const float unit = windowSize_.width / 1024.0f;
    item->getCamera().setEye(getPositionX() + a, 0, 150.0f * unit);
    return float(int(a + 462.0f * unit));
}

void ScrollLayer::logRelease(Point touch) const { ENGINE_LOG("X==%f ,%f", touch.x, touch.y); }
