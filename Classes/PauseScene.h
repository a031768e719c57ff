// The pause overlay: a layer added over a running level at z-order 500 (never
// a scene of its own). Resume restarts the level's countdown and hides the
// overlay; the "menu.png" button leaves for the level selection. Both buttons
// spin in and take no touches during their first half-second.
#pragma once

#include "LumoButton.h"
#include "LumoButtonImage.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

class PauseScene : public engine::Layer {
public:
    // nullptr when the layer cannot be set up.
    static PauseScene* create();
    bool init() override;
    void onEnter() override;
    void onBackKey() override {}
    const char* className() const override { return "PauseScene"; }

    void ResumeCall(engine::Ref* sender = nullptr);
    void ReplayCall(engine::Ref* sender = nullptr);
    void resumeenable();
    void levelenable();

    LumoButtonImage* resumeItem() const { return resumeItem_; }
    LumoButtonImage* menuItem() const { return menuItem_; }
    LumoButtonImage* backgroundItem() const { return backgroundItem_; }

private:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    PauseScene() = default;

    LumoButtonImage* backgroundItem_ = nullptr;
    LumoButtonImage* menuItem_ = nullptr;
    LumoButtonImage* resumeItem_ = nullptr;
    LumoButton* backgroundMenu_ = nullptr;
    LumoButton* menuItemMenu_ = nullptr;
    LumoButton* resumeMenu_ = nullptr;
    LumoButtonImage* frameItem_ = nullptr;
    LumoButton* frameMenu_ = nullptr;
    LumoButtonImage* titleItem_ = nullptr;
    LumoButton* titleMenu_ = nullptr;
};
