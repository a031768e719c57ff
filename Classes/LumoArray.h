// Object array of the Lumo kit (retains its elements).
#pragma once

#include "engine/base/Base.h"

class LumoArray : public engine::Array {
public:
    // A new autoreleased array of first and every following object up to a
    // terminating nullptr; nullptr (and no array) when first is null.
    static LumoArray* setObjects(engine::Ref* first, ...);
    static LumoArray* setObjectsV(engine::Ref* first, va_list rest);

    void setObject(engine::Ref* object);  // appends
    int fetchObjectCount() const;
    engine::Ref* fetchObject(int index) const;  // nullptr outside 0..count-1

protected:
    LumoArray() = default;
};
