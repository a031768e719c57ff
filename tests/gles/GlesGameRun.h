// The game launched on a renderer for the GL tests, drawing off until a
// picture is wanted, with the same random picks on every renderer.
#pragma once

#include <memory>

#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "tests/support/GameHarness.h"

namespace gltest {

struct GameRun {
    GameRun(engine::Renderer& r, int surfaceWidth, int surfaceHeight) {
        test::GameHarness::Config config;
        config.launch = false;
        config.surfaceWidth = surfaceWidth;
        config.surfaceHeight = surfaceHeight;
        game = std::make_unique<test::GameHarness>(config);
        engine::setRenderer(&r);
        game->launch();
        engine::Random::seed(7);  // after the harness's reset: the same picks on both renderers
        engine::Director::shared().setDrawingEnabled(false);
    }
    ~GameRun() {
        game.reset();
        engine::Random::useSystem();
    }
    // The next frame drawn, read back.
    engine::Image picture(engine::Renderer& r) {
        engine::Director::shared().setDrawingEnabled(true);
        game->frame();
        engine::Director::shared().setDrawingEnabled(false);
        return r.readSurface();
    }
    std::unique_ptr<test::GameHarness> game;
};

}  // namespace gltest
