// Touches, the touch dispatcher and the back key dispatcher.
#include <algorithm>
#include <unordered_map>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/input/BackKey.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

// ---------------------------------------------------------------- Touch

Point Touch::location() const { return GLView::shared().surfaceToWindow(current_); }
Point Touch::previousLocation() const { return GLView::shared().surfaceToWindow(previous_); }
Point Touch::startLocation() const { return GLView::shared().surfaceToWindow(start_); }

// ---------------------------------------------------------------- dispatcher

namespace {

// A handler may be named by either of its handler bases or by the object
// itself (a layer is both kinds at once, at different addresses). The whole
// object's address is noted while the handler is surely alive, at
// registration, so that matching never has to look into an object that may
// already be gone.
std::unordered_map<const void*, const void*>& completeObjects() {
    static auto* map = new std::unordered_map<const void*, const void*>();  // never destroyed, as the dispatcher
    return *map;
}
// The key is the address of the handler base, the value that of the whole object, which
// dynamic_cast to void needs a live polymorphic object to find. A layer at 0x100 with its bases at
// 0x140 and 0x148 gets two keys, both with the value 0x100. Noting an address again overwrites
// what an earlier object there left behind.
template <class Handler>
void noteCompleteObject(const Handler* h) {
    completeObjects()[static_cast<const void*>(h)] = dynamic_cast<const void*>(h);
}
// With a layer at 0x100 listed by its base at 0x140, both 0x140 and 0x100 match; its other base,
// 0x148, does not. Only addresses are compared, and neither pointer is followed.
bool sameHandler(const void* h, const void* p) {
    if (h == p) return true;
    auto it = completeObjects().find(h);
    return it != completeObjects().end() && it->second == p;
}

// Forgets the addresses of handlers no longer in any list: a game registers a
// new layer with every screen, and the map must not grow with each of them.
template <class Singles, class Multis>
void forgetUnlisted(const Singles& singles, const Multis& multis, const Singles& pendingSingles,
                    const Multis& pendingMultis) {
    std::erase_if(completeObjects(), [&](const auto& kv) {
        auto listed = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(),
                               [&](const auto& e) { return static_cast<const void*>(e.handler) == kv.first; });
        };
        return !listed(singles) && !listed(multis) && !listed(pendingSingles) && !listed(pendingMultis);
    });
}

// Keeps the list sorted by priority, then by registration number. With priorities -128, 0, 0, 5
// already listed, a new 0 has the highest number and lands just before the 5.
template <class Entry>
void insertByPriority(std::vector<Entry>& list, Entry entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry, [](const Entry& a, const Entry& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
    });
    list.insert(at, std::move(entry));
}

}  // namespace

TouchDispatcher& TouchDispatcher::shared() {
    static TouchDispatcher* dispatcher = new TouchDispatcher();  // never destroyed (engine/README.md, "Lifetimes")
    return *dispatcher;
}

TouchDispatcher::~TouchDispatcher() {
    for (auto& [id, live] : live_) live.touch->release();
    live_.clear();
}

// A second registration is ignored, and the first one's priority and swallowing stay. An entry
// marked as removed does not count, so a handler can be removed and added again within one
// dispatch; its new entry starts without claims and gets no more of the touches it held.
void TouchDispatcher::addSingleHandler(SingleTouchHandler* handler, int priority, bool swallows) {
    if (!handler) return;
    for (const SingleEntry& e : singles_)
        if (!e.removed && e.handler == handler) return;
    for (const SingleEntry& e : pendingSingles_)
        if (e.handler == handler) return;
    noteCompleteObject(handler);
    SingleEntry entry{handler, priority, swallows, {}, false, nextOrder_++};
    // An insertion now would shift the entries that dispatch walks by index and holds references
    // to, so the entry waits for flushPending.
    if (dispatching_ > 0)
        pendingSingles_.push_back(std::move(entry));
    else
        insertByPriority(singles_, std::move(entry));
}

void TouchDispatcher::addMultiHandler(MultiTouchHandler* handler, int priority) {
    if (!handler) return;
    for (const MultiEntry& e : multis_)
        if (!e.removed && e.handler == handler) return;
    for (const MultiEntry& e : pendingMultis_)
        if (e.handler == handler) return;
    noteCompleteObject(handler);
    MultiEntry entry{handler, priority, false, nextOrder_++};
    if (dispatching_ > 0)
        pendingMultis_.push_back(entry);
    else
        insertByPriority(multis_, entry);
}

