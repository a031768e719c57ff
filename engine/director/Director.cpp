// The director: scene stack, scene lifecycle at changes, and the frame loop.
#include <algorithm>
#include <limits>

#include "engine/actions/Actions.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace engine {

namespace {
// Node::cleanup covers one node; a scene that leaves for good takes its whole
// tree's actions and timers with it.
void cleanupTree(Node* node) {
    node->cleanup();
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) cleanupTree(child);
}
}  // namespace

Director& Director::shared() {
    // Never destroyed: scenes still alive at exit must find it.
    // No thread is the engine thread yet: on a device the first to get here
    // may be a Java UI thread; nativeInit names the GL thread.
    static Director* director = new Director();
    return *director;
}

static GLView* viewOf(GLView* view) { return view ? view : &GLView::shared(); }

// The hook lives with the scene (which runs it); the director is where a host sets it.
void Director::setSceneConstructionHook(std::function<void(Scene*)> hook) { Scene::setConstructionHook(std::move(hook)); }
void Director::runConstructionHook(Scene* scene) { Scene::runConstructionHook(scene); }

Size Director::getWinSize() const { return viewOf(view_)->designResolutionSize(); }
Point Director::convertToGL(Point surfacePixels) const { return viewOf(view_)->surfaceToWindow(surfacePixels); }
Point Director::convertToUI(Point windowPoints) const { return viewOf(view_)->windowToSurface(windowPoints); }

// ------------------------------------------------------------------ scene stack

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "runWithScene: scene must not be null");
        return;
    }
    if (!stack_.empty()) {
        ENGINE_ASSERT(false, "runWithScene: a scene is already running; use replaceScene");
        return;
    }
    pushScene(scene);
}

void Director::setNextScene(Scene* scene, bool sendCleanupToPrevious) {
    next_ = scene;
    sendCleanup_ = sendCleanupToPrevious;
    if (changeHook_) changeHook_(running_, scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "pushScene: scene must not be null");
        return;
    }
    ended_ = false;
    pendingEnd_ = false;
    scene->retain();
    stack_.push_back(scene);
    setNextScene(scene, false);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENGINE_ASSERT(false, "replaceScene: scene must not be null");
        return;
    }
    if (stack_.empty()) {
        pushScene(scene);
        return;
    }
    scene->retain();
    Scene* old = stack_.back();
    stack_.back() = scene;
    // The running scene holds its own reference until the change is applied.
    old->release();
    setNextScene(scene, true);
}

void Director::popScene() {
    if (stack_.empty()) return;
    if (stack_.size() == 1) {
        end();
        return;
    }
    Scene* top = stack_.back();
    stack_.pop_back();
    top->release();
    next_ = stack_.back();
    sendCleanup_ = true;
}

void Director::popToRootScene() {
    if (stack_.size() <= 1) return;
    while (stack_.size() > 1) {
        Scene* s = stack_.back();
        stack_.pop_back();
        // Scenes between the top and the root were pushed over: they left the
        // stage then and now go for good. The running one is cleaned up when
        // the change is applied.
        if (s != running_) cleanupTree(s);
        s->release();
    }
    next_ = stack_.front();
    sendCleanup_ = true;
}

void Director::end() { pendingEnd_ = true; }

void Director::discardScenesBelowRunning() {
    if (stack_.size() <= 1) return;
    // The top of the stack is the scene that runs or is about to run.
    std::vector<Scene*> below(stack_.begin(), stack_.end() - 1);
    stack_.erase(stack_.begin(), stack_.end() - 1);
    for (Scene* s : below) {
        if (s == running_) {
            // Still on stage until the pending change: it leaves for good then.
            sendCleanup_ = true;
        } else {
            if (s->isRunning()) s->onExit();
            cleanupTree(s);
        }
        s->release();
    }
}

void Director::applyNextScene() {
    Scene* next = next_;
    next_ = nullptr;
    if (!next || next == running_) return;
    Scene* old = running_;
    if (old) {
        // Also when a transition comes in: the outgoing scene is then drawn
        // by the transition as it was left, standing still.
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        if (sendCleanup_) {
            cleanupTree(old);
            // The scene leaves for good; what only it used goes at the end of
            // this frame, once the next scene holds what it took.
            releaseTexturesAtFrameEnd_ = releaseUnusedTextures_;
        }
    }
    next->retain();
    running_ = next;
    if (old) old->release();
    // A transition enters its incoming scene itself; that scene is already on
    // stage when the transition hands over.
    if (!next->isRunning()) next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::stopAnimation() { animating_ = false; }
void Director::startAnimation() { animating_ = true; }

// ------------------------------------------------------------------ frame

namespace {
void releaseAll(Scene*& running, std::vector<Scene*>& stack) {
    std::vector<Scene*> scenes;
    if (running) scenes.push_back(running);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it != running) scenes.push_back(*it);
    for (Scene* s : scenes) {
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        cleanupTree(s);
    }
    Scene* oldRunning = running;
    running = nullptr;
    std::vector<Scene*> oldStack;
    oldStack.swap(stack);
    if (oldRunning) oldRunning->release();
    for (Scene* s : oldStack) s->release();
}
}  // namespace

