// Stand-in for the main screen until the real one lands: an empty layer in a
// scene of its own, so the splash screen has somewhere to go.
#pragma once

#include "engine/scene/Scene.h"

class MainScreenScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static MainScreenScene* create();
    const char* className() const override { return "MainScreenScene"; }
};