void TouchDispatcher::removeHandler(const void* handler) {
    if (!handler) return;
    // Pending additions are not yet visible to a dispatch: drop them outright.
    std::erase_if(pendingSingles_, [&](const SingleEntry& e) { return sameHandler(e.handler, handler); });
    std::erase_if(pendingMultis_, [&](const MultiEntry& e) { return sameHandler(e.handler, handler); });
    // Marked entries keep their place until flushPending erases them, and the noted addresses are
    // trimmed there too. Outside a dispatch both happen at once.
    if (dispatching_ > 0) {
        for (SingleEntry& e : singles_)
            if (sameHandler(e.handler, handler)) e.removed = true;
        for (MultiEntry& e : multis_)
            if (sameHandler(e.handler, handler)) e.removed = true;
    } else {
        std::erase_if(singles_, [&](const SingleEntry& e) { return sameHandler(e.handler, handler); });
        std::erase_if(multis_, [&](const MultiEntry& e) { return sameHandler(e.handler, handler); });
        forgetUnlisted(singles_, multis_, pendingSingles_, pendingMultis_);
    }
}

void TouchDispatcher::removeAll() {
    pendingSingles_.clear();
    pendingMultis_.clear();
    if (dispatching_ > 0) {
        for (SingleEntry& e : singles_) e.removed = true;
        for (MultiEntry& e : multis_) e.removed = true;
    } else {
        singles_.clear();
        multis_.clear();
        completeObjects().clear();
    }
}

// Follows the latest request, not what a running dispatch sees: a pending handler counts although
// it gets no touch yet, and a marked one no longer counts although it is still listed.
bool TouchDispatcher::isRegistered(const void* handler) const {
    if (!handler) return false;
    for (const SingleEntry& e : singles_)
        if (!e.removed && sameHandler(e.handler, handler)) return true;
    for (const MultiEntry& e : multis_)
        if (!e.removed && sameHandler(e.handler, handler)) return true;
    for (const SingleEntry& e : pendingSingles_)
        if (sameHandler(e.handler, handler)) return true;
    for (const MultiEntry& e : pendingMultis_)
        if (sameHandler(e.handler, handler)) return true;
    return false;
}

// Runs once the outermost dispatch has ended, when no loop walks the lists any more. It calls no
// handler, so nothing can be added or removed while it works.
void TouchDispatcher::flushPending() {
    std::erase_if(singles_, [](const SingleEntry& e) { return e.removed; });
    std::erase_if(multis_, [](const MultiEntry& e) { return e.removed; });
    std::vector<SingleEntry> singles;
    singles.swap(pendingSingles_);
    for (SingleEntry& e : singles) insertByPriority(singles_, std::move(e));
    std::vector<MultiEntry> multis;
    multis.swap(pendingMultis_);
    for (MultiEntry& e : multis) insertByPriority(multis_, e);
    forgetUnlisted(singles_, multis_, pendingSingles_, pendingMultis_);
}

// Offers one touch to the single-touch handlers in order, then to the multi-touch handlers unless
// it was swallowed. Say A, B and C are listed in that order, A claims without swallowing and B
// claims and swallows: C is never asked, later moves go to A and B, and the multi-touch handlers
// hear nothing. Handlers may call back into the dispatcher, so dispatching_ counts nested calls.
void TouchDispatcher::dispatch(TouchPhase phase, Touch* touch) {
    ++dispatching_;
    const int id = touch->id();
    bool swallowed = false;
    // Entries are only marked, never erased or inserted, while dispatching_ > 0,
    // so indices stay valid across handler calls.
    for (size_t i = 0; i < singles_.size() && !swallowed; ++i) {
        SingleEntry& e = singles_[i];
        if (e.removed) continue;
        if (phase == TouchPhase::Began) {
            if (e.handler->onTouchBegan(touch)) {
                // The handler may have removed itself during the call. Its true is then ignored,
                // and the touch goes on to the next handler.
                SingleEntry& after = singles_[i];
                if (!after.removed) {
                    after.claimed.insert(id);
                    swallowed = after.swallows;
                }
            }
            continue;
        }
        // After the beginning, only handlers that claimed this id hear of the touch, and only they
        // can swallow it.
        auto claim = e.claimed.find(id);
        if (claim == e.claimed.end()) continue;
        // The claim goes before the handler is called: a nested touchDown may reuse the id, and
        // erasing afterwards would drop that new claim.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) e.claimed.erase(claim);
        swallowed = e.swallows;
        switch (phase) {
            case TouchPhase::Moved: e.handler->onTouchMoved(touch); break;
            case TouchPhase::Ended: e.handler->onTouchEnded(touch); break;
            case TouchPhase::Cancelled: e.handler->onTouchCancelled(touch); break;
            case TouchPhase::Began: break;
        }
    }
    if (!swallowed) {
        // Events arrive one finger at a time, so the set holds a single touch. Multi-touch
        // handlers make no claims and cannot stop one another.
        const TouchSet set{touch};
        for (size_t i = 0; i < multis_.size(); ++i) {
            if (multis_[i].removed) continue;
            MultiTouchHandler* h = multis_[i].handler;
            switch (phase) {
                case TouchPhase::Began: h->onTouchesBegan(set); break;
                case TouchPhase::Moved: h->onTouchesMoved(set); break;
                case TouchPhase::Ended: h->onTouchesEnded(set); break;
                case TouchPhase::Cancelled: h->onTouchesCancelled(set); break;
            }
        }
    }
    // Only the outermost dispatch applies the waiting changes; a nested one ending at 1 leaves
    // them, as the outer loop is still walking the lists.
    if (--dispatching_ == 0) flushPending();
}

