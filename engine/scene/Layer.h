// Layers: full-window nodes that take touches and the back key, and the
// colour layer.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;
class Touch;

// A full-window node that can take touches and the back key. Touch handling
// starts when the layer enters the stage with touches on and stops when it
// leaves; registerWithTouchDispatcher decides how (default: multi-touch, 0).
class Layer : public Node, public SingleTouchHandler, public MultiTouchHandler, public BackKeyHandler {
public:
    static Layer* create();
    Layer();
    ~Layer() override;
    bool init() override;
    const char* className() const override { return "Layer"; }

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBackKeyEnabled(bool on);
    bool isBackKeyEnabled() const { return backKeyEnabled_; }
    virtual void registerWithTouchDispatcher();
    virtual void unregisterFromTouchDispatcher();

    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(Touch*) override { return false; }
    void onBackKey() override {}

protected:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
};

class LayerColor : public Layer {
public:
    // Window-sized, filled with the colour.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;
    const char* className() const override { return "LayerColor"; }
};

}  // namespace engine
