// What runs on a node over time: the action interface and the action manager
// that steps every running action once per frame. Nodes start and stop their
// actions here; the actions themselves (motion, fades, sequences, grid
// effects) are the actions module's.
#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static Action* create();  // a bare action that is done at once
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const { return true; }
    // dt: seconds since the last step.
    virtual void step(float dt) { (void)dt; }
    // time: progress 0..1.
    virtual void update(float time) { (void)time; }
    // Seconds from now during which stepping this action changes nothing on
    // screen (a delay waiting for its end). 0 unless an action can prove more.
    virtual double quietFor() const { return 0; }
    virtual Action* clone() const;  // a fresh copy, not started
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;  // not retained: the node owns its actions
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// Runs every action once per frame. Actions of a paused target are kept but
// not stepped. Removing actions while stepping is safe.
class ActionManager {
public:
    static ActionManager& shared();
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, Node* target) const;
    unsigned numberOfRunningActionsInTarget(Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAll();
    // Seconds until a running action may change something: 0 now, infinity
    // when none runs (actions of paused targets wait for their resume).
    double quietFor() const;

private:
    // Targets are not retained: a node removes its actions when it dies
    // (~Node), which during update only marks its entry dead.
    struct Entry {
        Node* target;
        std::vector<Action*> actions;  // nullptr: removed during update
        bool paused = false;
        bool dead = false;  // removed during update; freed after the pass
    };
    Entry* find(Node* target) const;
    void detach(Entry* entry, bool stopActions);
    void sweep();
    std::vector<Entry*> entries_;
    Entry* current_ = nullptr;
    bool updating_ = false;
};

}  // namespace engine
