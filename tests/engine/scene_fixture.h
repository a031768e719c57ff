// Shared set-up for the scene-graph tests: a null renderer, a 480 x 320 window
// with surface pixels equal to points, clean dispatchers and caches, and a
// capture of the log.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/EngineReset.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/image/Image.h"
#include "engine/scene/Node.h"

namespace scenetest {

using namespace engine;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setRenderer(&renderer);
        GLView::shared().setFrameSize(480, 320);
        GLView::shared().setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
        Director::shared().setOpenGLView(&GLView::shared());
        TouchDispatcher::shared().removeAll();
        savedAssets_ = FileUtils::assetsDir();
        savedWritable_ = FileUtils::writableDir();
        Log::startCapture();
        Log::takeCaptured();
    }
    void TearDown() override {
        resetEngine();
        setRenderer(nullptr);
        FileUtils::setAssetsDir(savedAssets_);
        FileUtils::setWritableDir(savedWritable_);
        for (const auto& dir : tempDirs_) std::filesystem::remove_all(dir);
    }

    // Lines logged since the last call whose text equals (or contains) text.
    int logged(const std::string& text, bool exact = true) {
        for (auto& e : Log::takeCaptured()) log_.push_back(e);
        int n = 0;
        for (auto& e : log_)
            if (exact ? e.text == text : e.text.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::vector<LogEntry>& logLines() {
        for (auto& e : Log::takeCaptured()) log_.push_back(e);
        return log_;
    }

    // A fresh directory under /tmp, used as asset or writable directory;
    // removed at tear-down.
    std::string makeTempDir() {
        char templ[] = "/tmp/scenetest-XXXXXX";
        const char* dir = mkdtemp(templ);
        if (!dir) return "/tmp/";
        tempDirs_.push_back(dir);
        return std::string(dir) + "/";
    }

    // A fresh asset directory for this test (the asset and writable
    // directories of before come back at tear-down).
    std::string useTempAssets() {
        const std::string dir = makeTempDir();
        FileUtils::setAssetsDir(dir);
        return dir;
    }

    // A blank w x h PNG at path (written by the null renderer's encoder).
    bool writePng(const std::string& path, int w, int h) {
        Image img;
        img.width = w;
        img.height = h;
        img.rgba.assign(size_t(w) * size_t(h) * 4, 0);
        return renderer.savePng(img, path);
    }

    // Window point -> surface pixel, as a device would report it.
    static Point surface(float x, float y) { return GLView::shared().windowToSurface(Point(x, y)); }

    NullRenderer renderer{Size(480, 320)};
    std::vector<LogEntry> log_;
    std::vector<std::string> tempDirs_;
    std::string savedAssets_, savedWritable_;
};

// A node that reports its destruction and the order of its draws.
class Probe : public Node {
public:
    static Probe* make(bool* destroyed = nullptr, std::vector<std::string>* drawLog = nullptr, std::string name = "") {
        auto* p = createAutoreleased<Probe>();
        p->destroyed_ = destroyed;
        p->drawLog_ = drawLog;
        p->name_ = std::move(name);
        return p;
    }
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }
    void draw(Renderer&, const AffineTransform&, float) override {
        if (drawLog_) drawLog_->push_back(name_);
    }
    bool* destroyed_ = nullptr;
    std::vector<std::string>* drawLog_ = nullptr;
    std::string name_;
};

inline ::testing::AssertionResult near(Point got, Point want, float eps = 1e-3f) {
    if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << want.x << ", " << want.y << "), got (" << got.x << ", "
                                         << got.y << ")";
}

inline ::testing::AssertionResult near(const Rect& got, const Rect& want, float eps = 1e-3f) {
    if (std::fabs(got.origin.x - want.origin.x) <= eps && std::fabs(got.origin.y - want.origin.y) <= eps &&
        std::fabs(got.size.width - want.size.width) <= eps && std::fabs(got.size.height - want.size.height) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected rect (" << want.origin.x << ", " << want.origin.y << ", "
                                         << want.size.width << ", " << want.size.height << "), got (" << got.origin.x
                                         << ", " << got.origin.y << ", " << got.size.width << ", " << got.size.height
                                         << ")";
}

}  // namespace scenetest
