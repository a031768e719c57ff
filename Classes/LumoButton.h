// Menu wrapper of the Lumo kit and base class of the kit's custom-touch menus
// (LumoBeganMenu2, LumoMoveMenu, LumoMenuPanel). Holds no state of its own.
#pragma once

#include "LumoNodeKit.h"
#include "engine/scene/Menu.h"

class LumoButton : public LumoNodeKit<engine::Menu> {
public:
    // A new menu holding only item, placed at (x, y) and added to parent
    // (z-order 0, no tag). Anything after y is accepted and ignored.
    template <class... Ignored>
    static LumoButton* btnAdd(engine::MenuItem* item, engine::Node* parent, float x, float y, const Ignored&...) {
        return oneItemAt(item, parent, x, y);
    }
    // As above, the menu left at the engine's default position.
    static LumoButton* btnAdd(engine::MenuItem* item, engine::Node* parent);
    static LumoButton* btnAdd(engine::Node* parent, engine::MenuItem* item);
    // A menu of every item of the array, not attached.
    static LumoButton* btnAddWithArray(engine::Array* items);

    void applyEnabled(bool enabled);       // a disabled menu takes no touches
    void applyTouchEnabled(bool enabled);  // touch input on or off

    bool fetchEnable() const;
    bool fetchTouchEnable() const;

    // One row centred on the menu's origin, first child leftmost; gap in points
    // between scaled content widths. Without children nothing changes.
    void alignItemsHorizontallyWithPadding(float gap);
    void alignItemsHorizontally();  // gap 5
    // One column centred on the origin, first child on top.
    void alignItemsVerticallyWithPadding(float gap);
    void alignItemsVertically();  // gap 5

protected:
    LumoButton() = default;
    // Fills a menu made by a subclass with the items (nullptr = none); false
    // when the engine's menu set-up fails.
    bool initLumoButton(engine::Array* items);
    // A subclass's new menu filled with items and autoreleased, or nullptr
    // (the menu freed) when set-up fails.
    template <class M>
    static M* filled(M* menu, engine::Array* items) {
        if (!menu->initLumoButton(items)) {
            menu->release();
            return nullptr;
        }
        menu->autorelease();
        return menu;
    }
    // Places menu (if any) at (x, y) under parent and returns it; a null
    // parent leaves it unattached with a log line naming caller.
    template <class M>
    static M* placedUnder(M* menu, engine::Node* parent, float x, float y, const char* caller) {
        placeUnder(menu, parent, x, y, caller);
        return menu;
    }
    static void placeUnder(LumoButton* menu, engine::Node* parent, float x, float y, const char* caller);
    // The custom-touch menus' registration: priority 0, touches not swallowed.
    void registerAtPriorityZero();

private:
    static LumoButton* oneItemAt(engine::MenuItem* item, engine::Node* parent, float x, float y);
};
