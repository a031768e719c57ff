// The kit's apply/fetch wrappers, written once for every kit node: LumoImage
// (a sprite), LumoLayer (a colour layer), LumoButton (a menu) and
// LumoButtonImage (an image menu item) derive from LumoNodeKit<their engine
// class>. Each wrapper is the engine call of the same meaning; the kit's
// names, typos included, are what the screens call.
#pragma once

#include "LumoKitUtil.h"
#include "engine/actions/Actions.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

template <class Base>
class LumoNodeKit : public Base {
public:
    void applyPosition(float x, float y) { this->setPosition(x, y); }
    void applyPosition(engine::Node* node) {  // takes the other node's position
        if (node) this->setPosition(node->getPosition());
    }
    void applyPositionX(float x) { this->setPositionX(x); }
    void applyPositionY(float y) { this->setPositionY(y); }
    void applyRotation(float degrees) { this->setRotation(degrees); }
    void applyScale(float s) { this->setScale(s); }
    void applyScaleX(float s) { this->setScaleX(s); }
    void applyScaleY(float s) { this->setScaleY(s); }
    void applyHidden(bool hidden) { this->setVisible(!hidden); }
    // Opacity from 0..255: truncated toward zero, low eight bits kept.
    void applyAlpha(float alpha) { this->setOpacity(lumo_detail::lowByte(alpha)); }
    void applyTag(int tag) { this->setTag(tag); }
    void applyAnchorPoint(float x, float y) { this->setAnchorPoint(engine::Point(x, y)); }
    // Sets the engine's ignore-anchor-point-for-position flag to flag;
    // fetchIgnoreAnchorePoint reads the same flag back.
    void applyIgnoreAnchorePoint(bool flag) { this->setIgnoreAnchorPointForPosition(flag); }
    // Only a child of this node is reordered.
    void applyReorder(engine::Node* child, int z) {
        if (child && child->getParent() == this) this->reorderChild(child, z);
    }
    void applyAction(engine::Action* action) {
        if (action) this->runAction(action);
    }
    void addObject(engine::Node* child) {
        if (child) this->addChild(child);
    }

    engine::Point fetchPosition() const { return this->getPosition(); }
    float fetchPositionX() const { return this->getPositionX(); }
    float fetchPositionY() const { return this->getPositionY(); }
    float fetchScale() const { return this->getScale(); }
    float fetchScaleX() const { return this->getScaleX(); }
    float fetchScaleY() const { return this->getScaleY(); }
    float fetchRotation() const { return this->getRotation(); }
    float fetchAlpha() const { return float(this->getOpacity()); }
    int fetchTag() const { return this->getTag(); }
    bool fetchHidden() const { return !this->isVisible(); }
    int fetchRunAction() const { return int(this->numberOfRunningActions()); }
    float fetchWidth() const { return this->getContentSize().width; }  // content size, unscaled
    float fetchHeight() const { return this->getContentSize().height; }
    bool fetchIgnoreAnchorePoint() const { return this->isIgnoreAnchorPointForPosition(); }

protected:
    LumoNodeKit() = default;
};
