// The level selection: fifteen level buttons in one horizontally dragged strip
// and a back button to the main screen. A button's tag minus 1000 names its
// level, which replaces this screen at once.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class LumoButton;
class LumoButtonImage;
class LumoImage;
class LumoScroll;

class LevelSelectionScene : public engine::Layer {
public:
    static constexpr int kLevelCount = 15;
    static constexpr int kFirstTag = 1001;

    static engine::Scene* scene();
    static LevelSelectionScene* create();  // nullptr when set-up fails
    bool init() override;
    const char* className() const override { return "LevelSelectionScene"; }

    // Callback of every level button: starts the level named by its tag.
    void LevelCall1(engine::Ref* sender);
    // Callback of the back button: a 0.5 s fade to the main screen.
    void backCall(engine::Ref* sender);
    // The Android back key: the main screen at once, without a sound.
    void onBackKey() override;

    // For tests and tools.
    LumoScroll* scrollView() const { return scroll_; }
    LumoButtonImage* levelButton(int level) const;  // 1..15, else nullptr
    LumoButtonImage* backButton() const { return backItem_; }

private:
    LumoImage* background_ = nullptr;
    LumoButtonImage* levelButtons_[kLevelCount] = {};
    LumoButtonImage* backItem_ = nullptr;
    LumoButton* backMenu_ = nullptr;
    LumoScroll* scroll_ = nullptr;
};
