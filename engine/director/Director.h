// The director: the scene stack and the frame loop. The application base class
// (Application.h), the message box (MessageBox.h) and the reset of every
// singleton (EngineReset.h) sit beside it; the scheduler and the GL view live in
// base (the scene and the renderer use them too).
//
// One frame = Director::drawFrame(dt): run the calls handed over from other
// threads, apply a pending scene change, run the scheduler (which runs the
// actions), draw when drawing is on or a picture was asked for, drain the
// autorelease pool.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;
class Scene;
class Renderer;
class GLView;

// ------------------------------------------------------------------ director

class Director {
public:
    enum class Projection { TwoD, ThreeD };
    static Director& shared();

    // Window size in points (the design resolution).
    Size getWinSize() const;
    // Surface pixels to window points and back, by the GL view. A touch's
    // window point is Touch::location(), the same conversion.
    Point convertToGL(Point surfacePixels) const;
    Point convertToUI(Point windowPoints) const;

    void setOpenGLView(GLView* view) { view_ = view; }
    GLView* getOpenGLView() const { return view_; }
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // Scene stack. The next scene takes over at the start of the next frame.
    void runWithScene(Scene* scene);  // a push onto the empty stack
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void end();  // empties the stack at the next frame; isEnded() then
    // Empties the stack now, also while the animation is stopped: a host
    // calls it before its program exits, so every scene leaves the stage and
    // frees its nodes, actions and timers.
    void endNow();
    bool isEnded() const { return ended_; }
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_; }
    size_t stackDepth() const { return stack_.size(); }
    const std::vector<Scene*>& sceneStack() const { return stack_; }
    // Drops every scene of the stack below the running one (they get onExit /
    // cleanup as if replaced). For games that push and never pop.
    void discardScenesBelowRunning();

    void pause();   // scheduler and actions stop; drawing goes on
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation();   // no frames, no scheduled callbacks
    void startAnimation();
    bool isAnimating() const { return animating_; }

    // One frame (see the top of this header). Does nothing while stopped,
    // apart from the hand-over queue.
    void drawFrame(float dt);
    uint64_t frameCount() const { return frames_; }
    // After a frame: seconds until the picture may change by itself, so a
    // host can leave the frames between out. 0 = draw the next frame (an
    // action or transition runs, a per-frame update, a touch is down, a call
    // waits in the hand-over queue, a settings store was asked for (see
    // Settings::setFlushesDeferred), a scene change is pending, or anything
    // else that cannot be proven still); t > 0 = nothing changes before then
    // (a timer's next run, the end of a wait); negative = nothing changes
    // until input or a lifecycle call (also while the animation is stopped).
    // Errs on the side of drawing.
    double nextFrameIn();

    // Drawing: off by default in headless hosts. requestDraw draws the next frame.
    void setDrawingEnabled(bool on) { drawing_ = on; }
    bool isDrawingEnabled() const { return drawing_; }
    // Textures only the texture cache still holds are released at the end of
    // the frame in which a scene leaves for good (replaced or popped), after
    // the incoming scene has taken its pictures: shared pictures stay decoded.
    // On by default.
    void setReleaseUnusedTexturesOnSceneChange(bool on) { releaseUnusedTextures_ = on; }
    // Draws the running scene now into the current renderer target.
    void drawScene(Renderer& r);

    // Hooks. The construction hook runs in every Scene constructor (transition
    // scenes included). The change hook runs at every replace and push, after
    // the next scene is recorded: (running scene or nullptr, next scene).
    void setSceneConstructionHook(std::function<void(Scene*)> hook);
    void setSceneChangeHook(std::function<void(Scene* running, Scene* next)> hook) { changeHook_ = std::move(hook); }
    void runConstructionHook(Scene* scene);

    // Calls from other threads, run on the engine thread at the start of the
    // next frame (also while the animation is stopped), in the order they
    // came. A caller never waits. Each call has a kind (a name that also goes
    // into the log): a kind whose later call supersedes the earlier ones
    // (Pending::Latest) keeps only its latest call, in that call's place;
    // any other kind keeps at most kMaxPendingPerKind, and past that its
    // oldest is dropped, counted in one line at the next frame. So memory
    // stays bounded however long no frame comes.
    enum class Pending { Each, Latest };
    static constexpr size_t kMaxPendingPerKind = 256;
    void runOnEngineThread(std::function<void()> fn);  // kind "call", each kept
    void runOnEngineThread(const char* kind, Pending policy, std::function<void()> fn);
    void runPendingCalls();
    // The engine thread is named by setEngineThreadToCurrent (the device's
    // nativeInit, a host at its start) or reset; until then no thread is it.
    bool isEngineThread() const;
    void setEngineThreadToCurrent();

    // Restores default drawing state after a lost GL context (our backend keeps
    // its textures, so this only resets state).
    void setGLDefaultValues();
    // Back to its start: no scenes, no queued calls, default state.
    void reset();

private:
    void emptyStack();
    void applyNextScene();
    void setNextScene(Scene* scene, bool sendCleanupToPrevious);

    GLView* view_ = nullptr;
    Projection projection_ = Projection::TwoD;
    double interval_ = 1.0 / 60.0;
    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;
    Scene* next_ = nullptr;
    bool sendCleanup_ = false;
    bool paused_ = false;
    bool animating_ = true;
    bool drawing_ = false;
    bool ended_ = false;
    bool pendingEnd_ = false;
    uint64_t frames_ = 0;
    bool releaseUnusedTextures_ = true;
    bool releaseTexturesAtFrameEnd_ = false;
    std::function<void(Scene*, Scene*)> changeHook_;
    using PendingCalls = std::list<std::function<void()>>;
    struct PendingKind {
        std::deque<PendingCalls::iterator> waiting;  // its calls in the queue, oldest first
        size_t dropped = 0;
    };
    std::mutex queueMutex_;
    PendingCalls queue_;
    std::map<std::string, PendingKind, std::less<>> kinds_;
    // Set on the GL thread at every surface creation while Java threads ask
    // isEngineThread(): atomic, or the two race. Empty until named.
    std::atomic<std::thread::id> engineThread_{std::thread::id{}};
};

}  // namespace engine
