/*
 * Builds the screen that follows a won level and sends the player on from it. init lays out the
 * panel and three buttons through the result_screen helpers, and onTouchesBegan tests the same
 * buttons against the touch point. The global level decides both where the buttons lead and
 * whether a next button is offered.
 */
#include "LevelCompletedScene.h"

#include "DesignSpace.h"
#include "Globals.h"
#include "GoogleAnalytics.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoImage.h"
#include "LumoNavigation.h"
#include "LumoSound.h"
#include "ScreenRegistry.h"
#include "demoClass.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SceneRoot.h"

REGISTER_SCREEN(LevelCompletedScene);

engine::Node* LevelCompletedScene::nextButton() const { return next_; }
engine::Node* LevelCompletedScene::replayButton() const { return replay_; }
engine::Node* LevelCompletedScene::menuButton() const { return menu_; }

engine::Scene* LevelCompletedScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be set up, the caller still gets a scene, an empty one.
    if (LevelCompletedScene* layer = create()) scene->addChild(layer);
    return scene;
}

LevelCompletedScene* LevelCompletedScene::create() { return engine::createAutoreleased<LevelCompletedScene>(); }

bool LevelCompletedScene::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    demoClass::LumoPromotion_ShowHomeScreenPopup(false);
    setBackKeyEnabled(true);

    panel_ = result_screen::addPanel(this, "level-completd.png", "LEVEL COMPLETED");
    replay_ = result_screen::addButton(this, "replay.png", 420, 230);
    next_ = result_screen::addButton(this, "next.png", 512, 340);
    menu_ = result_screen::addButton(this, "menu.png", 600, 230);
    // Read while the screen is being built, so level has to be set before scene() is called;
    // LevelScene::beginCompletion does that three seconds ahead.
    if (level == 15) {
        // After the last level there is no next one: out of sight and reach.
        next_->applyHidden(true);
        const engine::Point farAway = design_space::at(2000000, 2000000);
        next_->applyPosition(farAway.x, farAway.y);
    }
    GoogleAnalytics::sendScreen("Brambleton_LevelCompletedScene");
    return true;
}

void LevelCompletedScene::onTouchesBegan(const engine::TouchSet& touches) {
    engine::Point p;
    if (!result_screen::touchPoint(this, touches, &p)) return;
    if (result_screen::hits(next_, p)) {
        LumoSound::playEffect("Button.ogg");
        // After level 4 this opens level 5. The limit is 14 because levelSceneFor(16) would return
        // nullptr; with a level outside the range, the tap just makes its sound.
        if (level >= 1 && level <= 14) LumoNavigation::presentView(levelSceneFor(level + 1));
    } else if (result_screen::hits(replay_, p)) {
        LumoSound::playEffect("Button.ogg");
        if (level >= 1 && level <= 15) LumoNavigation::presentView(levelSceneFor(level));
    } else if (result_screen::hits(menu_, p)) {
        LumoSound::playEffect("Button.ogg");
        LumoNavigation::presentView(LevelSelectionScene::scene(), FadeColor, 1.0f);
    }
}

void LevelCompletedScene::onBackKey() { engine::Director::shared().replaceScene(LevelSelectionScene::scene()); }
