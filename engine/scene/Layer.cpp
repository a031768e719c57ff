// Scenes, layers and colour layers.
#include <algorithm>
#include <cmath>

#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace engine {

namespace {
// Scenes and layers fill the window and pivot about their centre unless told
// otherwise; their origin sits at their position.
void makeWindowSized(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Point(0.5f, 0.5f));
    // The size is read once, at construction; nothing here follows a later change of the design
    // resolution.
    node->setContentSize(GLView::shared().designResolutionSize());
}
}  // namespace

// ------------------------------------------------------------------ scene

Scene* Scene::create() { return createAutoreleased<Scene>(); }

namespace {
// Returns a reference, so setting and running the hook work on the same object, which is made on
// first use.
std::function<void(Scene*)>& constructionHook() {
    static auto* hook = new std::function<void(Scene*)>();  // never destroyed: scenes made at exit still ask
    return *hook;
}
}  // namespace

// There is one hook at a time: a new one replaces the last, and an empty function turns it off.
// Scenes already built are not visited again.
void Scene::setConstructionHook(std::function<void(Scene*)> hook) { constructionHook() = std::move(hook); }
void Scene::runConstructionHook(Scene* scene) {
    // The test is needed because calling an empty std::function throws.
    if (constructionHook()) constructionHook()(scene);
}

// The hook runs inside the base constructor, so it sees a window-sized scene, but a subclass's
// members and its init have not run yet, and virtual calls still reach Scene's versions.
Scene::Scene() {
    makeWindowSized(this);
    runConstructionHook(this);
}

bool Scene::init() { return true; }

// ------------------------------------------------------------------ layer

Layer* Layer::create() { return createAutoreleased<Layer>(); }

Layer::Layer() { makeWindowSized(this); }

Layer::~Layer() {
    // A layer torn down without leaving the stage must not stay registered.
    TouchDispatcher::shared().removeHandler(static_cast<SingleTouchHandler*>(this));
    TouchDispatcher::shared().removeHandler(static_cast<MultiTouchHandler*>(this));
    BackKeyDispatcher::shared().remove(this);
}

bool Layer::init() { return true; }

// Off stage only the flag changes, and onEnter acts on it later; on a running layer the change
// takes effect at once. The early return keeps a repeated call from registering twice.
void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    if (!running_) return;
    if (on)
        registerWithTouchDispatcher();
    else
        unregisterFromTouchDispatcher();
}

void Layer::setBackKeyEnabled(bool on) {
    if (backKeyEnabled_ == on) return;
    backKeyEnabled_ = on;
    if (!running_) return;
    if (on)
        BackKeyDispatcher::shared().add(this);
    else
        BackKeyDispatcher::shared().remove(this);
}

void Layer::registerWithTouchDispatcher() {
    // The cast names the same base that the removals use, so the pointer registered here is the
    // one they look for.
    TouchDispatcher::shared().addMultiHandler(static_cast<MultiTouchHandler*>(this), 0);
}

void Layer::unregisterFromTouchDispatcher() {
    // Subclasses may have registered either kind; remove both.
    TouchDispatcher::shared().removeHandler(static_cast<SingleTouchHandler*>(this));
    TouchDispatcher::shared().removeHandler(static_cast<MultiTouchHandler*>(this));
}

// Registers whatever was switched on while the layer was off stage. An override that does not call
// this leaves the layer unregistered.
void Layer::onEnter() {
    if (touchEnabled_) registerWithTouchDispatcher();
    if (backKeyEnabled_) BackKeyDispatcher::shared().add(this);
    Node::onEnter();
}

// The flags stay set, so a layer that comes back on stage registers again in onEnter.
void Layer::onExit() {
    if (touchEnabled_) unregisterFromTouchDispatcher();
    if (backKeyEnabled_) BackKeyDispatcher::shared().remove(this);
    Node::onExit();
}

// ------------------------------------------------------------------ colour layer

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = GLView::shared().designResolutionSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        // Plain delete is right here, because the layer has not been handed to autorelease yet.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The colour is split: red, green and blue go to color_, alpha to opacity_. The given size
// replaces the window size set by the Layer constructor.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    color_ = Color3B{color.r, color.g, color.b};
    opacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& r, const AffineTransform& toWindow, float opacity) {
    float w = contentSize_.width, h = contentSize_.height;
    if (w <= 0 || h <= 0 || opacity <= 0) return;
    // The corners go round the outline, not row by row as in the grid's tiles. Each one is
    // transformed separately, so a rotated or skewed layer keeps its shape.
    Point corners[4] = {toWindow.apply(Point(0, 0)), toWindow.apply(Point(w, 0)), toWindow.apply(Point(w, h)),
                        toWindow.apply(Point(0, h))};
    // Alpha comes from the opacity argument, not from opacity_. The cap at 1 keeps the result
    // within a byte: 0.5 gives 127.5, rounded to 128, and 1.2 gives 255.
    Color4B c{color_.r, color_.g, color_.b, static_cast<uint8_t>(std::lround(std::min(1.0f, opacity) * 255.0f))};
    r.drawSolidQuad(corners, c);
}

}  // namespace engine
