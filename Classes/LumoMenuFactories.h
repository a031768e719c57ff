// The list factories every kit menu has, written once: a menu class Self
// derives from LumoMenuFactories<Self, its base> and gives createWithArray;
// create(first, more...), create() and createWithItems(first, list) come from
// here. The items are checked to be menu items when the call is compiled; a
// null among them ends the list, so a call written with the trailing null of
// a C list reads the same.
#pragma once

#include <cstdarg>
#include <type_traits>

#include "engine/base/Base.h"
#include "engine/scene/Scene.h"

namespace lumo_menu {

// An array of first and the items after it up to the first null (empty for a
// null first).
template <class... More>
engine::Array* itemsUpToNull(engine::MenuItem* first, More... more) {
    static_assert((std::is_convertible_v<More, engine::MenuItem*> && ...), "a menu takes menu items only");
    engine::Array* items = engine::Array::create();
    bool open = true;
    auto take = [&](engine::MenuItem* item) {
        open = open && item != nullptr;
        if (open) items->add(item);
    };
    take(first);
    (take(more), ...);
    return items;
}

// The same from a C list (va_list) that ends with a null.
inline engine::Array* itemsFromList(engine::MenuItem* first, va_list rest) {
    engine::Array* items = engine::Array::create();
    if (!first) return items;
    items->add(first);
    while (engine::MenuItem* item = va_arg(rest, engine::MenuItem*)) items->add(item);
    return items;
}

}  // namespace lumo_menu

template <class Self, class Base>
class LumoMenuFactories : public Base {
public:
    // Menu of first and the items after it (up to a null); nullptr when the
    // menu cannot be set up.
    template <class... More>
    static Self* create(engine::MenuItem* first, More... more) {
        return Self::createWithArray(lumo_menu::itemsUpToNull(first, more...));
    }
    static Self* create() { return Self::createWithArray(nullptr); }  // empty
    // first and the items of a list that ends with a null.
    static Self* createWithItems(engine::MenuItem* first, va_list rest) {
        return Self::createWithArray(lumo_menu::itemsFromList(first, rest));
    }

protected:
    LumoMenuFactories() = default;
};
