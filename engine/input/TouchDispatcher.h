// The two touch handler kinds and the dispatcher that hands them the touches
// (surface pixels, from hosts and the device).
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"

namespace engine {


// Gets one touch at a time. Returning true from onTouchBegan claims the touch:
// the handler then gets its moves and its end, and, when it swallows, handlers
// after it never see that touch.
class SingleTouchHandler {
public:
    virtual ~SingleTouchHandler() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
};

// Gets the set of touches of each phase at once (touches not swallowed by a
// single-touch handler).
class MultiTouchHandler {
public:
    virtual ~MultiTouchHandler() = default;
    virtual void onTouchesBegan(const TouchSet&) {}
    virtual void onTouchesMoved(const TouchSet&) {}
    virtual void onTouchesEnded(const TouchSet&) {}
    virtual void onTouchesCancelled(const TouchSet&) {}
};

// Priority order: lower numbers first; equal priorities in order of
// registration. Single-touch handlers run before multi-touch handlers.
// Adding or removing handlers while a touch is dispatched is safe: the change
// takes effect after the current dispatch.
class TouchDispatcher {
public:
    static constexpr int kMenuPriority = -128;

    static TouchDispatcher& shared();
    TouchDispatcher() = default;
    // Frees the touches still down (a finger on the screen as the program
    // ends); no handler hears of them any more.
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;
    void addSingleHandler(SingleTouchHandler* handler, int priority, bool swallows);
    void addMultiHandler(MultiTouchHandler* handler, int priority);
    void removeHandler(const void* handler);  // either kind
    void removeAll();
    bool isRegistered(const void* handler) const;
    void setEnabled(bool on) { enabled_ = on; }  // off while a transition runs
    bool isEnabled() const { return enabled_; }

    // Entry points used by hosts and the JNI layer (surface pixels).
    void touchDown(int id, Point surfacePixels);
    void touchMove(int id, Point surfacePixels);
    void touchUp(int id, Point surfacePixels);
    void touchCancel(int id, Point surfacePixels);
    // Cancels every live touch (focus loss, surface loss).
    void cancelAll();
    // A finger is down: the frames that follow may move what it drags.
    bool hasLiveTouches() const { return !live_.empty(); }

private:
    struct SingleEntry {
        SingleTouchHandler* handler;
        int priority;
        bool swallows;
        std::unordered_set<int> claimed;  // touch ids claimed by this handler
        bool removed = false;
        long order = 0;
    };
    struct MultiEntry {
        MultiTouchHandler* handler;
        int priority;
        bool removed = false;
        long order = 0;
    };
    struct LiveTouch {
        Touch* touch;
        long order;  // when it went down: cancelAll ends touches in that order
    };
    void dispatch(TouchPhase phase, Touch* touch);
    void flushPending();
    Touch* findLive(int id) const;
    void forgetLive(int id);

    std::vector<SingleEntry> singles_;
    std::vector<MultiEntry> multis_;
    std::vector<SingleEntry> pendingSingles_;
    std::vector<MultiEntry> pendingMultis_;
    // By id: a device may hold many fingers, and every event looks its touch up.
    std::unordered_map<int, LiveTouch> live_;
    long nextTouchOrder_ = 0;
    int dispatching_ = 0;
    long nextOrder_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