void Director::emptyStack() {
    pendingEnd_ = false;
    next_ = nullptr;
    releaseAll(running_, stack_);
    ended_ = true;
}

void Director::endNow() {
    emptyStack();
    AutoreleasePool::shared().drain();
}

void Director::drawFrame(float dt) {
    runPendingCalls();
    if (!animating_) return;

    if (pendingEnd_) emptyStack();
    if (next_) applyNextScene();

    if (!paused_) {
        Scheduler::shared().update(dt);
        ActionManager::shared().update(dt);
    }
    if (drawing_) {
        if (Renderer* r = rendererOrNull()) {
            r->beginFrame();
            drawScene(*r);
            r->endFrame();
        }
    }
    AutoreleasePool::shared().drain();
    if (releaseTexturesAtFrameEnd_) {
        releaseTexturesAtFrameEnd_ = false;
        TextureCache::shared().removeUnused();
    }
    ++frames_;
}

double Director::nextFrameIn() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!queue_.empty()) return 0;
    }
    // A store asked for between frames is written at the next frame's end.
    if (Settings::shared().storeAsked()) return 0;
    if (!animating_) return -1;
    if (pendingEnd_ || next_ || TouchDispatcher::shared().hasLiveTouches()) return 0;
    if (paused_) return -1;
    const double quiet = std::min(Scheduler::shared().quietFor(), ActionManager::shared().quietFor());
    if (quiet == std::numeric_limits<double>::infinity()) return -1;
    return quiet > 0 ? quiet : 0;
}

void Director::drawScene(Renderer& r) {
    if (running_) running_->visit(r, AffineTransform::identity(), 1.0f);
}

// ------------------------------------------------------------------ threads

void Director::runOnEngineThread(std::function<void()> fn) { runOnEngineThread("call", Pending::Each, std::move(fn)); }

void Director::runOnEngineThread(const char* kind, Pending policy, std::function<void()> fn) {
    if (!fn) return;
    const std::string_view name = kind ? kind : "call";
    std::lock_guard<std::mutex> lock(queueMutex_);
    auto k = kinds_.find(name);
    if (k == kinds_.end()) k = kinds_.emplace(std::string(name), PendingKind{}).first;
    std::deque<PendingCalls::iterator>& waiting = k->second.waiting;
    if (policy == Pending::Latest) {
        for (auto it : waiting) queue_.erase(it);
        waiting.clear();
    } else if (waiting.size() >= kMaxPendingPerKind) {
        // The caller is never held: the oldest of its kind makes room.
        queue_.erase(waiting.front());
        waiting.pop_front();
        ++k->second.dropped;
    }
    waiting.push_back(queue_.insert(queue_.end(), std::move(fn)));
}

void Director::runPendingCalls() {
    PendingCalls calls;
    std::vector<std::pair<std::string, size_t>> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        calls.swap(queue_);
        for (const auto& [name, kind] : kinds_)
            if (kind.dropped) dropped.emplace_back(name, kind.dropped);
        kinds_.clear();
    }
    for (const auto& [name, count] : dropped)
        Log::write(kBadInputSeverity, kEngineTag,
                   "hand-over: %zu earlier %s calls dropped (at most %zu of a kind wait for a frame)", count,
                   name.c_str(), kMaxPendingPerKind);
    // Calls queued by these calls run at the next frame.
    for (auto& call : calls) call();
}

bool Director::isEngineThread() const { return std::this_thread::get_id() == engineThread_.load(); }
void Director::setEngineThreadToCurrent() { engineThread_.store(std::this_thread::get_id()); }

void Director::setGLDefaultValues() {
    // The renderers re-make their own GL objects and textures after a context
    // loss (the GL one) or never lose them (software, null); what the director
    // set, the clip, may be left over.
    if (Renderer* r = rendererOrNull()) r->setClip(Rect());
}

void Director::reset() {
    releaseAll(running_, stack_);
    next_ = nullptr;
    sendCleanup_ = false;
    paused_ = false;
    animating_ = true;
    drawing_ = false;
    ended_ = false;
    pendingEnd_ = false;
    frames_ = 0;
    releaseUnusedTextures_ = true;
    releaseTexturesAtFrameEnd_ = false;
    view_ = nullptr;
    projection_ = Projection::TwoD;
    interval_ = 1.0 / 60.0;
    Scene::setConstructionHook(nullptr);
    changeHook_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
        kinds_.clear();
    }
    engineThread_.store(std::this_thread::get_id());
}

}  // namespace engine
