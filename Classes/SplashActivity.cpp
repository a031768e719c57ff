#include "SplashActivity.h"

#include "GameEntry.h"
#include "JavaClasses.h"
#include "LumoImage.h"
#include "LumoSound.h"
#include "MainScreenScene.h"
#include "ScreenRegistry.h"
#include "demoClass.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"

REGISTER_SCREEN(SplashActivity);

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

    winSize_ = engine::Director::shared().getWinSize();
    demoClass::LumoPromotion_HideMoreButton();

    scaleX_ = winSize_.width * 0.0009765625f;
    scaleY_ = winSize_.height / 768.0f;

    LumoImage* splash =
        LumoImage::imageAdd(this, "splash_trellwick_landscape.png", winSize_.width * 0.5f, winSize_.height * 0.5f);
    if (!splash) return false;
    splash->applyScaleX(scaleX_);
    splash->applyScaleY(scaleY_);
    splash_ = splash;

    // Added after the picture, so drawn on top of it.
    LumoImage* play = LumoImage::imageAdd(this, "play_portrait.png", winSize_.width * 538.0f / 1024.0f,
                                          winSize_.height * 203.0f / 768.0f);
    if (!play) return false;
    play->applyScaleX(scaleX_);
    play->applyScaleY(scaleY_);
    play_ = play;
    return true;
}

void SplashActivity::storeTouchPoint(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    const engine::Point gl = engine::Director::shared().convertToGL(touches.front()->locationInView());
    touchPoint_ = convertToNodeSpace(gl);
}

void SplashActivity::onTouchesBegan(const engine::TouchSet& touches) { storeTouchPoint(touches); }

void SplashActivity::onTouchesMoved(const engine::TouchSet& touches) { storeTouchPoint(touches); }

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

void SplashActivity::onBackKey() {
    engine::Layer::onBackKey();
    engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "Open Web View......");
    engine::jni::callStaticObjectDiscard(java::kAppActivity, "getInstance", java::kReturnsAppActivity);
    engine::Log::write(engine::LogPriority::Debug, GameEntry::kLogTag, "Back Key Click");
}
