// Timers per target, per-frame updates and engine per-frame functions.
#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Selectors.h"

namespace engine {

namespace {
// Float steps summed in double land a hair below a whole interval now and then;
// this keeps such a frame on time without ever firing a frame early.
constexpr double kDueSlack = 1e-7;
// A timer whose interval is far shorter than the frame catches up at most this
// often per frame; the rest of the backlog is dropped.
constexpr int kMaxRunsPerFrame = 100;
}  // namespace

Scheduler& Scheduler::shared() {
    // Never destroyed: nodes that die during exit still unschedule themselves.
    static Scheduler* scheduler = new Scheduler();
    return *scheduler;
}

void Scheduler::schedule(Ref* target, SelectorSchedule selector, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!target || !selector) {
        ENGINE_ASSERT(false, "schedule needs a target and a selector");
        return;
    }
    const double safeInterval = interval > 0 ? double(interval) : 0.0;
    for (Timer& t : timers_) {
        if (!t.removed && t.target == target && t.selector == selector) {
            t.interval = safeInterval;
            return;
        }
    }
    const double safeDelay = delay > 0 ? double(delay) : 0.0;
    const bool startPaused = paused || isTargetPaused(target);
    timers_.push_back(Timer{target, selector, safeInterval, 0.0, safeDelay, repeat, 0, safeDelay > 0, startPaused, false});
}

void Scheduler::unschedule(Ref* target, SelectorSchedule selector) {
    for (Timer& t : timers_)
        if (t.target == target && t.selector == selector) t.removed = true;
    if (!updating_) std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

void Scheduler::unscheduleAll(Ref* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.removed = true;
    for (Update& u : updates_)
        if (u.target == target) u.removed = true;
    if (!updating_) {
        std::erase_if(timers_, [](const Timer& t) { return t.removed; });
        std::erase_if(updates_, [](const Update& u) { return u.removed; });
    }
}

void Scheduler::scheduleUpdate(Ref* target, SelectorSchedule update, int priority, bool paused) {
    if (!target || !update) return;
    for (const Update& u : updates_)
        if (!u.removed && u.target == target) return;
    Update entry{target, update, priority, paused || isTargetPaused(target), false, nullptr};
    if (updating_) {
        // Sorted in after this frame's pass.
        updates_.push_back(entry);
        return;
    }
    auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const Update& u) { return p < u.priority; });
    updates_.insert(at, entry);
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (Update& u : updates_)
        if (u.target == target) u.removed = true;
    if (!updating_) std::erase_if(updates_, [](const Update& u) { return u.removed; });
}

void Scheduler::setUpdateIdleQuery(Ref* target, std::function<bool()> idle) {
    for (Update& u : updates_)
        if (!u.removed && u.target == target) u.idle = idle;
}

double Scheduler::quietFor() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (!(timeScale > 0)) return kNever;  // game time stands still
    for (const Update& u : updates_)
        if (!u.removed && !u.paused && !(u.idle && u.idle())) return 0;
    for (const auto& entry : perFrame_)
        if (entry.first > 0) return 0;
    double quiet = kNever;
    for (const Timer& t : timers_) {
        if (t.removed || t.paused) continue;
        const double due = t.useDelay ? t.delay : t.interval;
        if (due <= 0) return 0;
        quiet = std::min(quiet, std::max(0.0, due - t.elapsed));
    }
    return quiet / timeScale;
}

void Scheduler::pauseTarget(Ref* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.paused = true;
    for (Update& u : updates_)
        if (u.target == target) u.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (Timer& t : timers_)
        if (t.target == target) t.paused = false;
    for (Update& u : updates_)
        if (u.target == target) u.paused = false;
}

bool Scheduler::isScheduled(Ref* target, SelectorSchedule selector) const {
    for (const Timer& t : timers_)
        if (!t.removed && t.target == target && t.selector == selector) return true;
    return false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    for (const Timer& t : timers_)
        if (!t.removed && t.target == target && t.paused) return true;
    for (const Update& u : updates_)
        if (!u.removed && u.target == target && u.paused) return true;
    return false;
}

int Scheduler::schedulePerFrame(std::function<void(float)> fn) {
    if (!fn) return 0;
    const int id = nextPerFrame_++;
    perFrame_.emplace_back(id, std::move(fn));
    return id;
}

void Scheduler::unschedulePerFrame(int id) {
    if (id <= 0) return;
    for (auto& entry : perFrame_)
        if (entry.first == id) entry.first = -id;  // a negative id marks a removed entry
    if (!updating_) std::erase_if(perFrame_, [](const auto& entry) { return entry.first < 0; });
}

void Scheduler::update(float dtIn) {
    const double dt = double(dtIn) * timeScale;
    updating_ = true;

    // Entries added during this pass wait for the next frame: only the ones
    // present now are visited, and the vectors are re-indexed after every call
    // because a callback may append to them.
    const size_t updateCount = updates_.size();
    const size_t timerCount = timers_.size();
    const size_t perFrameCount = perFrame_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].removed || updates_[i].paused) continue;
        (updates_[i].target->*updates_[i].call)(float(dt));
    }

    for (size_t i = 0; i < timerCount; ++i) {
        if (timers_[i].removed || timers_[i].paused) continue;
        timers_[i].elapsed += dt;
        for (int runs = 0;; ++runs) {
            Timer& t = timers_[i];
            if (t.removed || t.paused) break;
            if (runs == kMaxRunsPerFrame) {
                t.elapsed = 0;
                break;
            }
            const double due = t.useDelay ? t.delay : t.interval;
            if (t.elapsed + kDueSlack < due) break;
            const float passed = float(t.elapsed);
            t.elapsed = due > 0 ? t.elapsed - due : 0.0;
            t.useDelay = false;
            const bool last = t.repeat != kRepeatForever && t.timesRun >= t.repeat;
            ++t.timesRun;
            // Marked before the call, so the callback can schedule the same
            // selector afresh.
            if (last) t.removed = true;
            const bool everyFrame = t.interval <= 0;
            Ref* target = t.target;
            SelectorSchedule selector = t.selector;
            (target->*selector)(passed);
            if (everyFrame || last) break;
        }
    }

    for (size_t i = 0; i < perFrameCount; ++i) {
        if (perFrame_[i].first < 0) continue;
        auto fn = perFrame_[i].second;  // it may unschedule itself while running
        fn(float(dt));
    }

    updating_ = false;
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    std::erase_if(updates_, [](const Update& u) { return u.removed; });
    std::stable_sort(updates_.begin(), updates_.end(),
                     [](const Update& a, const Update& b) { return a.priority < b.priority; });
    std::erase_if(perFrame_, [](const auto& entry) { return entry.first < 0; });
}

void Scheduler::removeAll() {
    for (Timer& t : timers_) t.removed = true;
    for (Update& u : updates_) u.removed = true;
    for (auto& entry : perFrame_)
        if (entry.first > 0) entry.first = -entry.first;
    if (!updating_) {
        timers_.clear();
        updates_.clear();
        perFrame_.clear();
    }
}

}  // namespace engine
