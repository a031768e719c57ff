/*
 * Runs the title screen: it lays out the pictures, flies the title in, and answers taps on the
 * title, the play picture and a sliding settings panel. A tap on play leads through a short delay
 * to the level selection, while panel taps arrive in one callback that picks the action by tag.
 * Sharing hides the controls, draws the scene into a picture file and hands over to Java only if
 * the file was saved. One-shot timers give touches and buttons back, so code that moves or locks
 * the panel has to deal with a timer still pending.
 */
#include "MainScreenScene.h"

#include "DesignSpace.h"
#include "GameEntry.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "JavaClasses.h"
#include "LevelSelectionScene.h"
#include "LumoActionEffects.h"
#include "LumoActions.h"
#include "LumoButton.h"
#include "LumoButtonImage.h"
#include "LumoImage.h"
#include "LumoNavigation.h"
#include "LumoSound.h"
#include "LumoTimer.h"
#include "ScreenRegistry.h"
#include "demoClass.h"
#include "engine/audio/Audio.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/input/Touch.h"
#include "engine/jni/Jni.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SceneRoot.h"

REGISTER_SCREEN(MainScreenScene);

namespace {

constexpr const char* kTitleTune = "Brambleton.ogg";
constexpr const char* kPanelClick = "other button.mp3";
constexpr const char* kSoundOnPicture = "sound on1.png";
constexpr const char* kSoundOffPicture = "sound off1.png";
constexpr float kSoundOnVolume = 10.0f;  // the audio engine clamps it to full

void debug(const char* text) { engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "%s", text); }

}  // namespace

engine::Node* MainScreenScene::playButton() const { return play_; }

engine::Scene* MainScreenScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // A layer that cannot be set up leaves an empty scene; the caller still gets a scene.
    if (MainScreenScene* layer = MainScreenScene::create()) scene->addChild(layer);
    return scene;
}

MainScreenScene* MainScreenScene::create() { return engine::createAutoreleased<MainScreenScene>(); }

bool MainScreenScene::init() {
    if (!engine::Layer::init()) return false;
    debug("on mainscreen");

    setTouchEnabled(true);
    demoClass::LumoPromotion_ShowHomeScreenPopup(true);
    demoClass::LumoPromotion_ShowMoreButton();
    setBackKeyEnabled(true);
    titleSound_ = false;

    LumoSound::playEffect(kTitleTune);

    // These scales have to be set before anything is placed: the pictures below, the settings
    // panel and the later capture all compute with them.
    fullX_ = design_space::fullScaleX();
    fullY_ = design_space::fullScaleY();
    mean_ = design_space::meanScale();

    // Takes a position in 1024 x 768 design units and stretches the picture by a separate factor
    // per axis, so 512, 384 is the window's centre and a background of design size fills the
    // window whatever its shape.
    auto fullScreen = [&](const char* file, float x, float y) {
        LumoImage* image = LumoImage::imageAdd(this, file, x * fullX_, y * fullY_);
        image->applyScaleX(fullX_);
        image->applyScaleY(fullY_);
        return image;
    };
    background_ = fullScreen("Mainscreen_bg.png", 512, 384);
    titleFrame_ = fullScreen("title-frame.png", 512, 384);
    title_ = fullScreen("title_english.png", 840, 500);
    // Two pictures lie on the same spot. The later one, play_, is drawn on top and is the one that
    // is hit-tested and shaken; playLower_ stays still beneath it. Both use the mean scale on both
    // axes, which keeps their proportions.
    playLower_ = LumoImage::imageAdd(this, "play.png", 512 * fullX_, 200 * fullY_);
    playLower_->applyScale(kPlayScale * mean_);
    play_ = LumoImage::imageAdd(this, "play2.png", 512 * fullX_, 200 * fullY_);
    play_->applyScale(kPlayScale * mean_);

    // Flies in from the right, one full turn, ending upright.
    title_->applyAction(LumoSpawn::applyWithTwoActions(LumoMoveTo::applyMove(1.0f, 512 * fullX_, 500 * fullY_),
                                                       LumoRotateTo::applyRotate(1.0f, 360.0f)));

    GoogleAnalytics::sendScreen("Brambleton_MainScreenScene");
    create_SettingPanel();
    return true;
}

