// Node tree: ownership, z-order, transforms, space conversions, lifecycle.
#include "scene_fixture.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"

namespace scenetest {
namespace {

// Checks the scene tree from the outside: each test builds a few nodes, drives them by hand and
// reads back counts, transforms, draw order or log lines. Lifetimes are tested by draining the
// shared autorelease pool at chosen moments, so that a parent's reference is the last one left.
// Stage entry is simulated with onEnter and onExit on a root that needs no running scene, and time
// passes only when a test updates the shared Scheduler or ActionManager. TickingNode, Remover and
// Adder are small nodes that count callbacks or change the tree in the middle of an entry walk.
class NodeTest : public SceneTest {};

TEST_F(NodeTest, UnretainedNodeDiesAtDrainAndChildLivesWithParent) {
    bool parentDead = false, childDead = false, strayDead = false;
    Probe* parent = Probe::make(&parentDead);
    // The test's own reference carries the parent over the drain below. Without it the parent
    // would die there and take the child along, and the later checks would read freed nodes.
    parent->retain();
    Probe* child = Probe::make(&childDead);
    parent->addChild(child);
    Probe::make(&strayDead);  // nobody keeps it

    AutoreleasePool::shared().drain();
    EXPECT_TRUE(strayDead);
    EXPECT_FALSE(childDead) << "the parent's reference keeps the child";
    EXPECT_EQ(child->getParent(), parent);

    parent->release();
    EXPECT_TRUE(parentDead);
    EXPECT_TRUE(childDead) << "the parent's destructor releases its children";
}

// Follows the child's count: the pool and the parent hold it at first, the drain leaves 1, the
// test's retain makes 2, and the removal brings it back to 1, so the final release destroys it.
TEST_F(NodeTest, RemovedChildIsReleasedAndDetached) {
    bool childDead = false;
    Node* parent = Node::create();
    Probe* child = Probe::make(&childDead);
    parent->addChild(child, 0, 7);
    parent->retain();
    AutoreleasePool::shared().drain();  // the child now lives by its parent alone
    EXPECT_EQ(parent->getChildByTag(7), child);
    // Without this reference the removal would destroy the child, and the checks on its parent and
    // count would touch freed memory.
    child->retain();
    parent->removeChildByTag(7);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(child->retainCount(), 1u) << "removal gives back the parent's reference";
    child->release();
    EXPECT_TRUE(childDead);
    parent->release();
}

TEST_F(NodeTest, AddingTwiceIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // A refused add must not retain: a second reference taken by b would show here as 3.
    EXPECT_EQ(child->retainCount(), 2u);  // pool + a
    EXPECT_GE(logged("Assert failed: child already added. It can't be added again"), 1);
}

// Covers both ways to close a loop, through a descendant (a under its own child b) and directly (a
// under a). Each refused attempt logs once, hence 2, and the one legal link from a to b stays as
// it was.
TEST_F(NodeTest, ANodeCannotBeAddedUnderItself) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    b->addChild(a);
    a->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(logged("Assert failed: a node cannot be added under itself"), 2);
}

TEST_F(NodeTest, ChildrenSortByZOrderWithTiesInOrderOfArrival) {
    Node* parent = Node::create();
    struct Add { const char* name; int z; };
    const Add adds[] = {{"a", 1}, {"b", 0}, {"c", 1}, {"d", -1}, {"e", 0}, {"f", -1}};
    std::vector<Node*> nodes;
    for (const Add& add : adds) {
        Node* n = Node::create();
        // The user data points at the string literal itself, so nothing has to be freed. The
        // const_cast only fits the setter's type; the text is never written to.
        n->setUserData(const_cast<char*>(add.name));
        parent->addChild(n, add.z);
        nodes.push_back(n);
    }
    auto order = [&] {
        std::string s;
        for (Node* n : parent->getChildren()) s += static_cast<const char*>(n->getUserData());
        return s;
    };
    // Grouped by z with arrival order kept inside each group: -1 gives d, f; 0 gives b, e; 1 gives
    // a, c.
    EXPECT_EQ(order(), "dfbeac");

    // A reordered child goes after the others of its new z-order.
    parent->reorderChild(nodes[1], 1);  // b
    EXPECT_EQ(order(), "dfeacb");
    // Indexes into nodes follow the order of creation, not the current order of the children, so 5
    // is still f. Reordering to the z it already has moves a node behind its equals, which changes
    // nothing for f as it is already last of the -1s.
    parent->reorderChild(nodes[5], -1);  // f stays among the -1s, but last
    EXPECT_EQ(order(), "dfeacb");
    parent->reorderChild(nodes[3], -1);  // d moves behind f
    EXPECT_EQ(order(), "fdeacb");
}

// The parent draws between its negative children and the rest, and z 0 counts as the rest: front1
// comes after root. The children are added out of order so that the result must come from sorting.
// A hidden node takes its subtree with it, so underHidden is missing although it is itself
// visible.
TEST_F(NodeTest, VisitDrawsNegativeChildrenThenSelfThenTheRest) {
    std::vector<std::string> drawn;
    Probe* root = Probe::make(nullptr, &drawn, "root");
    Probe* back = Probe::make(nullptr, &drawn, "back");
    Probe* front1 = Probe::make(nullptr, &drawn, "front1");
    Probe* front2 = Probe::make(nullptr, &drawn, "front2");
    Probe* hidden = Probe::make(nullptr, &drawn, "hidden");
    Probe* underHidden = Probe::make(nullptr, &drawn, "underHidden");
    root->addChild(front2, 2);
    root->addChild(back, -5);
    root->addChild(front1, 0);
    root->addChild(hidden, 1);
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    root->visit(renderer, AffineTransform::identity(), 1.0f);
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "root", "front1", "front2"}));
}

