#include "MainScreenScene.h"

#include "ScreenRegistry.h"

REGISTER_SCREEN(MainScreenScene);

engine::Scene* MainScreenScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (MainScreenScene* layer = MainScreenScene::create()) scene->addChild(layer);
    return scene;
}

MainScreenScene* MainScreenScene::create() { return engine::createAutoreleased<MainScreenScene>(); }
