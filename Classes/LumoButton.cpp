#include "LumoButton.h"

#include "LumoKitUtil.h"

using namespace engine;
using lumo_detail::lowByte;

namespace {

LumoButton* menuWithOneItem(MenuItem* item) {
    Array* items = Array::create();
    items->add(item);
    return LumoButton::btnAddWithArray(items);
}

void attach(LumoButton* menu, Node* parent) {
    if (!menu) return;
    if (parent) {
        parent->addChild(menu);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoButton::btnAdd: null parent, menu not attached");
    }
}

}  // namespace

bool LumoButton::initLumoButton(Array* items) {
    if (!items) items = Array::create();
    return initWithArray(items);
}

void LumoButton::placeUnder(LumoButton* menu, Node* parent, float x, float y, const char* caller) {
    if (!menu) return;
    menu->setPosition(x, y);
    if (parent) {
        parent->addChild(menu);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "%s: null parent, menu not attached", caller);
    }
}

void LumoButton::registerAtPriorityZero() {
    TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), 0, false);
}

LumoButton* LumoButton::btnAddWithArray(Array* items) { return filled(new LumoButton(), items); }

LumoButton* LumoButton::btnAdd(MenuItem* item, Node* parent, float x, float y, ...) {
    // The tail is part of the call form the screens use; only the first item counts.
    LumoButton* menu = menuWithOneItem(item);
    if (!menu) return nullptr;
    menu->setPosition(x, y);
    attach(menu, parent);
    return menu;
}

LumoButton* LumoButton::btnAdd(MenuItem* item, Node* parent) {
    LumoButton* menu = menuWithOneItem(item);
    attach(menu, parent);
    return menu;
}

LumoButton* LumoButton::btnAdd(Node* parent, MenuItem* item) { return btnAdd(item, parent); }

void LumoButton::applyPosition(float x, float y) { setPosition(x, y); }
void LumoButton::applyPosition(Node* node) {
    if (node) setPosition(node->getPosition());
}
void LumoButton::applyPositionX(float x) { setPositionX(x); }
void LumoButton::applyPositionY(float y) { setPositionY(y); }
void LumoButton::applyRotation(float degrees) { setRotation(degrees); }
void LumoButton::applyScale(float s) { setScale(s); }
void LumoButton::applyScaleX(float s) { setScaleX(s); }
void LumoButton::applyScaleY(float s) { setScaleY(s); }
void LumoButton::applyHidden(bool hidden) { setVisible(!hidden); }
void LumoButton::applyAlpha(float alpha) { setOpacity(lowByte(alpha)); }
void LumoButton::applyTag(int tag) { setTag(tag); }
void LumoButton::applyAnchorPoint(float x, float y) { setAnchorPoint(Point(x, y)); }
void LumoButton::applyIgnoreAnchorePoint(bool flag) { setIgnoreAnchorPointForPosition(flag); }
void LumoButton::applyReorder(Node* child, int z) {
    if (child && child->getParent() == this) reorderChild(child, z);
}
void LumoButton::applyAction(Action* action) {
    if (action) runAction(action);
}
void LumoButton::applyEnabled(bool enabled) { setEnabled(enabled); }
void LumoButton::applyTouchEnabled(bool enabled) { setTouchEnabled(enabled); }
void LumoButton::addObject(Node* child) {
    if (child) addChild(child);
}

float LumoButton::fetchPositionX() const { return getPositionX(); }
float LumoButton::fetchPositionY() const { return getPositionY(); }
float LumoButton::fetchScale() const { return getScale(); }
float LumoButton::fetchScaleX() const { return getScaleX(); }
float LumoButton::fetchScaleY() const { return getScaleY(); }
float LumoButton::fetchRotation() const { return getRotation(); }
float LumoButton::fetchAlpha() const { return float(getOpacity()); }
int LumoButton::fetchTag() const { return getTag(); }
bool LumoButton::fetchEnable() const { return isEnabled(); }
bool LumoButton::fetchTouchEnable() const { return isTouchEnabled(); }
int LumoButton::fetchRunAction() const { return int(numberOfRunningActions()); }
float LumoButton::fetchWidth() const { return getContentSize().width; }
float LumoButton::fetchHeight() const { return getContentSize().height; }
bool LumoButton::fetchIgnoreAnchorePoint() const { return isIgnoreAnchorPointForPosition(); }

void LumoButton::alignItemsHorizontallyWithPadding(float gap) {
    const std::vector<Node*>& children = getChildren();
    if (children.empty()) return;
    float total = -gap;
    for (Node* child : children) {
        if (child) total += child->getContentSize().width * child->getScaleX() + gap;
    }
    float x = -total / 2.0f;
    for (Node* child : children) {
        if (!child) continue;
        float width = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + width / 2.0f, 0);
        x += width + gap;
    }
}

void LumoButton::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void LumoButton::alignItemsVerticallyWithPadding(float gap) {
    const std::vector<Node*>& children = getChildren();
    if (children.empty()) return;
    float total = -gap;
    for (Node* child : children) {
        if (child) total += child->getContentSize().height * child->getScaleY() + gap;
    }
    float y = total / 2.0f;
    for (Node* child : children) {
        if (!child) continue;
        float height = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - height / 2.0f);
        y -= height + gap;
    }
}

void LumoButton::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
