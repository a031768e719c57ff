// The action base and the action manager: one entry per target, stepped once per frame.
//
// Anything may happen inside a step (a call-back stops its own node's actions,
// removes the node, starts new actions), so during update nothing is erased:
// removed actions leave a null slot and removed entries are marked dead, and
// both are swept after the pass. Actions added during a pass wait for the next
// frame. The running action is retained across its step, so it outlives its
// own removal; its node may not (a call-back can free it), which is why every
// composite action checks that it still has a target after each child.
#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

// ------------------------------------------------------------------ action

Action* Action::create() {
    auto* a = new Action();
    a->autorelease();
    return a;
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

Action* Action::clone() const { return Action::create(); }

// ------------------------------------------------------------------ manager

ActionManager& ActionManager::shared() {
    static ActionManager* instance = new ActionManager();  // never destroyed (engine/README.md, "Lifetimes")
    return *instance;
}

ActionManager::Entry* ActionManager::find(Node* target) const {
    for (Entry* e : entries_)
        if (e->target == target && !e->dead) return e;
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENGINE_MISUSE("action manager: %s ignored", action ? "action without target" : "null action");
        return;
    }
    if (action->getTarget()) {
        ENGINE_MISUSE("action manager: action already running on a node; ignored");
        return;
    }
    Entry* e = find(target);
    if (!e) {
        e = new Entry{target, {}, paused, false};
        entries_.push_back(e);
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

// Takes every action off the entry (stopping the ones still running when asked)
// and marks the entry dead. The entry itself is freed by sweep().
void ActionManager::detach(Entry* entry, bool stopActions) {
    std::vector<Action*> actions;
    actions.swap(entry->actions);
    entry->dead = true;
    for (Action* a : actions) {
        if (!a) continue;
        if (stopActions && a->getTarget()) a->stop();
        a->release();
    }
}

void ActionManager::sweep() {
    std::vector<Entry*> keep, drop;
    for (Entry* e : entries_) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->dead || e->actions.empty()) drop.push_back(e);
        else keep.push_back(e);
    }
    entries_.swap(keep);
    // The target of a dead entry may be gone already; it is not touched.
    for (Entry* e : drop) {
        detach(e, true);
        delete e;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    detach(e, true);
    if (!updating_) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = find(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    *it = nullptr;
    if (action->getTarget()) action->stop();
    action->release();
    if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == kNoTag) {
        ENGINE_MISUSE("action manager: removeActionByTag with no tag");
        return;
    }
    Entry* e = find(target);
    if (!e) return;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) {
            removeAction(a);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    if (tag == kNoTag) {
        ENGINE_MISUSE("action manager: getActionByTag with no tag");
        return nullptr;
    }
    Entry* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    return unsigned(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    if (updating_) {
        ENGINE_MISUSE("action manager: nested update ignored");
        return;
    }
    updating_ = true;
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount && i < entries_.size(); ++i) {
        Entry* e = entries_[i];
        if (e->dead || e->paused) continue;
        current_ = e;
        const size_t actionCount = e->actions.size();
        for (size_t k = 0; k < actionCount && !e->dead; ++k) {
            Action* a = e->actions[k];
            if (!a) continue;
            a->retain();
            a->step(dt);
            // Done, and still ours (the step may have removed it already).
            if (!e->dead && e->actions[k] == a && a->isDone()) {
                e->actions[k] = nullptr;
                if (a->getTarget()) a->stop();
                a->release();
            }
            a->release();
        }
        current_ = nullptr;
    }
    updating_ = false;
    sweep();
}

double ActionManager::quietFor() const {
    double quiet = std::numeric_limits<double>::infinity();
    for (const Entry* e : entries_) {
        if (e->dead || e->paused) continue;
        for (const Action* a : e->actions) {
            if (!a) continue;
            const double q = a->quietFor();
            quiet = q > 0 ? std::min(quiet, q) : 0;  // NaN or negative: now
            if (quiet <= 0) return 0;
        }
    }
    return quiet;
}

void ActionManager::removeAll() {
    for (Entry* e : entries_)
        if (!e->dead) detach(e, true);
    if (!updating_) sweep();
}

}  // namespace engine
