#include "LumoArray.h"
#include "engine/base/Ref.h"

using namespace engine;

LumoArray* LumoArray::of(const std::vector<Ref*>& objects) {
    if (objects.empty()) return nullptr;
    auto* array = new LumoArray();
    for (Ref* object : objects) array->add(object);
    array->autorelease();
    return array;
}

void LumoArray::setObject(Ref* object) { add(object); }

int LumoArray::fetchObjectCount() const { return int(count()); }

Ref* LumoArray::fetchObject(int index) const {
    if (index < 0) return nullptr;
    return at(size_t(index));
}
