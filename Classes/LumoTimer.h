// Scheduling calls of the Lumo kit. Each takes the node whose scheduler entry
// is meant; a selector is a member function of that node taking the elapsed
// seconds (make one with engine::scheduleSelector(&MyLayer::tick)).
#pragma once

#include "engine/base/Selectors.h"

namespace engine { class Node; }

class LumoTimer {
public:
    static void LumoSchedule(engine::Node* node, engine::SelectorSchedule selector);  // every frame
    // Every interval seconds, without end.
    static void LumoSchedule(engine::Node* node, engine::SelectorSchedule selector, float interval);
    // repeat: extra runs after the first; delay before the first run.
    static void LumoSchedule(engine::Node* node, engine::SelectorSchedule selector, float interval,
                             unsigned repeat, float delay);
    static void LumoScheduleOnce(engine::Node* node, engine::SelectorSchedule selector, float delay);
    static void LumoUnschedule(engine::Node* node, engine::SelectorSchedule selector);
    static void LumoUnscheduleAllSelectors(engine::Node* node);
    static void LumoPauseSchedulerAndActions(engine::Node* node);
    static void LumoResumeSchedulerAndActions(engine::Node* node);
    static void LumoScheduleUpdate(engine::Node* node);
    static void LumoUnscheduleUpdate(engine::Node* node);
    // Calls node->update(dt) once, now.
    static void LumoUpdate(engine::Node* node, float dt);
};
