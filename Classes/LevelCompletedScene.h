// Shown when the fifteenth object of a level has landed: next level, replay
// or the level selection. Which level is read from `level`.
#pragma once

#include "ResultScreen.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class LevelCompletedScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static LevelCompletedScene* create();  // nullptr when set-up fails
    bool init() override;
    const char* className() const override { return "LevelCompletedScene"; }

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onBackKey() override;

    engine::Node* nextButton() const;
    engine::Node* replayButton() const;
    engine::Node* menuButton() const;

private:
    result_screen::Panel panel_;
    LumoImage* replay_ = nullptr;
    LumoImage* next_ = nullptr;
    LumoImage* menu_ = nullptr;
};
