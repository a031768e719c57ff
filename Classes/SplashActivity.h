// The first screen: the splash picture with a play button. The button leads to
// the main screen; a touch ending anywhere else opens the more-games page.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class SplashActivity : public engine::Layer {
public:
    static engine::Scene* scene();
    static SplashActivity* create();
    bool init() override;
    const char* className() const override { return "SplashActivity"; }

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    void onBackKey() override;

    engine::Sprite* splashPicture() const { return splash_; }
    engine::Node* playButton() const;  // a node: readers need not know its class
    engine::Point lastTouchPoint() const { return touchPoint_; }

private:
    void storeTouchPoint(const engine::TouchSet& touches);

    engine::Sprite* splash_ = nullptr;
    engine::Sprite* play_ = nullptr;
    engine::Point touchPoint_;
};
