/*
 * Builds the screen on which a level is picked and leads from there to that level or back to the
 * main screen. init() makes one picture button per level, gives each a tag and hands them all to a
 * scrolling strip; LevelCall1() is their common callback and finds the level again from the
 * sender's tag. The tag numbering is thus shared by the code that sets the tag, the code that
 * stores the button and the code that checks it, and has to change in all of them together.
 */
#include "LevelSelectionScene.h"

#include "DesignSpace.h"
#include "GoogleAnalytics.h"
#include "LumoButton.h"
#include "LumoButtonImage.h"
#include "LevelScene.h"
#include "LumoImage.h"
#include "LumoNavigation.h"
#include "LumoScrollview.h"
#include "LumoSound.h"
#include "LumoString.h"
#include "MainScreenScene.h"
#include "ScreenRegistry.h"
#include "demoClass.h"
#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

REGISTER_SCREEN(LevelSelectionScene);

engine::Scene* LevelSelectionScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // A failed set-up leaves the scene without a layer; it is still returned.
    if (LevelSelectionScene* layer = LevelSelectionScene::create()) scene->addChild(layer);
    return scene;
}

LevelSelectionScene* LevelSelectionScene::create() { return engine::createAutoreleased<LevelSelectionScene>(); }

bool LevelSelectionScene::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    demoClass::LumoPromotion_ShowHomeScreenPopup(false);
    demoClass::LumoPromotion_ShowMoreButton();
    demoClass::ShowFullScreenAd();
    setBackKeyEnabled(true);
    demoClass::ShowFullScreenAd();

    const float fullX = design_space::fullScaleX(), fullY = design_space::fullScaleY();
    const float mean = design_space::meanScale();

    background_ = LumoImage::imageAdd(this, "Mainscreen_bg.png", 512.0f * fullX, 384.0f * fullY);
    if (background_) {
        background_->applyScaleX(fullX);
        background_->applyScaleY(fullY);
    }

    engine::Array* buttons = engine::Array::create();
    // The tag also gives the slot: tag - kFirstTag puts 1001 in slot 0 and 1015 in slot 14. When
    // no button comes back, the strip simply goes without it and its slot stays null.
    auto addButton = [&](const char* pattern, int i, int tag) {
        LumoString* file = LumoString::stringWithFormat(pattern, i);
        // Normal picture only: the strip's buttons do not change while held.
        LumoButtonImage* button = LumoButtonImage::imageAdd(file->fetchstring(), "", this,
                                                            engine::menuSelector(&LevelSelectionScene::LevelCall1));
        if (!button) return;
        button->applyScaleX(fullX);
        button->applyScaleY(fullY);
        button->applyTag(tag);
        buttons->add(button);
        levelButtons_[tag - kFirstTag] = button;
    };
    // Two series of pictures form one run of tags: Bunch1_1 to Bunch1_10 get 1001..1010, Bunch2_1
    // to Bunch2_5 get 1011..1015. Together they must not exceed kLevelCount, the size of
    // levelButtons_.
    for (int i = 1; i <= 10; ++i) addButton("Bunch1_%d.png", i, 1000 + i);
    for (int i = 1; i <= 5; ++i) addButton("Bunch2_%d.png", i, 1010 + i);

    scroll_ = LumoScroll::create(buttons, 0, engine::Point(-350.0f * fullX, 360.0f * fullY), SlideHorizontal);
    if (scroll_) addChild(scroll_);

    backItem_ = LumoButtonImage::imageAdd("back.png", "back.png", this,
                                          engine::menuSelector(&LevelSelectionScene::backCall));
    if (backItem_) {
        backItem_->applyScale(mean);
        backMenu_ = LumoButton::btnAdd(backItem_, this, 100.0f * fullX, 640.0f * fullY);
    }

    GoogleAnalytics::sendScreen("Brambleton_LevelSelectionScene");
    return true;
}

// Null as well for a level in range whose button could not be made.
LumoButtonImage* LevelSelectionScene::levelButton(int level) const {
    if (level < 1 || level > kLevelCount) return nullptr;
    return levelButtons_[level - 1];
}

void LevelSelectionScene::LevelCall1(engine::Ref* sender) {
    demoClass::LumoPromotion_HideMoreButton();
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    // Only 1001..1015 pass, so levelSceneFor() is asked for 1..15 alone: tag 1007 opens level 7.
    if (tag < kFirstTag || tag >= kFirstTag + kLevelCount) return;
    LumoSound::playEffect("Level Button.ogg");
    LumoNavigation::presentView(levelSceneFor(tag - 1000));
}

void LevelSelectionScene::backCall(engine::Ref*) {
    LumoSound::playEffect("Button.ogg");
    LumoNavigation::presentView(MainScreenScene::scene(), FadeColor, 0.5f);
}

void LevelSelectionScene::onBackKey() {
    engine::Director::shared().replaceScene(MainScreenScene::scene());
}
