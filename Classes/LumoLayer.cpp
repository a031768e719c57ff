#include "LumoLayer.h"

#include "LumoKitUtil.h"
#include "engine/director/Director.h"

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
    return newLayer(new LumoLayer(), parent, Color4B{lowByte(r), lowByte(g), lowByte(b), lowByte(a)}, Director::shared().getWinSize());
}

LumoLayer* LumoLayer::layerAdd(Node* parent, int r, int g, int b, int a, float width, float height) {
    LumoLayer* layer = layerAdd(parent, r, g, b, a);
    if (layer) layer->setContentSize(Size(width, height));
    return layer;
}

void LumoLayer::applyPosition(float x, float y) { setPosition(x, y); }
void LumoLayer::applyPositionX(float x) { setPositionX(x); }
void LumoLayer::applyPositionY(float y) { setPositionY(y); }
void LumoLayer::applyRotation(float degrees) { setRotation(degrees); }
void LumoLayer::applyScale(float s) { setScale(s); }
void LumoLayer::applyScaleX(float s) { setScaleX(s); }
void LumoLayer::applyScaleY(float s) { setScaleY(s); }
void LumoLayer::applyHidden(bool hidden) { setVisible(!hidden); }
void LumoLayer::applyTag(int tag) { setTag(tag); }
void LumoLayer::applyAnchorPoint(float x, float y) { setAnchorPoint(Point(x, y)); }
void LumoLayer::applyContentSize(float width, float height) { setContentSize(Size(width, height)); }
void LumoLayer::applyReorder(Node* child, int z) {
    if (child && child->getParent() == this) reorderChild(child, z);
}
void LumoLayer::applyAction(Action* action) {
    if (action) runAction(action);
}

Point LumoLayer::fetchPosition() const { return getPosition(); }
float LumoLayer::fetchPositionX() const { return getPositionX(); }
float LumoLayer::fetchPositionY() const { return getPositionY(); }
float LumoLayer::fetchScale() const { return getScale(); }
float LumoLayer::fetchScaleX() const { return getScaleX(); }
float LumoLayer::fetchScaleY() const { return getScaleY(); }
float LumoLayer::fetchRotation() const { return getRotation(); }
int LumoLayer::fetchTag() const { return getTag(); }
bool LumoLayer::checkHidden() const { return !isVisible(); }
bool LumoLayer::checkTouchEnabled() const { return isTouchEnabled(); }
int LumoLayer::fetchRunAction() const { return int(numberOfRunningActions()); }
Point LumoLayer::LumoconvertToNodeSpace(const Point& world) const { return convertToNodeSpace(world); }
