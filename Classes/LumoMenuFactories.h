// The list factories every kit menu has, written once: a menu class Self
// derives from LumoMenuFactories<Self, its base> and gives createWithArray;
// create(first, more...), create() and createWithItems(first, list) come from
// here (lists as lumo_detail::upToNull reads them).
#pragma once

#include <cstdarg>

#include "LumoKitUtil.h"
#include "engine/base/Array.h"
#include "engine/scene/MenuItem.h"

namespace lumo_menu {

inline engine::Array* arrayOf(const std::vector<engine::MenuItem*>& items) {
    engine::Array* array = engine::Array::create();
    for (engine::MenuItem* item : items) array->add(item);
    return array;
}

}  // namespace lumo_menu

template <class Self, class Base>
class LumoMenuFactories : public Base {
public:
    // Menu of first and the items after it (up to a null); nullptr when the
    // menu cannot be set up.
    template <class... More>
    static Self* create(engine::MenuItem* first, More... more) {
        return Self::createWithArray(lumo_menu::arrayOf(lumo_detail::upToNull<engine::MenuItem>(first, more...)));
    }
    static Self* create() { return Self::createWithArray(nullptr); }  // empty
    // first and the items of a list that ends with a null.
    static Self* createWithItems(engine::MenuItem* first, va_list rest) {
        return Self::createWithArray(lumo_menu::arrayOf(lumo_detail::upToNull(first, rest)));
    }

protected:
    LumoMenuFactories() = default;
};
