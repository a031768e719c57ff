/*
 * Builds the splash screen and routes its touches and the back key. init adds the two pictures and
 * fails when either cannot be made; scene then still returns a scene, only without this layer in
 * it. Every touch phase stores its point in layer space, but only the end of a touch acts, by
 * testing the stored point against the play button's box.
 */
#include "SplashActivity.h"

#include "DesignSpace.h"
#include "GameEntry.h"
#include "JavaClasses.h"
#include "LumoImage.h"
#include "LumoSound.h"
#include "MainScreenScene.h"
#include "ScreenRegistry.h"
#include "demoClass.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SceneRoot.h"

REGISTER_SCREEN(SplashActivity);

// Defined here because the header only forward-declares engine::Sprite, and the conversion to Node
// needs the full class.
engine::Node* SplashActivity::playButton() const { return play_; }

engine::Scene* SplashActivity::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (SplashActivity* layer = SplashActivity::create()) scene->addChild(layer);
    return scene;
}

SplashActivity* SplashActivity::create() {
    auto* layer = new SplashActivity();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SplashActivity::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    setTouchEnabled(true);

    demoClass::LumoPromotion_HideMoreButton();

    // Both pictures take the full-screen scale.
    const engine::Point centre = design_space::at(512, 384);
    LumoImage* splash = LumoImage::imageAdd(this, "splash_trellwick_landscape.png", centre.x, centre.y);
    if (!splash) return false;
    splash->applyScaleX(design_space::fullScaleX());
    splash->applyScaleY(design_space::fullScaleY());
    splash_ = splash;

    // Added after the picture, so drawn on top of it.
    const engine::Point playAt = design_space::at(538, 203);
    LumoImage* play = LumoImage::imageAdd(this, "play_portrait.png", playAt.x, playAt.y);
    // onTouchesEnded uses play_ without a null check, so a layer without the button must not get
    // out of create.
    if (!play) return false;
    play->applyScaleX(design_space::fullScaleX());
    play->applyScaleY(design_space::fullScaleY());
    play_ = play;
    return true;
}

// Keeps the first touch of the set, converted to the space the button's box is in. An empty set
// leaves the previous point standing, and onTouchesEnded then tests that one.
void SplashActivity::storeTouchPoint(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    touchPoint_ = convertToNodeSpace(touches.front()->location());
}

void SplashActivity::onTouchesBegan(const engine::TouchSet& touches) { storeTouchPoint(touches); }

void SplashActivity::onTouchesMoved(const engine::TouchSet& touches) { storeTouchPoint(touches); }

// Only the place of release decides: a finger that came down elsewhere and slid onto the button
// counts as play, while one that slid off it goes to the other branch.
void SplashActivity::onTouchesEnded(const engine::TouchSet& touches) {
    storeTouchPoint(touches);
    if (play_->boundingBox().containsPoint(touchPoint_)) {
        LumoSound::playMusic("HiddenMainScreen.mp3", true);
        LumoSound::applyMusicVolume(10.0f);
        engine::Director::shared().replaceScene(MainScreenScene::scene());
        engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "method called");
    } else {
        engine::jni::callStaticVoid(java::kEngineActivity, "openMoreApps", "()V");
    }
    engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "touch x:%.0f y:%.0f", touchPoint_.x,
                       touchPoint_.y);
}

// The base class handles the key first. The object that getInstance returns is discarded, and no
// scene is changed in this method itself.
void SplashActivity::onBackKey() {
    engine::Layer::onBackKey();
    engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "Open Web View......");
    engine::jni::callStaticObjectDiscard(java::kAppActivity, "getInstance", java::kReturnsAppActivity);
    engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "Back Key Click");
}
