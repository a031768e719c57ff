// Layers: touch and back-key registration by stage presence; colour layers.
#include "scene_fixture.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/BackKey.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace scenetest {
namespace {

// Puts layers that count their events on and off the stage and checks when they are registered
// with the touch and back-key dispatchers. Enabling input is not enough: a layer is registered
// while it is both enabled and on stage, and either change takes effect at once. The dispatchers
// are shared by the whole process, so a registration left behind would outlast its layer. Tests
// send a tap or a back key and read the counters. The last test covers how colour layers are
// drawn.
class TouchLayer : public Layer {
public:
    // The layer belongs to the autorelease pool, so tests use the pointer without releasing it
    // until the pool is drained.
    static TouchLayer* make() { return createAutoreleased<TouchLayer>(); }
    // Adds the number of touches in the set, not one per call.
    void onTouchesBegan(const TouchSet& touches) override { began += int(touches.size()); }
    void onTouchesEnded(const TouchSet& touches) override { ended += int(touches.size()); }
    void onBackKey() override { ++backs; }
    int began = 0, ended = 0, backs = 0;
};

// Registers for single touches instead, as the kit's widgets do.
class SingleLayer : public TouchLayer {
public:
    // Hides the inherited make(), which would create a plain TouchLayer.
    static SingleLayer* make() { return createAutoreleased<SingleLayer>(); }
    void registerWithTouchDispatcher() override {
        // A layer is both a single-touch and a multi-touch handler. The cast picks the base whose
        // address is registered, and lookups have to use the same one.
        TouchDispatcher::shared().addSingleHandler(static_cast<SingleTouchHandler*>(this), -150, false);
    }
    bool onTouchBegan(Touch*) override {
        ++singleBegan;
        return true;
    }
    int singleBegan = 0;
};

class LayerTest : public SceneTest {
protected:
    // Asks under both handler bases, because the two have different addresses within one layer and
    // either may be the registered one.
    bool registered(Layer* l) {
        return TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(l)) ||
               TouchDispatcher::shared().isRegistered(static_cast<MultiTouchHandler*>(l));
    }
    // Down and up share id 3, so the dispatcher sees them as one touch.
    void tap(float x, float y) {
        TouchDispatcher::shared().touchDown(3, surface(x, y));
        TouchDispatcher::shared().touchUp(3, surface(x, y));
    }
};

TEST_F(LayerTest, TouchRegistrationFollowsTheStage) {
    TouchLayer* layer = TouchLayer::make();
    layer->setTouchEnabled(true);
    EXPECT_FALSE(registered(layer)) << "not on stage yet";
    layer->onEnter();
    EXPECT_TRUE(registered(layer));
    tap(10, 10);
    EXPECT_EQ(layer->began, 1) << "default: the multi-touch handler";
    EXPECT_EQ(layer->ended, 1);

    // Toggled while running: at once.
    layer->setTouchEnabled(false);
    EXPECT_FALSE(registered(layer));
    tap(10, 10);
    // Still 1: the tap made while touch was off did not reach the layer.
    EXPECT_EQ(layer->began, 1);
    layer->setTouchEnabled(true);
    EXPECT_TRUE(registered(layer));
    tap(10, 10);
    EXPECT_EQ(layer->began, 2);

    layer->onExit();
    EXPECT_FALSE(registered(layer));
    tap(10, 10);
    EXPECT_EQ(layer->began, 2);
}

TEST_F(LayerTest, TouchOffLayersNeverRegister) {
    TouchLayer* layer = TouchLayer::make();
    EXPECT_FALSE(layer->isTouchEnabled());
    layer->onEnter();
    EXPECT_FALSE(registered(layer));
    layer->onExit();
}

// Here the scene enters the stage and takes its child along, instead of the test calling the
// layer's onEnter itself.
TEST_F(LayerTest, OverriddenRegistrationIsUsedAndUndone) {
    SingleLayer* layer = SingleLayer::make();
    layer->setTouchEnabled(true);
    Scene* scene = Scene::create();
    scene->addChild(layer);
    scene->onEnter();
    EXPECT_TRUE(TouchDispatcher::shared().isRegistered(static_cast<SingleTouchHandler*>(layer)));
    EXPECT_FALSE(TouchDispatcher::shared().isRegistered(static_cast<MultiTouchHandler*>(layer)));
    tap(100, 100);
    EXPECT_EQ(layer->singleBegan, 1);
    EXPECT_EQ(layer->began, 0);
    scene->onExit();
    // SingleLayer overrides registration alone, so leaving the stage must also undo a registration
    // of the other handler type.
    EXPECT_FALSE(registered(layer));
}