Touch* TouchDispatcher::findLive(int id) const {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second.touch;
}

// Only drops the map entry. The reference passes to the caller, which must release it after
// dispatching.
void TouchDispatcher::forgetLive(int id) { live_.erase(id); }

void TouchDispatcher::touchDown(int id, Point surfacePixels) {
    // A touch that goes down while disabled is never recorded, so none of its later events reach a
    // handler, even if touches are enabled again before it ends.
    if (!enabled_) return;
    if (findLive(id)) {
        // The device lost an up: end the old touch cleanly before the new one.
        Log::write(kBadInputSeverity, kEngineTag, "touch %d went down twice; cancelling the first", id);
        touchCancel(id, surfacePixels);
    }
    auto* touch = new Touch(id, surfacePixels);
    live_[id] = LiveTouch{touch, nextTouchOrder_++};
    dispatch(TouchPhase::Began, touch);
}

void TouchDispatcher::touchMove(int id, Point surfacePixels) {
    // A move skipped here does not update the touch. Disabled at (10,10) and enabled again, a live
    // touch that next moves to (60,10) reports (10,10) as its previous position.
    if (!enabled_) return;
    Touch* touch = findLive(id);
    if (!touch) {
        Log::write(kBadInputSeverity, kEngineTag, "touch %d moved without going down; ignored", id);
        return;
    }
    touch->moveTo(surfacePixels);
    dispatch(TouchPhase::Moved, touch);
}

void TouchDispatcher::touchUp(int id, Point surfacePixels) {
    Touch* touch = findLive(id);
    if (!touch) {
        // Silent while disabled, since the matching down may have been dropped on purpose.
        if (enabled_) Log::write(kBadInputSeverity, kEngineTag, "touch %d went up without going down; ignored", id);
        return;
    }
    // Forgotten before the handlers run, so that a cancelAll from one of them cannot end and
    // release this touch a second time, and hasLiveTouches no longer counts it.
    forgetLive(id);
    touch->moveTo(surfacePixels);
    // While disabled the end is not delivered as such, but whoever claimed the
    // touch hears that it is over, so no handler stays stuck tracking it.
    dispatch(enabled_ ? TouchPhase::Ended : TouchPhase::Cancelled, touch);
    touch->release();
}

// Works while disabled too, so claims can still be ended. An unknown id is ignored without a log
// line.
void TouchDispatcher::touchCancel(int id, Point surfacePixels) {
    Touch* touch = findLive(id);
    if (!touch) return;
    forgetLive(id);
    touch->moveTo(surfacePixels);
    dispatch(TouchPhase::Cancelled, touch);
    touch->release();
}

void TouchDispatcher::cancelAll() {
    std::vector<LiveTouch> touches;
    touches.reserve(live_.size());
    // The handlers run on a copy with live_ already empty, so a touchDown from one of them starts
    // a new touch without disturbing this loop.
    for (const auto& [id, live] : live_) touches.push_back(live);
    live_.clear();
    // The map has no useful order. If finger 7 went down before finger 2, 7 is cancelled first.
    std::sort(touches.begin(), touches.end(), [](const LiveTouch& a, const LiveTouch& b) { return a.order < b.order; });
    for (const LiveTouch& live : touches) {
        dispatch(TouchPhase::Cancelled, live.touch);
        live.touch->release();
    }
}

// ---------------------------------------------------------------- back key

BackKeyDispatcher& BackKeyDispatcher::shared() {
    static BackKeyDispatcher* dispatcher = new BackKeyDispatcher();  // never destroyed (engine/README.md, "Lifetimes")
    return *dispatcher;
}

// Adding a handler again keeps its first place in the order.
void BackKeyDispatcher::add(BackKeyHandler* handler) {
    if (!handler || isRegistered(handler)) return;
    handlers_.push_back(handler);
}

void BackKeyDispatcher::remove(BackKeyHandler* handler) { std::erase(handlers_, handler); }

bool BackKeyDispatcher::isRegistered(const BackKeyHandler* handler) const {
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
}

// Handlers added during the call are not in the snapshot and wait for the next press. A removed
// one is only compared by address, never called, so it may already be destroyed.
void BackKeyDispatcher::dispatch() {
    // A handler may remove others (or itself): each is asked only while still registered.
    const std::vector<BackKeyHandler*> snapshot = handlers_;
    for (BackKeyHandler* h : snapshot)
        if (isRegistered(h)) h->onBackKey();
}

}  // namespace engine
