// Pushed over a level whose countdown ran out: replay or the level selection.
// The level to replay is read from `startlevel`.
#pragma once

#include "ResultScreen.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class LevelFailedScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static LevelFailedScene* create();  // nullptr when set-up fails
    bool init() override;
    const char* className() const override { return "LevelFailedScene"; }

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onBackKey() override;

    engine::Node* replayButton() const;
    engine::Node* menuButton() const;

private:
    result_screen::Panel panel_;
    LumoImage* replay_ = nullptr;
    LumoImage* menu_ = nullptr;
};