TEST_F(LayerTest, BackKeyRegistrationFollowsTheStage) {
    TouchLayer* layer = TouchLayer::make();
    layer->setBackKeyEnabled(true);
    EXPECT_FALSE(BackKeyDispatcher::shared().isRegistered(layer));
    layer->onEnter();
    EXPECT_TRUE(BackKeyDispatcher::shared().isRegistered(layer));
    BackKeyDispatcher::shared().dispatch();
    EXPECT_EQ(layer->backs, 1);
    layer->setBackKeyEnabled(false);
    EXPECT_FALSE(BackKeyDispatcher::shared().isRegistered(layer));
    BackKeyDispatcher::shared().dispatch();
    EXPECT_EQ(layer->backs, 1);
    // Switched back on while on stage, so it registers without another onEnter.
    layer->setBackKeyEnabled(true);
    EXPECT_TRUE(BackKeyDispatcher::shared().isRegistered(layer));
    layer->onExit();
    EXPECT_FALSE(BackKeyDispatcher::shared().isRegistered(layer));
}

TEST_F(LayerTest, ALayerDestroyedOnStageLeavesNoHandlerBehind) {
    TouchLayer* layer = TouchLayer::make();
    // A reference of the test's own keeps the layer alive through the drain below, so release() is
    // the exact point where it is destroyed.
    layer->retain();
    layer->setTouchEnabled(true);
    layer->setBackKeyEnabled(true);
    layer->onEnter();
    // The base addresses are taken while the layer lives, since the casts must not be applied to
    // it once it is freed.
    const void* single = static_cast<SingleTouchHandler*>(layer);
    const void* multi = static_cast<MultiTouchHandler*>(layer);
    BackKeyHandler* back = layer;
    AutoreleasePool::shared().drain();
    layer->release();  // gone without leaving the stage
    EXPECT_FALSE(TouchDispatcher::shared().isRegistered(single));
    EXPECT_FALSE(TouchDispatcher::shared().isRegistered(multi));
    EXPECT_FALSE(BackKeyDispatcher::shared().isRegistered(back));
    tap(5, 5);                            // would reach freed memory otherwise
    BackKeyDispatcher::shared().dispatch();
}

TEST_F(LayerTest, ColourLayerFillsTheWindowWithItsColour) {
    renderer.setRecording(true);
    LayerColor* layer = LayerColor::create(Color4B{10, 20, 30, 200});
    ASSERT_NE(layer, nullptr);
    // Without a given size the layer takes the window's, here 480 by 320.
    EXPECT_EQ(layer->getContentSize(), Size(480, 320));
    // The fourth component of the colour becomes the opacity; the other three become the node's
    // colour.
    EXPECT_EQ(layer->getOpacity(), 200);
    EXPECT_EQ(layer->getColor(), (Color3B{10, 20, 30}));
    layer->visit(renderer, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.quads().size(), 1u);
    const auto& q = renderer.quads()[0];
    // Corners run from the origin along the bottom edge, up the right side and back along the top.
    EXPECT_TRUE(near(q.corners[0], Point(0, 0)));
    EXPECT_TRUE(near(q.corners[1], Point(480, 0)));
    EXPECT_TRUE(near(q.corners[2], Point(480, 320)));
    EXPECT_TRUE(near(q.corners[3], Point(0, 320)));
    EXPECT_EQ(q.color.r, 10);
    EXPECT_EQ(q.color.g, 20);
    EXPECT_EQ(q.color.b, 30);
    EXPECT_EQ(q.color.a, 200);

    // Sized, placed, and faded through its parent.
    LayerColor* small = LayerColor::create(Color4B{255, 0, 0, 255}, 100, 50);
    small->setPosition(20, 30);
    Node* parent = Node::create();
    // Without this the parent's opacity would not reach the child. With it the child's alpha is
    // 255 * 51 / 255 = 51.
    parent->setCascadeOpacity(true);
    parent->setOpacity(51);
    parent->addChild(small);
    renderer.clearRecords();
    parent->visit(renderer, AffineTransform::identity(), 1);
    ASSERT_EQ(renderer.quads().size(), 1u);
    EXPECT_TRUE(near(renderer.quads()[0].corners[0], Point(20, 30)));
    // The opposite corner is the position plus the size: (20, 30) + (100, 50).
    EXPECT_TRUE(near(renderer.quads()[0].corners[2], Point(120, 80)));
    EXPECT_EQ(renderer.quads()[0].color.a, 51);
}

}  // namespace
}  // namespace scenetest