// One row of the bounding box table. The expected rectangle is in the parent's space, given as its
// lower left corner and size, with y pointing up. For the top-right anchor the corner is (10 -
// 100, 20 - 50) = (-90, -30).
struct BoxCase {
    const char* name;
    Size content;
    Point anchor;
    Point position;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Rect expected;
};

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleRotationAndIgnoreAnchor) {
    // With the anchor ignored, position places the content's origin, but scaling still pivots on
    // the anchor. At position (10, 10) the anchor of a 100 x 50 node sits at (60, 35); doubled to
    // 200 x 100 about that point, the corner is (60 - 100, 35 - 50) = (-40, -15). In the squeeze
    // row the pivot is the top edge at y 320, so half the height leaves the box from 160 to 320.
    const BoxCase cases[] = {
        {"centred", {100, 50}, {0.5f, 0.5f}, {200, 100}, 1, 1, 0, false, {150, 75, 100, 50}},
        {"centred, scale 2", {100, 50}, {0.5f, 0.5f}, {200, 100}, 2, 2, 0, false, {100, 50, 200, 100}},
        {"corner anchor, uneven scale", {100, 50}, {0, 0}, {10, 20}, 2, 0.5f, 0, false, {10, 20, 200, 25}},
        {"top-right anchor", {100, 50}, {1, 1}, {10, 20}, 1, 1, 0, false, {-90, -30, 100, 50}},
        {"centred, 90 degrees", {100, 50}, {0.5f, 0.5f}, {200, 100}, 1, 1, 90, false, {175, 50, 50, 100}},
        // Clockwise: the content's +x edge turns to point down.
        {"corner anchor, 90 degrees clockwise", {100, 50}, {0, 0}, {0, 0}, 1, 1, 90, false, {0, -100, 50, 100}},
        {"corner anchor, -90 degrees", {100, 50}, {0, 0}, {0, 0}, 1, 1, -90, false, {-50, 0, 50, 100}},
        {"45 degrees square", {10, 10}, {0.5f, 0.5f}, {0, 0}, 1, 1, 45, false,
         {-7.0710678f, -7.0710678f, 14.142136f, 14.142136f}},
        {"ignore anchor: origin at position", {100, 50}, {0.5f, 0.5f}, {10, 10}, 1, 1, 0, true, {10, 10, 100, 50}},
        // The anchor stays the pivot of scaling when it does not place the node.
        {"ignore anchor, scale 2 about the anchor", {100, 50}, {0.5f, 0.5f}, {10, 10}, 2, 2, 0, true,
         {-40, -15, 200, 100}},
        {"ignore anchor, squeeze toward the top", {480, 320}, {0.5f, 1}, {0, 0}, 1, 0.5f, 0, true, {0, 160, 480, 160}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(c.content);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        EXPECT_TRUE(near(n->boundingBox(), c.expected));
    }
}

// Every level has its own mix of offset, uneven scale, rotation or skew, so a swapped
// multiplication order or a forgotten anchor cannot cancel out. The points may lie far outside the
// 8 x 8 leaf, since conversions do not clip to the content.
TEST_F(NodeTest, SpaceConversionsRoundTripThroughANestedTree) {
    Node* root = Node::create();
    root->setPosition(100, 100);
    root->setScale(2);
    Node* mid = Node::create();
    mid->setContentSize(Size(60, 40));
    mid->setAnchorPoint(Point(0.5f, 0.25f));
    mid->setPosition(30, -10);
    mid->setRotation(30);
    mid->setScaleX(0.5f);
    mid->setScaleY(1.5f);
    Node* leaf = Node::create();
    leaf->setContentSize(Size(8, 8));
    leaf->setAnchorPoint(Point(1, 0));
    leaf->setPosition(5, 7);
    leaf->setRotation(-70);
    leaf->setSkew(10, 0);
    root->addChild(mid);
    mid->addChild(leaf);

    const Point points[] = {{0, 0}, {1, 1}, {-20, 35.5f}, {300, -120}};
    for (Point p : points) {
        EXPECT_TRUE(near(leaf->convertToNodeSpace(leaf->convertToWorldSpace(p)), p, 1e-2f));
        EXPECT_TRUE(near(leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)), p, 1e-2f));
        // The AR variant measures from the anchor point instead of the content's origin. The
        // leaf's anchor is (8, 0) in points, so local (0, 0) comes back as (-8, 0).
        Point ar = leaf->convertToNodeSpaceAR(leaf->convertToWorldSpace(p));
        EXPECT_TRUE(near(ar, p - leaf->getAnchorPointInPoints(), 1e-2f));
    }
    // The world transform is the chain of parent transforms.
    Point local(3, 4);
    // The innermost transform is applied first: leaf to mid, mid to root, then root to world.
    // These transforms do not commute, so the nesting order matters.
    Point byChain = root->nodeToParentTransform().apply(mid->nodeToParentTransform().apply(leaf->nodeToParentTransform().apply(local)));
    EXPECT_TRUE(near(leaf->convertToWorldSpace(local), byChain, 1e-3f));
}