// Sets the x scale of all three buttons on each call, but the y scale of item alone. The panel
// code calls it before measuring or moving a button.
void MainScreenScene::applyPanelScales(LumoButtonImage* item) {
    settingsItem_->applyScaleX(0.8f * fullX_);
    soundItem_->applyScaleX(0.8f * fullX_);
    shareItem_->applyScaleX(0.8f * fullX_);
    item->applyScaleY(fullY_);
}

void MainScreenScene::create_SettingPanel() {
    const engine::SelectorMenu callback = engine::menuSelector(&MainScreenScene::ActionOnSettingPanel);
    // The same file serves as normal and selected picture, so a press does not change the look.
    // All three items start on one spot, with sound and share covered by settings.
    auto makeItem = [&](const char* file, int tag) {
        LumoButtonImage* item = LumoButtonImage::imageAdd(file, file, this, callback);
        item->applyTag(tag);
        item->applyScaleX(0.8f * fullX_);
        item->applyScaleY(fullY_);
        item->applyPosition(90 * fullX_, 400 * fullY_);
        return item;
    };
    settingsItem_ = makeItem("sertting1.png", kSettingsTag);
    // The picture follows the global music flag, so a newly built screen shows the state chosen
    // earlier.
    soundItem_ = makeItem(music == 1 ? kSoundOnPicture : kSoundOffPicture, kSoundTag);
    shareItem_ = makeItem("share1.png", kShareTag);

    // Settings last, so it is drawn over the two lying under it.
    engine::Array* items = engine::Array::create();
    items->add(soundItem_);
    items->add(shareItem_);
    items->add(settingsItem_);
    settingsMenu_ = LumoButton::btnAddWithArray(items);
    settingsMenu_->applyPosition(0, 270 * fullY_);
    addChild(settingsMenu_);  // after every picture: on top

    // While the panel is closed, sound and share lie under the settings button; left enabled, they
    // could take a tap meant for it.
    DisabledPanel();
    panelOpen_ = false;
}

// ---------------------------------------------------------------- touches

void MainScreenScene::onTouchesBegan(const engine::TouchSet& touches) {
    // Only the first touch of the set is looked at, and front() needs a set that is not empty.
    if (touches.empty()) return;
    // The pictures' boxes are in this layer's space; the same as the window's
    // unless the scene is squeezed for a banner.
    const engine::Point p = convertToNodeSpace(touches.front()->location());

    // titleSound_ is true while the tune counts as playing, so further taps on the title are
    // ignored until the timer clears it.
    if (!titleSound_ && title_->boundingBox().containsPoint(p)) {
        LumoSound::playEffect(kTitleTune);
        titleSound_ = true;
        LumoTimer::LumoScheduleOnce(this, engine::scheduleSelector(&MainScreenScene::title_Sound_Make_0),
                                    kTitleSoundSeconds);
    }
    if (play_->boundingBox().containsPoint(p)) {
        // The start sound plays for the first tap only. Later taps still shake the picture and
        // queue another startImage, which leaving_ turns away.
        if (!startSound_) {
            LumoSound::playEffect("Startup Button.ogg");
            startSound_ = true;
        }
        LumoActionEffects::LumoEntryAction(play_, Shake);
        // The delay lets the shake show before the screen changes. The closing nullptr ends the
        // variable argument list and must stay last.
        play_->applyAction(LumoSequence::applySequence(
            LumoDelayTime::applyDelayTime(kStartDelay),
            LumoCallFunc::create(this, engine::callSelector(&MainScreenScene::startImage)), nullptr));
    }
}

void MainScreenScene::startImage() {
    // A second tap within the delay calls this again while the first fade
    // runs; a second replace would build and show the selection twice.
    if (leaving_) return;
    // Set before the transition starts, so a queued call that arrives during the fade finds it
    // true.
    leaving_ = true;
    LumoSound::playEffect("Button.ogg");
    LumoNavigation::presentView(LevelSelectionScene::scene(), FadeColor, 1.0f);
}

