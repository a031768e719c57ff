// Reference counting and the autorelease pool.
#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace engine {

Ref::Ref() = default;
Ref::~Ref() = default;

void Ref::retain() {
    ENGINE_ASSERT(refCount_ > 0, "retain of an object that is being deleted");
    ++refCount_;
}

void Ref::release() {
    if (refCount_ == 0) {
        // Over-release: the object is already gone or going; touching it again
        // would be worse than reporting it.
        assertFailed("release of an object with no references", __FILE__, __func__, __LINE__);
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::shared().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::shared() {
    static AutoreleasePool* pool = new AutoreleasePool();  // never destroyed (engine/README.md, "Lifetimes")
    return *pool;
}

void AutoreleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // Destructors may autorelease new objects; those wait for the next drain.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