TEST_F(NodeTest, ConversionKnownValues) {
    Node* root = Node::create();
    root->setPosition(100, 100);
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 0);
    root->addChild(child);
    // Worked from the inside out: (1, 1) plus the child's (10, 0) is (11, 1), doubled by the root
    // is (22, 2), plus (100, 100) is (122, 102).
    EXPECT_TRUE(near(child->convertToWorldSpace(Point(1, 1)), Point(122, 102)));
    EXPECT_TRUE(near(child->convertToNodeSpace(Point(122, 102)), Point(1, 1)));

    // Rotation is clockwise: a point one unit along +x ends up one unit below.
    Node* turned = Node::create();
    turned->setRotation(90);
    EXPECT_TRUE(near(turned->convertToWorldSpace(Point(1, 0)), Point(0, -1)));

    // Touches come in surface pixels (origin top left) and end up in node space.
    Touch touch(1, surface(150, 60));
    Node* box = Node::create();
    box->setContentSize(Size(100, 100));
    box->setPosition(100, 50);
    // The touch lands at (150, 60) with y up, and the box has its lower left corner at (100, 50),
    // as a plain node is anchored at its origin. The difference is (50, 10).
    EXPECT_TRUE(near(box->convertTouchToNodeSpace(&touch), Point(50, 10)));
}

TEST_F(NodeTest, ScenesAndLayersIgnoreTheAnchorAndFillTheWindow) {
    // The casts give both list entries the one type that the initializer list needs.
    for (Node* n : {static_cast<Node*>(Scene::create()), static_cast<Node*>(Layer::create())}) {
        SCOPED_TRACE(n->className());
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(n->getAnchorPoint(), Point(0.5f, 0.5f));
        EXPECT_EQ(n->getContentSize(), Size(480, 320));
        // An anchor of (0.5, 0.5) that did place the node would put the box at (-240, -160); the
        // origin at (0, 0) shows that it is ignored for position.
        EXPECT_TRUE(near(n->boundingBox(), Rect(0, 0, 480, 320)));
    }
    Node* plain = Node::create();
    EXPECT_FALSE(plain->isIgnoreAnchorPointForPosition());
}