void MainScreenScene::title_Sound_Make_0(float) { titleSound_ = false; }

void MainScreenScene::onBackKey() {
    engine::Layer::onBackKey();
    debug("Open Web View......");
    engine::jni::callStaticObjectDiscard(java::kAppActivity, "getInstance", java::kReturnsAppActivity);
}

// ---------------------------------------------------------------- settings panel

void MainScreenScene::ActionOnSettingPanel(engine::Ref* sender) {
    // The sender comes as a plain Ref, and the tag is only available on a Node; a null sender or
    // another kind of object is ignored.
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
    case kSettingsTag:
        if (panelOpen_)
            closePanel();
        else
            openPanel();
        break;
    case kSoundTag: switchSound(); break;
    case kShareTag: share(); break;
    default: break;
    }
}

void MainScreenScene::openPanel() {
    // Opening, closing and switching sound share panelClickId_, so a quick second tap cuts off the
    // previous click instead of playing over it.
    LumoSound::stopEffect(panelClickId_);
    panelClickId_ = LumoSound::playEffect(kPanelClick);
    panelOpen_ = true;

    // The slid-out buttons answer only once they have arrived.
    DisabledPanel();
    const engine::SelectorSchedule enable = engine::scheduleSelector(&MainScreenScene::EnabledPanel);
    // Drops an enable still pending from an earlier opening or a share; it could otherwise fire
    // while the buttons are still sliding.
    LumoTimer::LumoUnschedule(this, enable);
    LumoTimer::LumoScheduleOnce(this, enable, kPanelArrivalSeconds);

    const engine::Point home = settingsItem_->fetchPosition();
    LumoButtonImage* slid[2] = {soundItem_, shareItem_};
    // i is the slot to the right of the settings button. With a button width of 80 and a gap of
    // 20, sound goes to home.x + 100 and share to home.x + 200. Each slot is computed from that
    // button's own width.
    for (int i = 1; i <= 2; ++i) {
        LumoButtonImage* button = slid[i - 1];
        // Ends a closing slide still under way, so that two moves do not pull the button to
        // different places.
        button->stopAllActions();
        // Has to come before the measurement, as the bounding box includes the scale.
        applyPanelScales(button);
        const float w = button->boundingBox().size.width;
        button->applyAction(LumoEaseBackOut::applyAction(
            LumoMoveTo::applyMove(kPanelArrivalSeconds, home.x + float(i) * (w + kPanelGap), home.y)));
    }
}

void MainScreenScene::closePanel() {
    // Without this, closing the panel before the buttons have arrived would let the timer enable
    // them after they have gone back under settings.
    LumoTimer::LumoUnschedule(this, engine::scheduleSelector(&MainScreenScene::EnabledPanel));
    LumoSound::stopEffect(panelClickId_);
    panelClickId_ = LumoSound::playEffect(kPanelClick);
    panelOpen_ = false;

    for (LumoButtonImage* button : {soundItem_, shareItem_}) {
        button->stopAllActions();
        applyPanelScales(button);
        button->applyEnabled(false);
        // The same spot as in create_SettingPanel; the two must be changed together, or the
        // buttons no longer end up under settings.
        button->applyAction(LumoMoveTo::applyMove(kPanelArrivalSeconds, 90 * fullX_, 400 * fullY_));
    }
}

void MainScreenScene::switchSound() {
    LumoSound::stopEffect(panelClickId_);
    panelClickId_ = LumoSound::playEffect(kPanelClick);

    const char* picture;
    // Sound is switched off by setting both volumes to 0; nothing is stopped, so music that is
    // playing goes on unheard and is heard again when the volume returns.
    if (music == 1) {
        music = 0;
        engine::audio().setBackgroundMusicVolume(0);
        engine::audio().setEffectsVolume(0);
        picture = kSoundOffPicture;
    } else {
        music = 1;
        engine::audio().setBackgroundMusicVolume(kSoundOnVolume);
        engine::audio().setEffectsVolume(kSoundOnVolume);
        picture = kSoundOnPicture;
    }
    // Both pictures have to change, or a press would show the old state.
    soundItem_->changeNormalImage(picture);
    soundItem_->changeSelectedImage(picture);
}

