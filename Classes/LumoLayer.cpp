#include "LumoLayer.h"

#include "LumoKitUtil.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

using namespace engine;
using lumo_detail::lowByte;

namespace {

LumoLayer* newLayer(LumoLayer* layer, Node* parent, Color4B color, Size size) {
    if (!layer->initWithColor(color, size.width, size.height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    if (parent) {
        parent->addChild(layer);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoLayer::layerAdd: null parent, layer not attached");
    }
    return layer;
}

}  // namespace

LumoLayer* LumoLayer::layerAdd(Node* parent) {
    // Transparent fill: behaves as a plain layer.
    return newLayer(new LumoLayer(), parent, Color4B{0, 0, 0, 0}, Director::shared().getWinSize());
}

LumoLayer* LumoLayer::layerAdd(Node* parent, int r, int g, int b, int a) {
    // Out-of-range components wrap: an alpha of 256 becomes 0, which is fully transparent.
    return newLayer(new LumoLayer(), parent, Color4B{lowByte(r), lowByte(g), lowByte(b), lowByte(a)}, Director::shared().getWinSize());
}

LumoLayer* LumoLayer::layerAdd(Node* parent, int r, int g, int b, int a, float width, float height) {
    LumoLayer* layer = layerAdd(parent, r, g, b, a);
    // The layer is already attached at window size by now, so addChild ran before this size was
    // set.
    if (layer) layer->setContentSize(Size(width, height));
    return layer;
}

void LumoLayer::applyContentSize(float width, float height) { setContentSize(Size(width, height)); }

bool LumoLayer::checkHidden() const { return !isVisible(); }
bool LumoLayer::checkTouchEnabled() const { return isTouchEnabled(); }
Point LumoLayer::LumoconvertToNodeSpace(const Point& world) const { return convertToNodeSpace(world); }
