// Object array of the Lumo kit (retains its elements).
#pragma once

#include "LumoKitUtil.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"

class LumoArray : public engine::Array {
public:
    // A new autoreleased array of first and the objects after it, up to a
    // null (lumo_detail::upToNull); nullptr (and no array) when first is null.
    template <class... More>
    static LumoArray* setObjects(engine::Ref* first, More... more) {
        return of(lumo_detail::upToNull<engine::Ref>(first, more...));
    }
    static LumoArray* setObjectsV(engine::Ref* first, va_list rest) { return of(lumo_detail::upToNull(first, rest)); }

    void setObject(engine::Ref* object);  // appends
    int fetchObjectCount() const;
    engine::Ref* fetchObject(int index) const;  // nullptr outside 0..count-1

protected:
    LumoArray() = default;

private:
    static LumoArray* of(const std::vector<engine::Ref*>& objects);
};
