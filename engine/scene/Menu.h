// A menu: the layer that tracks a finger over its items.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

class Array;
class MenuItem;
class Touch;

// A layer of menu items. It registers a single-touch handler at the menu
// priority with swallowing; a press on an enabled item enters tracking and
// selects it, moves reselect the item under the finger, and the release
// activates the selected item.
class Menu : public Layer {
public:
    enum class State { Waiting, Tracking };
    static Menu* create();
    static Menu* createWithArray(Array* items);
    static Menu* createWithItem(MenuItem* item);
    bool initWithArray(Array* items);
    const char* className() const override { return "Menu"; }

    void addChild(Node* child) override { Layer::addChild(child); }
    void addChild(Node* child, int zOrder) override { Layer::addChild(child, zOrder); }
    void addChild(Node* child, int zOrder, int tag) override;

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    State state() const { return state_; }
    MenuItem* selectedItem() const { return selectedItem_; }

    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    // The enabled, visible item under a touch, or nullptr.
    MenuItem* itemForTouch(Touch* touch) const;
    // True when the menu and every ancestor are visible.
    bool isVisibleInTree() const;

protected:
    // The selected item, or nullptr when it has been taken out of the menu
    // (and maybe freed) while the finger was down: only pointers are compared.
    MenuItem* selectedStillHeld() const;

    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
