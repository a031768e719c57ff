// The bunch selection: three level packs in a horizontally dragged strip, each
// leading to the same level selection, and a back button to the main screen.
// No other screen presents it; it opens through its scene function
// ("open BunchSelectionScene" in a headless script).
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

class BunchSelectionScene : public engine::Layer {
public:
    static constexpr int kBunchCount = 3;
    static constexpr int kFirstTag = 1001;
    static constexpr float kPressScale = 1.1f;  // times the mean scale
    static constexpr float kPressSeconds = 0.2f;
    static constexpr float kPressPause = 0.1f;

    static engine::Scene* scene();
    static BunchSelectionScene* create();  // nullptr when set-up fails
    bool init() override;
    const char* className() const override { return "BunchSelectionScene"; }

    // Callback of the bunch buttons: the press animation, then imagebunchN.
    void LevelCall(engine::Ref* sender);
    // End of the press animation: a 1.0 s fade to the level selection.
    void imagebunch1();
    void imagebunch2();
    void imagebunch3();
    // Callback of the back button: a 0.5 s fade to the main screen.
    void backCall(engine::Ref* sender);
    // The Android back key: the level selection at once, without a sound.
    void onBackKey() override;

    // For tests and tools.
    LumoScroll* scrollView() const { return scroll_; }
    LumoButtonImage* bunchButton(int bunch) const;  // 1..3, else nullptr
    LumoButtonImage* backButton() const { return backItem_; }
    float meanScale() const { return mean_; }

private:
    void openLevelSelection();

    LumoImage* background_ = nullptr;
    LumoButtonImage* bunchButtons_[kBunchCount] = {};
    LumoButtonImage* backItem_ = nullptr;
    LumoButton* backMenu_ = nullptr;
    LumoScroll* scroll_ = nullptr;
    float mean_ = 1;
};
