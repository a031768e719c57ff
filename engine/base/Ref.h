// Reference counting: Ref, the autorelease pool, and the factory that hands a
// new object to the pool.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with one reference held by
// its creator; factories hand that reference to the autorelease pool, so an
// object nobody retains dies when the director drains the pool at frame end.
class Ref {
public:
    Ref();
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();      // deletes the object when the count reaches zero
    Ref* autorelease();  // hands one reference to the current pool
    unsigned retainCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object);
    void drain();           // releases every pooled reference once
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

// Creates T with its constructor arguments, runs init() when T has one that
// returns bool, and returns it autoreleased (nullptr when init fails).
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    if constexpr (requires(T* t) { { t->init() } -> std::convertible_to<bool>; }) {
        if (!object->init()) {
            delete object;
            return nullptr;
        }
    }
    object->autorelease();
    return object;
}

}  // namespace engine
