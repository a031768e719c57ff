/*
 * Builds autoreleased arrays from null-terminated lists and offers int-based access, where a
 * negative index is caught before the cast to size_t could make it huge.
 */
#include "LumoArray.h"

using namespace engine;

LumoArray* LumoArray::setObjects(Ref* first, ...) {
    va_list rest;
    va_start(rest, first);
    LumoArray* array = setObjectsV(first, rest);
    va_end(rest);
    return array;
}

LumoArray* LumoArray::setObjectsV(Ref* first, va_list rest) {
    // A null first already ends the list, so nothing after it may be read.
    if (!first) return nullptr;
    auto* array = new LumoArray();
    array->add(first);
    while (Ref* object = va_arg(rest, Ref*)) array->add(object);
    array->autorelease();
    return array;
}

void LumoArray::setObject(Ref* object) { add(object); }

int LumoArray::fetchObjectCount() const { return int(count()); }

Ref* LumoArray::fetchObject(int index) const {
    if (index < 0) return nullptr;
    return at(size_t(index));
}
