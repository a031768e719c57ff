// A list of retained Ref objects.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Array of retained objects.
class Array : public Ref {
public:
    static Array* create();  // autoreleased
    ~Array() override;
    void add(Ref* object);   // retains; nullptr is ignored
    void removeAt(size_t index);
    void removeObject(Ref* object);
    void clear();
    size_t count() const { return items_.size(); }
    Ref* at(size_t index) const;  // nullptr when out of range
    bool contains(Ref* object) const;
    const std::vector<Ref*>& items() const { return items_; }

private:
    std::vector<Ref*> items_;
};

}  // namespace engine
