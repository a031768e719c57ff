// String and Array objects and the notification centre.
#include <algorithm>
#include <cstdio>

#include "engine/base/Array.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/String.h"

namespace engine {

// ---------------------------------------------------------------- String

String* String::create(const std::string& text) {
    auto* s = new String(text);
    s->autorelease();
    return s;
}

String* String::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String* s = createWithFormatV(format, args);
    va_end(args);
    return s;
}

String* String::createWithFormatV(const char* format, va_list args) {
    // Bounded: a runaway %s never makes an unbounded allocation.
    std::string text;
    if (format) {
        va_list probe;
        // Measuring uses up a va_list, so each of the two passes formats from its own copy.
        va_copy(probe, args);
        const int length = std::vsnprintf(nullptr, 0, format, probe);
        va_end(probe);
        // A null format, an empty result or a formatting error (negative length) all end as an
        // empty String.
        if (length > 0) {
            const size_t kept = std::min(size_t(length), kMaxFormatLength);
            // One extra character makes room for the terminator vsnprintf writes, and the resize
            // drops it again: "abc" measures 3, is formatted into 4 and kept as 3.
            text.assign(kept + 1, '\0');
            va_list copy;
            va_copy(copy, args);
            std::vsnprintf(text.data(), text.size(), format, copy);
            va_end(copy);
            text.resize(kept);
        }
    }
    return create(text);
}

// ---------------------------------------------------------------- Array

Array* Array::create() {
    auto* a = new Array();
    a->autorelease();
    return a;
}

Array::~Array() { clear(); }

void Array::add(Ref* object) {
    if (!object) return;
    // Each entry owns one reference, so an object added twice is retained twice and needs two
    // removals.
    object->retain();
    items_.push_back(object);
}

void Array::removeAt(size_t index) {
    if (index >= items_.size()) return;
    Ref* object = items_[index];
    // Erased before the release, since that may delete the object and its destructor could come
    // back to this array.
    items_.erase(items_.begin() + long(index));
    object->release();
}

void Array::removeObject(Ref* object) {
    // Compares pointers and takes out the first match only; null is never found because add
    // refuses it.
    auto it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return;
    items_.erase(it);
    object->release();
}

void Array::clear() {
    // Detach first: a destructor run by release must not see a half-cleared array.
    std::vector<Ref*> old;
    old.swap(items_);
    for (Ref* object : old) object->release();
}

// The pointer is borrowed: a caller that keeps it past the object's removal must retain it.
Ref* Array::at(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

bool Array::contains(Ref* object) const {
    return std::find(items_.begin(), items_.end(), object) != items_.end();
}

// ---------------------------------------------------------------- notifications

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter* centre = new NotificationCenter();  // never destroyed (engine/README.md, "Lifetimes")
    return *centre;
}

void NotificationCenter::addObserver(Ref* target, SelectorCallO selector, const std::string& name) {
    if (!target || !selector) return;
    // The same target, selector and name register once, so a repeated call does not lead to double
    // delivery. The target is not retained and must be removed before it is deleted.
    for (const Observer& o : observers_)
        if (o.target == target && o.selector == selector && o.name == name) return;
    observers_.push_back(Observer{target, selector, name, nullptr, nextId_++});
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    // Drops every selector the target registered under this name, and keeps the others in order.
    std::erase_if(observers_, [&](const Observer& o) { return o.target == target && o.name == name; });
}

void NotificationCenter::removeAllObservers(Ref* target) {
    std::erase_if(observers_, [&](const Observer& o) { return o.target == target; });
}

int NotificationCenter::addListener(const std::string& name, std::function<void(Ref*)> fn) {
    // Ids start at 1, so 0 tells the caller that nothing was registered.
    if (!fn) return 0;
    // Observers and listeners draw on the same counter, so an id names one entry across both
    // kinds.
    const int id = nextId_++;
    observers_.push_back(Observer{nullptr, nullptr, name, std::move(fn), id});
    return id;
}

void NotificationCenter::removeListener(int id) {
    std::erase_if(observers_, [&](const Observer& o) { return o.id == id; });
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // Observers may add or remove observers (themselves included) while a post
    // runs: walk a list of ids and look each one up again before calling it.
    std::vector<int> ids;
    // Collected in registration order, which is the order of the calls. An observer added during
    // the post is not in the list and first hears the next one.
    for (const Observer& o : observers_)
        if (o.name == name) ids.push_back(o.id);
    for (int id : ids) {
        auto it = std::find_if(observers_.begin(), observers_.end(), [&](const Observer& o) { return o.id == id; });
        // Removed by an earlier callback: with ids 1, 2, 3, if 1 removes 2, then 2 is skipped and
        // 3 still runs.
        if (it == observers_.end()) continue;
        // Only listeners carry a function; entries from addObserver leave it empty and go through
        // target and selector.
        if (it->fn) {
            auto fn = it->fn;  // the listener may remove itself while running
            fn(object);
        } else {
            // Copied out first, because the callback may change observers_ and leave the iterator
            // invalid.
            Ref* target = it->target;
            SelectorCallO selector = it->selector;
            (target->*selector)(object);
        }
    }
}

}  // namespace engine
