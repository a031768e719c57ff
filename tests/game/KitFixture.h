// A small world for the kit's unit tests: the engine alone (no game), a
// 480 x 320 window on a 480 x 320 surface (so surface pixels are window points
// with y flipped), a null renderer, a recording audio engine, and pictures of
// known sizes written on demand into a temporary assets directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/director/Director.h"
#include "engine/director/EngineReset.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "engine/scene/SceneRoot.h"

namespace kittest {

inline constexpr float kFrame = 1.0f / 60.0f;

class KitWorld : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngine();
        engine::setRenderer(&renderer);
        engine::setAudioEngine(&audio);
        engine::GLView& view = engine::GLView::shared();
        view.setFrameSize(480, 320);
        view.setDesignResolutionSize(480, 320, engine::GLView::Policy::ExactFit);
        engine::Director::shared().setOpenGLView(&view);
        char pattern[] = "/tmp/kit-assets-XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        assetsDir = dir;
        engine::FileUtils::setAssetsDir(assetsDir);
        engine::FileUtils::setWritableDir(assetsDir);
        engine::Log::startCapture();
        engine::Log::takeCaptured();
        scene = engine::Scene::create();
        engine::Director::shared().runWithScene(scene);
        frame();
    }

    void TearDown() override {
        resetEngine();
        engine::setAudioEngine(nullptr);
        engine::setRenderer(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(assetsDir, ignored);
    }

    static void resetEngine() { engine::resetEngine(); }

    // A picture file of w x h pixels; returns its asset name.
    std::string png(int w, int h, const std::string& stem = "kit") {
        return pngNamed(stem + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
    }
    std::string pngNamed(const std::string& name, int w, int h) {
        if (written_.insert(name).second) {
            engine::Image image;
            image.width = w;
            image.height = h;
            image.rgba.assign(size_t(w) * size_t(h) * 4, 200);
            EXPECT_TRUE(renderer.savePng(image, assetsDir + "/" + name)) << name;
        }
        return name;
    }

    void frame() { engine::Director::shared().drawFrame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Whole frames covering the time.
    void wait(double seconds) { frames(int(seconds * 60.0 + 0.5)); }

    // A window (and surface) of w x h points instead of 480 x 320; nodes made
    // before the change keep the old sizes.
    void setWindow(float width, float height) {
        engine::GLView& view = engine::GLView::shared();
        view.setFrameSize(width, height);
        view.setDesignResolutionSize(width, height, engine::GLView::Policy::ExactFit);
        renderer.setSurfacePixels(engine::Size(width, height));
    }

    // Touches in window points; no frame runs in between.
    static engine::Point surface(float x, float y) {
        return engine::GLView::shared().windowToSurface(engine::Point(x, y));
    }
    void down(float x, float y, int id = 1) { engine::TouchDispatcher::shared().touchDown(id, surface(x, y)); }
    void move(float x, float y, int id = 1) { engine::TouchDispatcher::shared().touchMove(id, surface(x, y)); }
    void up(float x, float y, int id = 1) { engine::TouchDispatcher::shared().touchUp(id, surface(x, y)); }
    void cancel(float x, float y, int id = 1) { engine::TouchDispatcher::shared().touchCancel(id, surface(x, y)); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    // Log lines captured since the last call.
    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        for (const engine::LogEntry& e : engine::Log::takeCaptured()) out.push_back(e.text);
        return out;
    }
    // Index of the first line containing text, or -1.
    static int findLine(const std::vector<std::string>& lines, const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return int(i);
        return -1;
    }

    engine::NullRenderer renderer;
    engine::RecordingAudioEngine audio;
    std::string assetsDir;
    engine::Scene* scene = nullptr;  // the running scene (the director holds it)

    // A single-touch handler that records what reaches it.
    struct Recorder : engine::SingleTouchHandler {
        int began = 0, moved = 0, ended = 0;
        bool onTouchBegan(engine::Touch*) override {
            ++began;
            return true;
        }
        void onTouchMoved(engine::Touch*) override { ++moved; }
        void onTouchEnded(engine::Touch*) override { ++ended; }
    };

private:
    std::set<std::string> written_;
};

// Counts menu callbacks and remembers the last sender.
class Clicks : public engine::Ref {
public:
    void onClick(engine::Ref* sender) {
        ++count;
        last = sender;
    }
    void onOther(engine::Ref* sender) {
        ++other;
        last = sender;
    }
    engine::SelectorMenu click() { return engine::menuSelector(&Clicks::onClick); }
    engine::SelectorMenu otherClick() { return engine::menuSelector(&Clicks::onOther); }
    int count = 0;
    int other = 0;
    engine::Ref* last = nullptr;
};

}  // namespace kittest