// The order matters: the promotion button goes before the picture is taken, and every timer is set
// before the capture, so the controls come back whether or not the save succeeds.
void MainScreenScene::share() {
    demoClass::LumoPromotion_HideMoreButton();
    DisabledPanel();
    const engine::SelectorSchedule enable = engine::scheduleSelector(&MainScreenScene::EnabledPanel);
    LumoTimer::LumoUnschedule(this, enable);
    LumoTimer::LumoScheduleOnce(this, enable, kShareLockSeconds);
    LumoTimer::LumoScheduleOnce(this, engine::scheduleSelector(&MainScreenScene::More_delay), kMoreButtonDelay);

    // Stops this layer's own touches, those on title and play; the sound and share buttons are
    // held off by DisabledPanel.
    setTouchEnabled(false);
    LumoTimer::LumoScheduleOnce(this, engine::scheduleSelector(&MainScreenScene::TouchEnable), kShareLockSeconds);

    LumoSound::playEffect(kPanelClick);
    // Java shares whatever file it finds: after a failed save that would be
    // the previous picture, so it is not asked to.
    if (capture()) {
        demoClass::Open_Share_Sheet();
    } else {
        engine::Log::write(engine::kFailedWriteSeverity, GameEntry::kLogTag, "share: %s could not be saved; nothing shared",
                           kShareFile);
    }
}

bool MainScreenScene::capture() {
    engine::TextureCache::shared().removeAll();

    // The whole window (the design space's far corner); a render texture the
    // renderer cannot make (or save) leaves no file and one log line, and the
    // share goes on as on a device.
    const engine::Point window = design_space::at(1024, 768);
    // The casts drop fractions: a window width of 1365.3 gives a target 1365 wide.
    engine::RenderTexture* target = engine::RenderTexture::create(int(window.x), int(window.y));

    // Scale 0 takes the play pictures out of the shot. The old value is not saved, so the restore
    // below must repeat the formula used in init.
    playLower_->applyScale(0);
    play_->applyScale(0);
    HideSettingPanel();

    bool saved = false;
    if (target) {
        target->begin();
        // Draws from the parent, the whole scene, so whatever else hangs in it is in the picture
        // too. The visit has to stay between begin and end to land in the target.
        if (engine::Node* root = getParent()) root->visit(engine::renderer(), engine::AffineTransform::identity(), 1.0f);
        target->end();
        saved = target->saveToFile(kShareFile);
        if (saved) debug("Image Captured Successfully");
    }

    // Outside the check on target, so the controls return even when no target was made or the save
    // failed.
    ShowSettingPanel();
    playLower_->applyScale(kPlayScale * mean_);
    play_->applyScale(kPlayScale * mean_);
    return saved;
}

// Used as a timer callback, hence the unused float. The settings button is not touched here or in
// DisabledPanel, so neither locks the panel's own switch.
void MainScreenScene::EnabledPanel(float) {
    soundItem_->applyEnabled(true);
    shareItem_->applyEnabled(true);
}

void MainScreenScene::DisabledPanel() {
    soundItem_->applyEnabled(false);
    shareItem_->applyEnabled(false);
}

void MainScreenScene::ShowSettingPanel() {
    settingsItem_->applyHidden(false);
    soundItem_->applyHidden(false);
    shareItem_->applyHidden(false);
}

// Changes visibility only; whether the buttons answer is left to EnabledPanel and DisabledPanel,
// so the capture does not disturb that state.
void MainScreenScene::HideSettingPanel() {
    settingsItem_->applyHidden(true);
    soundItem_->applyHidden(true);
    shareItem_->applyHidden(true);
}

void MainScreenScene::TouchEnable(float) { setTouchEnabled(true); }

// Brings back the promotion button that share() took away, after its own delay and separately from
// the touch lock.
void MainScreenScene::More_delay(float) { demoClass::LumoPromotion_ShowMoreButton(); }