TEST_F(NodeTest, EverySceneRunsTheConstructionHook) {
    std::vector<Scene*> seen;
    // The hook runs inside Scene::create after the default anchor is set, or the anchor it chooses
    // would not survive.
    Director::shared().setSceneConstructionHook([&](Scene* s) {
        seen.push_back(s);
        s->setAnchorPoint(Point(0.5f, 1.0f));
    });
    Scene* a = Scene::create();
    Scene* b = Scene::create();
    // The hook captures the local vector by reference while the Director outlives this test, so it
    // has to be cleared before the vector goes away.
    Director::shared().setSceneConstructionHook(nullptr);
    Scene* c = Scene::create();
    EXPECT_EQ(seen, (std::vector<Scene*>{a, b}));
    EXPECT_EQ(a->getAnchorPoint(), Point(0.5f, 1.0f));
    EXPECT_EQ(c->getAnchorPoint(), Point(0.5f, 0.5f));
    // Anchored at the top, a squeezed scene keeps its top edge.
    a->setScaleY(0.5f);
    // The anchor is the pivot at (240, 320). The top edge lies on it and stays, while the bottom
    // moves to 320 - 320 * 0.5 = 160.
    EXPECT_TRUE(near(a->convertToWorldSpace(Point(0, 320)), Point(0, 320)));
    EXPECT_TRUE(near(a->convertToWorldSpace(Point(0, 0)), Point(0, 160)));
}

class TickingNode : public Node {
public:
    static TickingNode* make() { return createAutoreleased<TickingNode>(); }
    void tick(float) { ++ticks; }
    int ticks = 0;
};

TEST_F(NodeTest, EnterAndExitRecurseAndPauseTheNodesWork) {
    Node* root = Node::create();
    TickingNode* child = TickingNode::make();
    TickingNode* grandchild = TickingNode::make();
    root->addChild(child);
    child->addChild(grandchild);
    // Interval 0 means a run on every scheduler update, so the single update after onEnter gives
    // exactly one tick.
    child->schedule(scheduleSelector(&TickingNode::tick), 0);
    child->runAction(DelayTime::create(5));
    EXPECT_TRUE(Scheduler::shared().isTargetPaused(child)) << "not on stage yet";

    root->onEnter();
    EXPECT_TRUE(root->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_TRUE(grandchild->isRunning());
    Scheduler::shared().update(1.0f / 60);
    EXPECT_EQ(child->ticks, 1);

    // A child added to a running node enters at once.
    Node* late = Node::create();
    grandchild->addChild(late);
    EXPECT_TRUE(late->isRunning());

    root->onExit();
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(late->isRunning());
    Scheduler::shared().update(1.0f / 60);
    EXPECT_EQ(child->ticks, 1) << "onExit pauses the node's callbacks";
    EXPECT_TRUE(Scheduler::shared().isTargetPaused(child));
    // The paused action stays attached, so it can go on if the node enters again.
    EXPECT_EQ(child->numberOfRunningActions(), 1u) << "paused, not stopped";
}

TEST_F(NodeTest, ActionsOfANodeOffStageWaitForItToEnter) {
    Node* n = Node::create();
    n->runAction(MoveBy::create(1, Point(60, 0)));
    // These updates add up to 2.5 s, more than the whole 1 s move, so any progress while off stage
    // would show in the position.
    for (int i = 0; i < 10; ++i) ActionManager::shared().update(0.25f);
    EXPECT_EQ(n->getPositionX(), 0) << "paused while off stage";
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    n->onEnter();
    for (int i = 0; i < 10; ++i) ActionManager::shared().update(0.25f);
    EXPECT_EQ(n->getPositionX(), 60);
    // A finished action is dropped from the node, in contrast to the paused one above, which still
    // counted as 1.
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    n->onExit();
}

TEST_F(NodeTest, RemoveWithCleanupStopsActionsAndCallbacksOfTheWholeSubtree) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        Node* root = Node::create();
        root->retain();
        TickingNode* child = TickingNode::make();
        TickingNode* grandchild = TickingNode::make();
        root->addChild(child);
        child->addChild(grandchild);
        root->onEnter();
        child->schedule(scheduleSelector(&TickingNode::tick), 0.5f);
        grandchild->schedule(scheduleSelector(&TickingNode::tick), 0.5f);
        child->runAction(DelayTime::create(5));
        grandchild->runAction(DelayTime::create(5));
        // Keeps the child valid after the root has let go of it, whatever else still holds it.
        child->retain();
        root->removeChild(child, cleanup);
        EXPECT_FALSE(child->isRunning());
        EXPECT_EQ(child->numberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(grandchild->numberOfRunningActions(), cleanup ? 0u : 1u);
        // Without cleanup both the timer and the action stay registered through the removal, on
        // the child and on the grandchild alike; cleanup clears both levels.
        EXPECT_EQ(Scheduler::shared().isScheduled(child, scheduleSelector(&TickingNode::tick)), !cleanup);
        EXPECT_EQ(Scheduler::shared().isScheduled(grandchild, scheduleSelector(&TickingNode::tick)), !cleanup);
        child->release();
        root->onExit();
        root->release();
    }
}

