// Pieces the kit's custom-touch menus share (LumoBeganMenu2, LumoMoveMenu,
// LumoMenuPanel, and the scroll layer and carousel menus). Internal to the kit.
#pragma once

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

namespace lumo_menu {

// Whether a press that began at x = press, last moved at x = lastMove and was
// lifted at x = release still counts as a tap. `limit` is how far the finger
// may travel in the direction of its last move (15 or 10 points).
inline bool stayedATap(float press, float lastMove, float release, float limit) {
    if (lastMove > press) return release - press < limit;
    if (lastMove < press) return release == press || press - release < limit;
    return true;  // lastMove == press
}

// Whether the tap rule decided by the last move direction (not the
// lastMove == press case) applies.
inline bool movedAlongX(float press, float lastMove) { return lastMove != press; }

// The engine menu's tracking step: the item under the finger becomes the
// selected one, highlighted; the old one loses its highlight.
inline void trackItem(engine::MenuItem*& selected, engine::MenuItem* under) {
    if (under == selected) return;
    if (selected) selected->unselected();
    selected = under;
    if (selected) selected->selected();
}

// Highlight off, then the callback, keeping item and menu alive through it
// (a callback may remove either from the tree).
inline void fire(engine::Menu* menu, engine::MenuItem* item) {
    if (!item) return;
    menu->retain();
    item->retain();
    item->activate();
    item->release();
    menu->release();
}

}  // namespace lumo_menu
