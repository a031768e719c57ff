/*
 * Shows the bunch buttons in a scroll strip over a stretched background, with a back button in its
 * own menu. init builds the screen and tags the bunch buttons; LevelCall reads the tag of the
 * pressed one, plays the press animation and ends it with the matching imagebunch method, which
 * opens the level selection. The mean scale worked out in init is kept, because the press
 * animation needs it again.
 */
#include "BunchSelectionScene.h"

#include "DesignSpace.h"
#include "GoogleAnalytics.h"
#include "LevelSelectionScene.h"
#include "LumoActions.h"
#include "LumoButton.h"
#include "LumoButtonImage.h"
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
#include "engine/scene/SceneRoot.h"

REGISTER_SCREEN(BunchSelectionScene);

engine::Scene* BunchSelectionScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // When the layer can't be made, the caller still gets a scene, only an empty one.
    if (BunchSelectionScene* layer = BunchSelectionScene::create()) scene->addChild(layer);
    return scene;
}

BunchSelectionScene* BunchSelectionScene::create() { return engine::createAutoreleased<BunchSelectionScene>(); }

bool BunchSelectionScene::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    demoClass::LumoPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);

    // The background takes the two scales separately and so fills the window, while the buttons
    // take their mean and keep their proportions. On a 480 x 320 window these are about 0.469,
    // 0.417 and 0.443.
    const float fullX = design_space::fullScaleX(), fullY = design_space::fullScaleY();
    mean_ = design_space::meanScale();

    background_ = LumoImage::imageAdd(this, "Mainscreen_bg.png", 512.0f * fullX, 384.0f * fullY);
    background_->applyScaleX(fullX);
    background_->applyScaleY(fullY);

    engine::Array* buttons = engine::Array::create();
    for (int i = 1; i <= kBunchCount; ++i) {
        LumoString* file = LumoString::stringWithFormat("bunch-%d.png", i);
        LumoButtonImage* button = LumoButtonImage::imageAdd(file->fetchstring(), file->fetchstring(), this,
                                                            engine::menuSelector(&BunchSelectionScene::LevelCall));
        button->applyScale(mean_);
        // The tags run from 1001 to 1003 and must match the cases in LevelCall: a button with
        // another tag does nothing when pressed. A larger kBunchCount therefore needs a new case
        // as well as a new picture.
        button->applyTag(1000 + i);
        buttons->add(button);
        bunchButtons_[i - 1] = button;
    }

    // The strip receives the buttons through the array; they are not added to this layer directly.
    // If it can't be made, the rest of the screen is still set up.
    scroll_ = LumoScroll::create(buttons, 10, engine::Point(-500.0f * fullX, 360.0f * fullY), SlideHorizontal);
    if (scroll_) addChild(scroll_);

    backItem_ = LumoButtonImage::imageAdd("back.png", "back.png", this,
                                          engine::menuSelector(&BunchSelectionScene::backCall));
    backItem_->applyScale(mean_);
    backMenu_ = LumoButton::btnAdd(backItem_, this, 100.0f * fullX, 680.0f * fullY);

    GoogleAnalytics::sendScreen("Brambleton_BunchSelectionScene");
    return true;
}

LumoButtonImage* BunchSelectionScene::bunchButton(int bunch) const {
    // Bunches count from 1 and the array from 0, so bunch 3 is entry 2; the check keeps other
    // numbers from reading outside the array.
    if (bunch < 1 || bunch > kBunchCount) return nullptr;
    return bunchButtons_[bunch - 1];
}

void BunchSelectionScene::LevelCall(engine::Ref* sender) {
    // The tag can only be read from a LumoButtonImage, so a null sender or one of another type is
    // ignored.
    auto* button = dynamic_cast<LumoButtonImage*>(sender);
    if (!button) return;
    engine::SelectorCall next = nullptr;
    switch (button->fetchTag()) {
    case 1001: next = engine::callSelector(&BunchSelectionScene::imagebunch1); break;
    case 1002: next = engine::callSelector(&BunchSelectionScene::imagebunch2); break;
    case 1003: next = engine::callSelector(&BunchSelectionScene::imagebunch3); break;
    default: return;
    }
    // The scale is absolute, hence the factor mean_: with a mean of 0.5 the button grows to 0.55,
    // where 1.1 alone would more than double it. The next screen is asked for after 0.2 + 0.1 =
    // 0.3 s. The closing nullptr ends the argument list.
    button->applyAction(LumoSequence::applySequence(LumoScaleTo::applyScale(kPressSeconds, kPressScale * mean_),
                                                    LumoDelayTime::applyDelayTime(kPressPause),
                                                    LumoCallFunc::create(this, next), nullptr));
}

void BunchSelectionScene::openLevelSelection() {
    LumoSound::playEffect("Level Button.ogg");
    LumoNavigation::presentView(LevelSelectionScene::scene(), FadeColor, 1.0f);
}

// Every bunch leads to the same selection of all fifteen levels.
void BunchSelectionScene::imagebunch1() { openLevelSelection(); }
void BunchSelectionScene::imagebunch2() { openLevelSelection(); }
void BunchSelectionScene::imagebunch3() { openLevelSelection(); }

void BunchSelectionScene::backCall(engine::Ref*) {
    LumoSound::playEffect("Setting Button.ogg");
    LumoNavigation::presentView(MainScreenScene::scene(), FadeColor, 0.5f);
}

// This goes to the director directly, not through LumoNavigation as the buttons do, and leads to a
// different screen than backCall.
void BunchSelectionScene::onBackKey() { engine::Director::shared().replaceScene(LevelSelectionScene::scene()); }