// A node that, on entering the stage, removes a sibling (or itself).
class Remover : public Node {
public:
    // The victim is kept as a plain pointer without a reference, so it must still be alive when
    // this node enters.
    static Remover* make(Node* victim) {
        auto* r = createAutoreleased<Remover>();
        r->victim_ = victim;
        return r;
    }
    void onEnter() override {
        // The base class runs first so that this node is fully on stage before the tree changes
        // under it. That matters most when the victim is the node itself.
        Node::onEnter();
        if (victim_) victim_->removeFromParent();
    }
    Node* victim_ = nullptr;
};

TEST_F(NodeTest, ChildrenMayBeRemovedWhileTheirSiblingsEnter) {
    bool siblingDead = false;
    Node* root = Node::create();
    root->retain();
    AutoreleasePool::shared().drain();
    Probe* sibling = Probe::make(&siblingDead);
    Remover* remover = Remover::make(sibling);
    // Both children have the same z, so the remover enters first and its sibling is still ahead in
    // the walk when it goes.
    root->addChild(remover);
    root->addChild(sibling);
    AutoreleasePool::shared().drain();  // the sibling now lives by its parent alone
    root->onEnter();
    // The parent held the last reference, so the sibling is destroyed while root is still entering
    // its children. The walk therefore must not rely on a child staying in the list, or alive,
    // until its turn.
    EXPECT_TRUE(siblingDead) << "removed and released during the walk";
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_TRUE(remover->isRunning());

    // A node cannot name itself as victim before it exists, so the pointer is filled in
    // afterwards.
    Remover* selfRemover = Remover::make(nullptr);
    selfRemover->victim_ = selfRemover;
    root->addChild(selfRemover);  // enters at once and takes itself out
    // The add and the removal happen within the one addChild call, which leaves only the remover.
    // The pool still holds the self-remover, so it is not destroyed inside its own onEnter.
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->onExit();
    root->release();
}

// A node that, on entering the stage, gives its parent a new child.
class Adder : public Node {
public:
    static Adder* make() { return createAutoreleased<Adder>(); }
    void onEnter() override {
        Node::onEnter();
        // Only the first entry adds a child; entering again would otherwise add another each time.
        // The node must have a parent by then, as getParent() is used unchecked.
        if (!added) {
            added = Node::create();
            getParent()->addChild(added);
        }
    }
    Node* added = nullptr;
};

TEST_F(NodeTest, ASiblingAddedWhileEnteringEntersToo) {
    Node* root = Node::create();
    Adder* adder = Adder::make();
    root->addChild(adder);
    root->onEnter();
    ASSERT_NE(adder->added, nullptr);
    // The new child goes behind the adder in the list that is being entered, and it must end up
    // running just as if it had been there from the start.
    EXPECT_TRUE(adder->added->isRunning());
    root->onExit();
    EXPECT_FALSE(adder->added->isRunning());
}

