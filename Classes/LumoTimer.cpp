/*
 * Passes scheduling requests on to the node they are meant for, after one shared null check: a
 * null node costs a warning line and nothing else happens. No state is kept here; what is
 * scheduled belongs to the node.
 */
#include "LumoTimer.h"

#include "LumoKitUtil.h"
#include "engine/base/Log.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// operation is the calling method's name, so the log tells which call got the null node; the
// LumoSchedule overloads share one name there.
bool usable(Node* node, const char* operation) {
    if (node) return true;
    Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoTimer::%s: null node, ignored", operation);
    return false;
}

}  // namespace

void LumoTimer::LumoSchedule(Node* node, SelectorSchedule selector) {
    if (usable(node, "LumoSchedule")) node->schedule(selector);
}
void LumoTimer::LumoSchedule(Node* node, SelectorSchedule selector, float interval) {
    if (usable(node, "LumoSchedule")) node->schedule(selector, interval);
}
// With repeat 2 the selector runs three times: once after delay, then twice more, interval seconds
// apart.
void LumoTimer::LumoSchedule(Node* node, SelectorSchedule selector, float interval, unsigned repeat, float delay) {
    if (usable(node, "LumoSchedule")) node->schedule(selector, interval, repeat, delay);
}
void LumoTimer::LumoScheduleOnce(Node* node, SelectorSchedule selector, float delay) {
    if (usable(node, "LumoScheduleOnce")) node->scheduleOnce(selector, delay);
}
void LumoTimer::LumoUnschedule(Node* node, SelectorSchedule selector) {
    if (usable(node, "LumoUnschedule")) node->unschedule(selector);
}
void LumoTimer::LumoUnscheduleAllSelectors(Node* node) {
    if (usable(node, "LumoUnscheduleAllSelectors")) node->unscheduleAllSelectors();
}
void LumoTimer::LumoPauseSchedulerAndActions(Node* node) {
    if (usable(node, "LumoPauseSchedulerAndActions")) node->pauseSchedulerAndActions();
}
void LumoTimer::LumoResumeSchedulerAndActions(Node* node) {
    if (usable(node, "LumoResumeSchedulerAndActions")) node->resumeSchedulerAndActions();
}
void LumoTimer::LumoScheduleUpdate(Node* node) {
    if (usable(node, "LumoScheduleUpdate")) node->scheduleUpdate();
}
void LumoTimer::LumoUnscheduleUpdate(Node* node) {
    if (usable(node, "LumoUnscheduleUpdate")) node->unscheduleUpdate();
}
// A direct call that does not go through the scheduler, so it runs even while the node's
// scheduling is paused.
void LumoTimer::LumoUpdate(Node* node, float dt) {
    if (usable(node, "LumoUpdate")) node->update(dt);
}
