// The fifteen level classes. Each is LevelScene with its own number and name;
// the level selection and the result screens reach them
// through these names (Level7Scene::scene()).
#pragma once

#include "LevelScene.h"
#include "engine/base/Ref.h"
#include "engine/scene/SceneRoot.h"

template <class Self, int N>
class LevelSceneOf : public LevelScene {
public:
    static constexpr int kNumber = N;
    static engine::Scene* scene() { return sceneWith(create()); }
    // Set up and autoreleased; nullptr when the layer cannot be set up.
    static Self* create() { return engine::createAutoreleased<Self>(); }

protected:
    LevelSceneOf() : LevelScene(N) {}
};

#define LEVEL_SCENE_CLASS(N)                                                       \
    class Level##N##Scene : public LevelSceneOf<Level##N##Scene, N> {             \
    public:                                                                        \
        const char* className() const override { return "Level" #N "Scene"; }    \
    }

LEVEL_SCENE_CLASS(1);
LEVEL_SCENE_CLASS(2);
LEVEL_SCENE_CLASS(3);
LEVEL_SCENE_CLASS(4);
LEVEL_SCENE_CLASS(5);
LEVEL_SCENE_CLASS(6);
LEVEL_SCENE_CLASS(7);
LEVEL_SCENE_CLASS(8);
LEVEL_SCENE_CLASS(9);
LEVEL_SCENE_CLASS(10);
LEVEL_SCENE_CLASS(11);
LEVEL_SCENE_CLASS(12);
LEVEL_SCENE_CLASS(13);
LEVEL_SCENE_CLASS(14);
LEVEL_SCENE_CLASS(15);

#undef LEVEL_SCENE_CLASS
