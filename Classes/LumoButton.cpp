#include "LumoButton.h"

#include "LumoKitUtil.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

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
    // A null array becomes an empty one, so a menu can be created without items.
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

LumoButton* LumoButton::oneItemAt(MenuItem* item, Node* parent, float x, float y) {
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

void LumoButton::applyEnabled(bool enabled) { setEnabled(enabled); }
void LumoButton::applyTouchEnabled(bool enabled) { setTouchEnabled(enabled); }

bool LumoButton::fetchEnable() const { return isEnabled(); }
bool LumoButton::fetchTouchEnable() const { return isTouchEnabled(); }

void LumoButton::alignItemsHorizontallyWithPadding(float gap) {
    const std::vector<Node*>& children = getChildren();
    if (children.empty()) return;
    // Starting at -gap cancels the one gap too many that the loop adds. Widths 40 and 60 with gap
    // 5 give -5 + 45 + 65 = 105, so the row starts at -52.5 and the children land at -32.5 and
    // 22.5.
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
    // The column starts at the top edge and y falls from there. Heights 20 and 30 with gap 5 total
    // 55, so y starts at 27.5 and the children land at 17.5 and -12.5.
    float y = total / 2.0f;
    for (Node* child : children) {
        if (!child) continue;
        float height = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - height / 2.0f);
        y -= height + gap;
    }
}

void LumoButton::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