TEST_F(NodeTest, RemoveAllChildrenAndRemoveFromParent) {
    Node* root = Node::create();
    // The z-orders are 0 to 3 and the tags 10 to 13, so tag 12 is the third child.
    for (int i = 0; i < 4; ++i) root->addChild(Node::create(), i, 10 + i);
    Node* third = root->getChildByTag(12);
    third->removeFromParent();
    EXPECT_EQ(root->getChildByTag(12), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 3u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->removeChildByTag(99);  // absent: logged, nothing else
    EXPECT_EQ(logged("removeChildByTag: child not found (tag 99)"), 1);
}

TEST_F(NodeTest, GetScaleLogsWhenTheAxesDiffer) {
    Node* n = Node::create();
    n->setScale(1.5f);
    EXPECT_EQ(n->getScale(), 1.5f);
    EXPECT_EQ(logged("getScale", false), 0);
    n->setScaleY(2);
    // When the axes differ the x scale is returned, 1.5 and not 2, and the call logs once.
    EXPECT_EQ(n->getScale(), 1.5f);
    EXPECT_EQ(logged("getScale", false), 1);
}

TEST_F(NodeTest, CameraAddsPerspectiveOnlyWhenMoved) {
    const float f = 320 / 1.1566f;  // the 2D eye distance for a 320-point-high window
    Node* n = Node::create();
    n->setContentSize(Size(100, 60));
    n->setAnchorPoint(Point(0.5f, 0.5f));  // anchor at (50, 30)
    EXPECT_TRUE(n->getCamera().isDefault());
    EXPECT_TRUE(near(n->cameraTransform().apply(Point(7, 9)), Point(7, 9)));

    // Straight above at the eye distance again: half size about the anchor.
    n->getCamera().setEye(0, 0, f);
    EXPECT_FALSE(n->getCamera().isDefault());
    AffineTransform t = n->cameraTransform();
    EXPECT_TRUE(near(t.apply(Point(50, 30)), Point(50, 30)));
    // The size factor is f / (f + depth). With the eye moved up by f it is 1/2, so the corner's
    // offset (50, 30) from the anchor becomes (25, 15) and lands at (75, 45) once rounded off the
    // anchor (50, 30).
    EXPECT_TRUE(near(t.apply(Point(100, 60)), Point(75, 45)));

    // From the side, looking at the anchor: it stays put and the card
    // narrows (seen at 45 degrees, x shrinks by cos 45 on top of the depth).
    n->getCamera().setEye(f, 0, f);
    t = n->cameraTransform();
    EXPECT_TRUE(near(t.apply(Point(50, 30)), Point(50, 30)));
    float depth = std::sqrt(2.0f) * f;
    // The moved eye is sqrt(2) * f from the anchor, which makes k = 1 / (1 + 1.4142), about 0.414,
    // so 100 points along y appear as about 41.4.
    float k = f / (f + depth);
    Point right = t.apply(Point(150, 30)) - Point(50, 30);
    Point top = t.apply(Point(50, 130)) - Point(50, 30);
    EXPECT_NEAR(top.y, 100 * k, 0.01f);
    EXPECT_LT(right.x, top.y * 0.9f) << "foreshortened across";
    EXPECT_GT(right.x, 0) << "not mirrored";

    // Turning 45 degrees to look at a centre off to the side turns the card
    // about the anchor: unchanged along y; across, cos 45 times the nearer
    // side's magnification f / (f - 100 sin 45).
    n->getCamera().restore();
    n->getCamera().setCenter(-f, 0, -f);
    t = n->cameraTransform();
    EXPECT_TRUE(near(t.apply(Point(50, 30)), Point(50, 30)));
    EXPECT_NEAR((t.apply(Point(50, 130)) - Point(50, 30)).y, 100, 0.01f);
    const float s45 = std::sqrt(0.5f);
    // With f about 276.7, the point 100 to the right comes 70.7 nearer: 70.7 * 276.7 / (276.7 -
    // 70.7) is about 95.
    EXPECT_NEAR((t.apply(Point(150, 30)) - Point(50, 30)).x, 100 * s45 * f / (f - 100 * s45), 0.01f);
    n->getCamera().restore();
    EXPECT_TRUE(n->getCamera().isDefault());

    // The drawing goes through the camera.
    Sprite* s = Sprite::createWithTexture(renderer.createRenderTarget(10, 10));
    s->getTexture()->release();  // the sprite holds it
    s->setAnchorPoint(Point(0, 0));
    s->getCamera().setEye(0, 0, f);
    // Recording has to be on before the visit, or there would be no draw to inspect.
    renderer.setRecording(true);
    s->visit(renderer, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.draws().size(), 1u);
    // Vertex 3 is the corner opposite the anchor. The half-size camera about the origin brings it
    // from (10, 10) to (5, 5).
    EXPECT_TRUE(near(Point(renderer.draws()[0].vertices[3].x, renderer.draws()[0].vertices[3].y), Point(5, 5)));
}

}  // namespace
}  // namespace scenetest
