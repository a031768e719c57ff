// The main menu: background, title frame, a title that flies in spinning, the
// play button that opens the level selection, and the settings panel in the
// top-left corner (settings, sound on/off, share a screenshot).
//
// Positions are window points; the layout is given in the 1024 x 768 design
// space and carried over by W/1024 and H/768 (W x H the window).
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

class LumoButton;
class LumoButtonImage;
class LumoImage;

class MainScreenScene : public engine::Layer {
public:
    static constexpr int kSettingsTag = 1000;
    static constexpr int kSoundTag = 1002;
    static constexpr int kShareTag = 1003;
    static constexpr const char* kShareFile = "Image_Save.png";
    static constexpr float kPlayScale = 0.65f;         // times the mean scale
    static constexpr float kTitleSoundSeconds = 2.0f;  // title tune at most once per this
    static constexpr float kPanelArrivalSeconds = 1.0f;
    static constexpr float kShareLockSeconds = 2.0f;
    static constexpr float kMoreButtonDelay = 0.5f;
    static constexpr float kStartDelay = 0.5f;  // play tap to startImage
    static constexpr float kPanelGap = 15.0f;   // points between slid-out buttons

    static engine::Scene* scene();
    static MainScreenScene* create();  // nullptr when set-up fails
    bool init() override;
    const char* className() const override { return "MainScreenScene"; }

    void create_SettingPanel();
    // 0.5 s after a tap on play: "Button.ogg" and the 1.0 s fade to the level
    // selection. Only the first call of a screen leaves; later ones (a second
    // quick tap) are absorbed, so the selection is built and shown once.
    void startImage();
    void title_Sound_Make_0(float dt);
    void ActionOnSettingPanel(engine::Ref* sender);
    void EnabledPanel(float dt);
    void DisabledPanel();
    void ShowSettingPanel();
    void HideSettingPanel();
    void TouchEnable(float dt);
    void More_delay(float dt);

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // For tests and tools.
    LumoImage* background() const { return background_; }
    LumoImage* titleFrame() const { return titleFrame_; }
    LumoImage* title() const { return title_; }
    LumoImage* playLower() const { return playLower_; }
    engine::Node* playButton() const;  // a node: readers need not know its class
    LumoButton* settingsMenu() const { return settingsMenu_; }
    LumoButtonImage* settingsItem() const { return settingsItem_; }
    LumoButtonImage* soundItem() const { return soundItem_; }
    LumoButtonImage* shareItem() const { return shareItem_; }
    bool isTitleSoundOn() const { return titleSound_; }
    bool isStartSoundPlayed() const { return startSound_; }
    bool isPanelOpen() const { return panelOpen_; }
    bool isLeaving() const { return leaving_; }

private:
    void openPanel();
    void closePanel();
    void switchSound();
    void share();
    // Writes the screenshot without the play and settings buttons; the
    // buttons are back before anything is drawn on screen.
    bool capture();  // true when the picture was saved
    void applyPanelScales(LumoButtonImage* item);

    LumoImage* background_ = nullptr;
    LumoImage* titleFrame_ = nullptr;
    LumoImage* title_ = nullptr;
    LumoImage* playLower_ = nullptr;
    LumoImage* play_ = nullptr;  // the upper one, which takes taps
    LumoButton* settingsMenu_ = nullptr;
    LumoButtonImage* settingsItem_ = nullptr;
    LumoButtonImage* soundItem_ = nullptr;
    LumoButtonImage* shareItem_ = nullptr;

    bool titleSound_ = false;
    bool startSound_ = false;
    bool panelOpen_ = false;
    unsigned panelClickId_ = 0;
    bool leaving_ = false;
    float fullX_ = 1, fullY_ = 1, mean_ = 1;
};
