/*
 * Keeps the scene tree: parents own their children by reference count, and each child points back
 * to its parent without owning it. Entering, leaving and cleaning up pass down the tree, and they
 * decide whether a node's actions and timers run, wait or are dropped. Drawing goes the same way,
 * with visit combining each node's transform and opacity with its parent's and drawing children in
 * z-order around the node itself. The child list is sorted lazily, so code that depends on order
 * must go through getChildren or sort first. Callbacks may change the tree at nearly every step,
 * which is why walks hold references or check the parent again.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Selectors.h"
#include "engine/input/Touch.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/scene/Action.h"
#include "engine/scene/Grid.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Stops actions and callbacks of node and of everything under it.
void cleanupTree(Node* node) {
    node->cleanup();
    for (Node* child : node->getChildren()) cleanupTree(child);
}

// A retained snapshot of the children, so that callbacks may add or remove
// children while we walk them.
struct ChildSnapshot {
    explicit ChildSnapshot(const std::vector<Node*>& children) : nodes(children) {
        for (Node* n : nodes) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : nodes) n->release();
    }
    std::vector<Node*> nodes;
};
}  // namespace

bool Camera::isDefault() const {
    // The comparison is exact, so any offset, however small, sends the node through
    // cameraTransform on each visit.
    return eyeX == 0 && eyeY == 0 && eyeZ == kDefaultEyeZ && centerX == 0 && centerY == 0 && centerZ == 0 &&
           upX == 0 && upY == 1 && upZ == 0;
}

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Actions and timers point at us without holding a reference.
    ActionManager::shared().removeAllActionsFromTarget(this);
    Scheduler::shared().unscheduleAll(this);
    // A child that someone else retains outlives this node, so its parent pointer is cleared
    // before the release. No exit callbacks are sent from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (grid_) grid_->release();
    if (gridTarget_) gridTarget_->release();
}

// ------------------------------------------------------------------ tree

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kNoTag); }
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : kNoTag); }

void Node::addChild(Node* child, int zOrder, int tag) {
    ENGINE_ASSERT(child != nullptr, "Argument must be non-nil");
    if (!child) return;
    ENGINE_ASSERT(child->parent_ == nullptr, "child already added. It can't be added again");
    if (child->parent_) return;
    // The walk starts at this node, so adding a node to itself is caught as well as adding one of
    // its ancestors. A loop in the tree would make the recursive walks endless.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            ENGINE_ASSERT(false, "a node cannot be added under itself");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    // The arrival number orders children that share a z-order: the later one comes after and is
    // drawn on top.
    child->arrival_ = nextArrival_++;
    if (!children_.empty()) {
        const Node* last = children_.back();
        // Only a child below the last one breaks the order. After z-orders 0 and 2, adding another
        // 2 keeps the list sorted, while adding 1 marks it for sorting. The flag is never set to
        // true here, since earlier children may still be out of order.
        if (zOrder < last->zOrder_) childrenSorted_ = false;
    }
    children_.push_back(child);
    // Under a running parent the child enters at once, after it is linked and listed, so its
    // callbacks can already use the parent. Otherwise it enters later, with the parent's own
    // onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The exit callbacks run while the child is still attached, so they can reach the parent. A
    // parent that is not running sends none.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and timers, paused by onExit, and carries on
    // with them when it is added to a running parent again.
    if (cleanupChild) cleanupTree(child);
    // onExit may have removed the child already (a callback of its own).
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // The release comes last because it may free the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    Node* child = getChildByTag(tag);
    if (!child) {
        ENGINE_MISUSE("removeChildByTag: child not found (tag %d)", tag);
        return;
    }
    removeChild(child, cleanupChild);
}

void Node::removeFromParent(bool cleanupNode) {
    if (parent_) parent_->removeChild(this, cleanupNode);
}

void Node::removeAllChildren(bool cleanupChildren) {
    // Removing changes children_, so the walk uses the snapshot. A child already taken out by
    // another's callback fails the parent check in removeChild, and one added meanwhile stays.
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes) removeChild(child, cleanupChildren);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    // A reordered child goes after the others of its new z-order.
    child->zOrder_ = zOrder;
    child->arrival_ = nextArrival_++;
    childrenSorted_ = false;
}

// Looks at direct children only. With equal tags the first in the list wins, and the list may not
// be sorted at this point.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (childrenSorted_) return;
    // Children are ordered by z-order, then arrival. Two children at z 1 that arrived as 4 and 7
    // keep that order, and reordering the first gives it a newer number and puts it behind the
    // second.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    // This is the live list, not a copy. Adding or removing children while walking it breaks the
    // walk; take a ChildSnapshot when callbacks may run.
    return children_;
}

float Node::getScale() const {
    if (scaleX_ != scaleY_) ENGINE_MISUSE("getScale: x scale %g and y scale %g differ; giving x", scaleX_, scaleY_);
    return scaleX_;
}

// ------------------------------------------------------------------ transforms

AffineTransform Node::nodeToParentTransform() const {
    // Maps p to position + R·K·S·(p − anchor) (+ anchor when the anchor does
    // not place the node), R clockwise, K the skew.
    float rad = -rotation_ * kDegreesToRadians;
    // The angle was negated because rotation_ counts clockwise. At 90 degrees cs is 0 and sn is
    // -1, so a point at (1, 0) turns to (0, -1), straight down.
    float cs = std::cos(rad), sn = std::sin(rad);
    float kx = skewX_ != 0 ? std::tan(skewX_ * kDegreesToRadians) : 0;
    float ky = skewY_ != 0 ? std::tan(skewY_ * kDegreesToRadians) : 0;
    // R·K: K = [1 kx; ky 1]
    float m00 = cs - sn * ky, m01 = cs * kx - sn;
    float m10 = sn + cs * ky, m11 = sn * kx + cs;
    AffineTransform t;
    t.a = m00 * scaleX_;
    t.b = m10 * scaleX_;
    t.c = m01 * scaleY_;
    t.d = m11 * scaleY_;
    Point ap = getAnchorPointInPoints();
    Point origin = ignoreAnchor_ ? position_ + ap : position_;
    // The translation is whatever puts the anchor on origin. A 100 by 50 node anchored at its
    // middle, scaled by 2 and placed at (200, 100), gets tx = 200 - 100 = 100 and ty = 100 - 50 =
    // 50, and its anchor (50, 25) maps back to (200, 100).
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    dirty_ = false;
    return t;
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverse(); }

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The node's own transform applies first, then each ancestor's going up. Nothing is cached, so
    // the cost grows with depth. Cameras and grids are not included; only drawing applies those,
    // so converted touches ignore them.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Point Node::convertToNodeSpace(const Point& world) const { return worldToNodeTransform().apply(world); }
Point Node::convertToWorldSpace(const Point& local) const { return nodeToWorldTransform().apply(local); }
Point Node::convertToNodeSpaceAR(const Point& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    if (!touch) return Point();
    return convertToNodeSpace(touch->location());
}

Rect Node::boundingBox() const {
    // The box is in the parent's space and covers this node's own content size; children that
    // stick out do not widen it.
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

AffineTransform Node::cameraTransform() const {
    if (camera_.isDefault()) return AffineTransform::identity();
    // The content lies in the z = 0 plane, about the anchor. Seen from the eye
    // towards the centre, a point at view depth d shrinks as if it lay d behind
    // the picture plane of the engine's Perspective, whose eye is at the
    // default distance of a 2D projection. A perspective is not affine; the
    // affine map through the projections of the anchor and two axis points is
    // close enough for a card seen at an angle.
    float winH = GLView::shared().designResolutionSize().height;
    const Perspective lens{Point(), (winH > 0 ? winH : 320.0f) / 1.1566f};
    struct V3 { float x, y, z; };
    auto sub = [](V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto dot = [](V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](V3 a, V3 b) { return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    auto unit = [&](V3 a, bool& ok) {
        float n = std::sqrt(dot(a, a));
        // A vector too short to have a direction is returned as it is with ok false, which avoids
        // dividing by zero; the caller then gives up on the camera.
        ok = n > 1e-12f;
        return ok ? V3{a.x / n, a.y / n, a.z / n} : a;
    };
    const V3 eye{camera_.eyeX, camera_.eyeY, camera_.eyeZ};
    const V3 centre{camera_.centerX, camera_.centerY, camera_.centerZ};
    bool ok1, ok2;
    V3 forward = unit(sub(centre, eye), ok1);
    V3 right = unit(cross(forward, V3{camera_.upX, camera_.upY, camera_.upZ}), ok2);
    if (!ok1 || !ok2) return AffineTransform::identity();  // eye on the centre, or looking along up
    // right and forward are unit length and at right angles, so their cross product needs no
    // scaling. The up vector from the camera need only be roughly upright.
    V3 up = cross(right, forward);
    Point ap = getAnchorPointInPoints();
    auto project = [&](float x, float y) {
        V3 v = sub(V3{x, y, 0}, eye);
        // Depth is the distance along the line of sight, positive in front of the eye. It goes to
        // the lens negated because points further away lie behind the picture plane.
        float depth = dot(v, forward);
        float k = lens.scaleAt(-depth);
        return Point(ap.x + dot(v, right) * k, ap.y + dot(v, up) * k);
    };
    const float L = 100;
    // Three projected points fix the affine map: the anchor and a point 100 units along each axis.
    // If the x point lands 80 to the right of the projected anchor, a is 0.8.
    Point o = project(0, 0), px = project(L, 0), py = project(0, L);
    AffineTransform t;
    t.a = (px.x - o.x) / L;
    t.b = (px.y - o.y) / L;
    t.c = (py.x - o.x) / L;
    t.d = (py.y - o.y) / L;
    // Node space relative to the anchor in, node space out.
    t.tx = o.x - (t.a * ap.x + t.c * ap.y);
    t.ty = o.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

// ------------------------------------------------------------------ lifecycle

void Node::onEnter() {
    // Running first: a child added by a sibling's onEnter then enters through
    // addChild (it is not in the snapshot).
    running_ = true;
    // The parent check in the loop skips children that an earlier sibling's callback has removed;
    // the snapshot keeps them from being freed before the loop gets to them.
    ChildSnapshot snapshot(getChildren());
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) child->onEnter();
    // Actions and timers added while the node was off the stage were handed over paused. They are
    // started here, after the children have entered.
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    ChildSnapshot snapshot(getChildren());
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildSnapshot snapshot(getChildren());
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    // This only pauses: actions and timers are kept and go on when the node enters again. Dropping
    // them for good is the job of cleanup.
    pauseSchedulerAndActions();
    // The flag is cleared before the children leave, so a child added by one of their callbacks
    // does not enter a node that is on its way out.
    running_ = false;
    ChildSnapshot snapshot(getChildren());
    for (Node* child : snapshot.nodes)
        if (child->parent_ == this) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
}

// ------------------------------------------------------------------ actions

Action* Node::runAction(Action* action) {
    ENGINE_ASSERT(action != nullptr, "Argument must be non-nil");
    if (!action) return nullptr;
    // An action given to a node that is not running starts paused and waits for onEnter.
    ActionManager::shared().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { ActionManager::shared().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { ActionManager::shared().removeAction(action); }
void Node::stopActionByTag(int tag) { ActionManager::shared().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return ActionManager::shared().getActionByTag(tag, const_cast<Node*>(this)); }
unsigned Node::numberOfRunningActions() const {
    return ActionManager::shared().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// ------------------------------------------------------------------ scheduling

void Node::schedule(SelectorSchedule selector) { schedule(selector, 0, Scheduler::kRepeatForever, 0); }
void Node::schedule(SelectorSchedule selector, float interval) { schedule(selector, interval, Scheduler::kRepeatForever, 0); }
void Node::schedule(SelectorSchedule selector, float interval, unsigned repeat, float delay) {
    ENGINE_ASSERT(selector != nullptr, "Argument must be non-nil");
    if (!selector) return;
    // Negative and NaN intervals become 0, the same interval the overload without one passes. The
    // delay is passed on unchanged.
    if (interval < 0 || std::isnan(interval)) interval = 0;
    Scheduler::shared().schedule(this, selector, interval, repeat, delay, !running_);
}
// The waiting is done by the delay; the interval and the repeat count are both 0.
void Node::scheduleOnce(SelectorSchedule selector, float delay) { schedule(selector, 0, 0, delay); }
void Node::unschedule(SelectorSchedule selector) {
    if (selector) Scheduler::shared().unschedule(this, selector);
}
void Node::unscheduleAllSelectors() { Scheduler::shared().unscheduleAll(this); }
void Node::scheduleUpdate() { Scheduler::shared().scheduleUpdate(this, 0, !running_); }
void Node::unscheduleUpdate() { Scheduler::shared().unscheduleUpdate(this); }
void Node::pauseSchedulerAndActions() {
    Scheduler::shared().pauseTarget(this);
    ActionManager::shared().pauseTarget(this);
}
void Node::resumeSchedulerAndActions() {
    Scheduler::shared().resumeTarget(this);
    ActionManager::shared().resumeTarget(this);
}

// ------------------------------------------------------------------ grid

void Node::setGrid(GridBase* grid) {
    if (grid == grid_) return;
    if (grid) grid->retain();
    if (grid_) grid_->release();
    grid_ = grid;
    // The offscreen target is dropped only when the grid is taken away. Swapping one grid for
    // another keeps it, and visitThroughGrid replaces it if the size no longer fits.
    if (!grid_ && gridTarget_) {
        gridTarget_->release();
        gridTarget_ = nullptr;
    }
}

// ------------------------------------------------------------------ drawing

void Node::draw(Renderer&, const AffineTransform&, float) {}

// Called twice for each drawn node, with the node's own draw in between. With children at z -1, 0
// and 3, the first pass visits -1 and stops at 0, and the second skips -1 and visits the other
// two.
void Node::visitChildren(Renderer& r, const AffineTransform& world, float opacity, bool negative) {
    sortChildrenIfNeeded();
    // A node that does not cascade starts its children at full opacity, which also cuts them off
    // from the opacity of every ancestor above it.
    float childOpacity = cascadeOpacity_ ? opacity : 1.0f;
    // By index: a draw that removes a sibling must not walk a stale iterator.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i];
        if ((child->zOrder_ < 0) != negative) {
            if (negative) break;  // sorted: the non-negative ones follow
            continue;
        }
        // Held through its visit: a draw may take its own node out of the tree.
        child->retain();
        child->visit(r, world, childOpacity);
        child->release();
    }
}

void Node::visit(Renderer& r, const AffineTransform& parent, float parentOpacity) {
    // A hidden node hides its whole subtree, because the children are reached only from here.
    if (!visible_) return;
    AffineTransform local = nodeToParentTransform();
    // The camera tilts the content in the node's own space, before the node is scaled, turned and
    // placed.
    if (!camera_.isDefault()) local = cameraTransform().concat(local);
    AffineTransform world = local.concat(parent);
    // Opacities multiply down the tree: 128 under a parent opacity of 0.5 gives about 0.25.
    float opacity = parentOpacity * float(opacity_) / 255.0f;
    if (grid_ && grid_->isActive()) {
        visitThroughGrid(r, world, opacity);
        return;
    }
    visitChildren(r, world, opacity, true);
    draw(r, world, opacity);
    visitChildren(r, world, opacity, false);
}

void Node::visitThroughGrid(Renderer& r, const AffineTransform& world, float opacity) {
    Size win = GLView::shared().designResolutionSize();
    Size content = grid_->content();
    // The area to capture is the grid's own size if it has one, then the node's content size, then
    // the whole window.
    if (content.width <= 0 || content.height <= 0) content = contentSize_;
    if (content.width <= 0 || content.height <= 0) content = win;
    if (win.width <= 0 || win.height <= 0) return;
    const GLView::Viewport view = GLView::shared().viewportOn(r.surfacePixels());
    // Content units are turned into surface pixels. Content 100 wide in a 480 wide window shown on
    // 960 pixels needs 200. At least one pixel is kept so that thin content still gets a target.
    int w = std::max(1, int(std::lround(content.width * view.widthPixels / win.width)));
    int h = std::max(1, int(std::lround(content.height * view.heightPixels / win.height)));
    // The target is reused from frame to frame and rebuilt only when its pixel size changes. The
    // node holds the reference it gets from the renderer and gives it up here, in setGrid or in
    // the destructor.
    if (!gridTarget_ || gridTarget_->width() != w || gridTarget_->height() != h) {
        if (gridTarget_) gridTarget_->release();
        gridTarget_ = r.createRenderTarget(w, h);
        if (!gridTarget_) return;
    }
    // The target covers the content exactly: a target maps points to its
    // pixels at the surface's scale from its own corner, so content space
    // goes in untransformed.
    const AffineTransform toTarget = AffineTransform::identity();
    r.pushTarget(gridTarget_, true, Color4B{0, 0, 0, 0});
    // The same order as in visit, but drawn into the target, with the node's place in the window
    // left out until the grid itself is drawn.
    visitChildren(r, toTarget, opacity, true);
    draw(r, toTarget, opacity);
    visitChildren(r, toTarget, opacity, false);
    r.popTarget();
    // The grid is drawn after the pop, so it lands on the surface that was current before. Opacity
    // is already in the captured picture, so 1 is passed; passing 0.5 again would leave a
    // half-faded node at a quarter.
    grid_->draw(r, gridTarget_, world, 1.0f);
}

}  // namespace engine
