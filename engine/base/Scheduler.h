// The scheduler: timers and per-frame updates per target, and plain per-frame
// functions for engine services. The director runs it once per frame.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace engine {

// Timers per target. With a fixed step the timer fires on exact frame counts:
// elapsed time is kept in double and compared with the interval, so an
// interval of 1.0 at 1/60 s fires on every 60th frame without drift.
class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xfffffffe;
    static Scheduler& shared();

    // interval 0 = every frame. repeat = extra runs after the first
    // (kRepeatForever for endless). delay before the first run.
    void schedule(Ref* target, SelectorSchedule selector, float interval, unsigned repeat, float delay, bool paused);
    void unschedule(Ref* target, SelectorSchedule selector);
    void unscheduleAll(Ref* target);  // selectors and update
    // Calls target->update(dt) every frame, lower priorities first. The
    // target's own update member is taken here, so the scheduler knows no node.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(target, target ? scheduleSelector(&T::update) : nullptr, priority, paused);
    }
    void scheduleUpdate(Ref* target, SelectorSchedule update, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    // Tells the scheduler when the target's update changes nothing (a particle
    // system with no particles left and none to come), so that the update
    // alone never asks for the next frame. Without one, every update might.
    void setUpdateIdleQuery(Ref* target, std::function<bool()> idle);
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isScheduled(Ref* target, SelectorSchedule selector) const;
    bool isTargetPaused(Ref* target) const;
    // Plain per-frame functions for engine services (the action manager).
    int schedulePerFrame(std::function<void(float)> fn);
    void unschedulePerFrame(int id);
    void update(float dt);
    void removeAll();
    // Seconds of game time until a scheduled call may change something: 0 for
    // a per-frame update or function (their effect cannot be known), the
    // time to a timer's next run, infinity when nothing runs. Paused targets
    // count only once resumed; the time scale is taken into account.
    double quietFor() const;
    double timeScale = 1.0;

private:
    struct Timer {
        Ref* target;
        SelectorSchedule selector;
        double interval;
        double elapsed;
        double delay;
        unsigned repeat;
        unsigned timesRun;
        bool useDelay;
        bool paused;
        bool removed;
    };
    struct Update {
        Ref* target;
        SelectorSchedule call;
        int priority;
        bool paused;
        bool removed;
        std::function<bool()> idle;
    };
    std::vector<Timer> timers_;
    std::vector<Update> updates_;
    std::vector<std::pair<int, std::function<void(float)>>> perFrame_;
    int nextPerFrame_ = 1;
    bool updating_ = false;
};

}  // namespace engine
