// Touch input and the back key: touches, the two handler kinds and the dispatcher.
// Locations given to the dispatcher are surface pixels (origin top left), as a
// device delivers them; Touch::location() converts them to window points
// (origin bottom left) through the GL view.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Base.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, Point surfacePixels) : id_(id), current_(surfacePixels), previous_(surfacePixels), start_(surfacePixels) {}
    int id() const { return id_; }
    // Window points (GL coordinates, origin bottom left).
    Point location() const;
    Point previousLocation() const;
    Point startLocation() const;
    // Surface pixels, as delivered.
    Point locationInView() const { return current_; }
    void moveTo(Point surfacePixels) { previous_ = current_; current_ = surfacePixels; }

private:
    int id_;
    Point current_, previous_, start_;
};

using TouchSet = std::vector<Touch*>;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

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

class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    virtual void onBackKey() = 0;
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

// Delivers the Android back key to every registered handler, in order of
// registration. Layers register while they are on stage and have the key on.
class BackKeyDispatcher {
public:
    static BackKeyDispatcher& shared();
    void add(BackKeyHandler* handler);
    void remove(BackKeyHandler* handler);
    void removeAll() { handlers_.clear(); }
    void dispatch();
    bool isRegistered(const BackKeyHandler* handler) const;

private:
    std::vector<BackKeyHandler*> handlers_;
};

}  // namespace engine
