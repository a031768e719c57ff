// The whole game in a benchmark process, started as the desktop host starts
// it: a 1280 x 800 software target, the renderer initialisation (the game
// launches and shows its splash screen), then frames of 1/60 s that update
// and draw. Settings go to a fresh temporary directory, audio is recorded
// (no device), log lines are dropped.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "ScreenRegistry.h"
#include "bench/BenchSupport.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/director/EngineReset.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/SceneRoot.h"

namespace bench {

class GameBench {
public:
    static constexpr float kStep = 1.0f / 60;

    GameBench() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Log::setStderrEnabled(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-game-XXXXXX").string();
        writable_ = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        engine::FileUtils::setAssetsDir(BENCH_ASSETS_DIR);
        engine::FileUtils::setWritableDir(writable_);
        engine::setAudioEngine(&audio_);
    }
    ~GameBench() {
        stop();
        engine::setAudioEngine(nullptr);
        std::error_code ec;
        if (writable_ != "/tmp") std::filesystem::remove_all(writable_, ec);
    }
    GameBench(const GameBench&) = delete;
    GameBench& operator=(const GameBench&) = delete;

    // Start-up as far as the renderer initialisation: the splash scene is set
    // to take over at the first frame.
    void start() {
        renderer_ = engine::SdlRenderer::createOffscreen(kSurfaceWidth, kSurfaceHeight);
        if (!renderer_) {
            std::fprintf(stderr, "cannot make the %d x %d software target\n", kSurfaceWidth, kSurfaceHeight);
            std::exit(2);
        }
        engine::setRenderer(renderer_.get());
        engine::Director& director = engine::Director::shared();
        director.setEngineThreadToCurrent();
        GameHost host;
        host.surfaceCreated(kSurfaceWidth, kSurfaceHeight);
        director.setDrawingEnabled(true);
    }
    // One frame as a device runs it: scheduler, actions, drawing.
    void frame() { engine::Director::shared().drawFrame(kStep); }

    // Replaces the running scene with a registered screen, then runs frames
    // until it runs. False when there is no such screen.
    bool open(const std::string& className, int frames = 2) {
        screens::SceneFactory factory = screens::find(className);
        if (!factory) return false;
        engine::Director::shared().replaceScene(factory());
        for (int i = 0; i < frames; ++i) frame();
        return true;
    }
    std::string sceneName() const {
        engine::Scene* s = engine::Director::shared().getRunningScene();
        if (!s || s->getChildren().empty()) return "";
        return s->getChildren().front()->className();
    }

    // Back to before start(): no scene, no textures, no application, no
    // renderer; the stored settings stay on disk.
    void stop() {
        if (!renderer_) return;
        engine::resetEngine();
        GameEntry::endApplication();
        resetGlobalState();
        engine::Settings::shared().close();
        audio_.takeCalls();
        engine::setRenderer(nullptr);
        renderer_.reset();
    }

    engine::SdlRenderer& renderer() { return *renderer_; }

private:
    std::string writable_;
    engine::RecordingAudioEngine audio_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

}  // namespace bench
