/*
 * Builds the screen for a lost level and offers two ways out of it, by button or by back key. init
 * creates the panel and both buttons, and onTouchesBegan compares the touch point with them.
 * Replay depends on the global startlevel, which a level writes during its own set-up, while the
 * way to the level selection needs no level number.
 */
#include "LevelFailedScene.h"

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

REGISTER_SCREEN(LevelFailedScene);

engine::Node* LevelFailedScene::replayButton() const { return replay_; }
engine::Node* LevelFailedScene::menuButton() const { return menu_; }

engine::Scene* LevelFailedScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // A failed set-up gives an empty scene rather than a null one.
    if (LevelFailedScene* layer = create()) scene->addChild(layer);
    return scene;
}

LevelFailedScene* LevelFailedScene::create() { return engine::createAutoreleased<LevelFailedScene>(); }

bool LevelFailedScene::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    demoClass::LumoPromotion_ShowHomeScreenPopup(false);
    setBackKeyEnabled(true);

    panel_ = result_screen::addPanel(this, "level-failed.png", "LEVEL FAILED");
    replay_ = result_screen::addButton(this, "replay.png", 422, 250);
    menu_ = result_screen::addButton(this, "menu.png", 600, 250);
    GoogleAnalytics::sendScreen("Brambleton_LevelFailedScene");
    return true;
}

void LevelFailedScene::onTouchesBegan(const engine::TouchSet& touches) {
    engine::Point p;
    if (!result_screen::touchPoint(this, touches, &p)) return;
    if (result_screen::hits(menu_, p)) {
        LumoSound::playEffect("Button.ogg");
        LumoNavigation::presentView(LevelSelectionScene::scene(), FadeColor, 1.0f);
    } else if (result_screen::hits(replay_, p)) {
        LumoSound::playEffect("Button.ogg");
        // level would be the wrong source here, because it changes only when a level is won. A
        // player who has just won level 5 and then runs out of time in level 6 has level = 5 and
        // startlevel = 6, and must get level 6 again.
        if (startlevel >= 1 && startlevel <= 15) LumoNavigation::presentView(levelSceneFor(startlevel), FadeColor, 1.0f);
    }
}

void LevelFailedScene::onBackKey() {
    // The lost level lies below this screen and is never shown again; the
    // buttons drop it through presentView, the back key does so here, so that
    // each time-out does not leave one more level on the stack.
    engine::Director& director = engine::Director::shared();
    director.discardScenesBelowRunning();
    director.replaceScene(LevelSelectionScene::scene());
}
