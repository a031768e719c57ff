// The headless host: no display, no sound device, a fixed step of 1/60 s, and
// a script read line by line (so a driver can talk to it through pipes).
// Nothing is drawn unless a picture is asked for.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine::host {

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kTag = "host";

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' && errno == 0;
}

void stepFrames(long long n) {
    Director& d = Director::shared();
    for (long long i = 0; i < n; ++i) d.drawFrame(kStep);
}

class ScriptRunner {
public:
    ScriptRunner(HostGame& game, Renderer& renderer) : game_(game), renderer_(renderer) {}

    // Returns false for quit.
    bool run(const Command& c, std::string& error) {
        const auto& a = c.args;
        auto want = [&](size_t n, const char* usage) {
            if (a.size() == n) return true;
            error = std::string("usage: ") + usage;
            return false;
        };
        if (c.name == "wait") {
            float s = 0;
            if (!want(1, "wait SECONDS")) return true;
            if (!parseFloat(a[0], s) || s < 0 || s > 1e6f) {
                error = "wait needs a number of seconds >= 0, got " + a[0];
                return true;
            }
            stepFrames(std::llround(double(s) * 60.0));
        } else if (c.name == "frames") {
            long long n = 0;
            if (!want(1, "frames N")) return true;
            if (!parseInt(a[0], n) || n < 0 || n > 100000000) {
                error = "frames needs a count >= 0, got " + a[0];
                return true;
            }
            stepFrames(n);
        } else if (c.name == "tap") {
            Point p;
            if (!want(2, "tap X Y") || !point(a[0], a[1], p, error)) return true;
            TouchDispatcher::shared().touchDown(0, p);
            stepFrames(1);
            TouchDispatcher::shared().touchUp(0, p);
            stepFrames(1);
        } else if (c.name == "down" || c.name == "move" || c.name == "up" || c.name == "cancel") {
            long long id = 0;
            Point p;
            if (!want(3, "down|move|up|cancel ID X Y")) return true;
            if (!parseInt(a[0], id) || id < 0 || id > 1000000) {
                error = "touch id must be a number >= 0, got " + a[0];
                return true;
            }
            if (!point(a[1], a[2], p, error)) return true;
            TouchDispatcher& t = TouchDispatcher::shared();
            if (c.name == "down") t.touchDown(int(id), p);
            else if (c.name == "move") t.touchMove(int(id), p);
            else if (c.name == "up") t.touchUp(int(id), p);
            else t.touchCancel(int(id), p);
        } else if (c.name == "back") {
            if (want(0, "back")) BackKeyDispatcher::shared().dispatch();
        } else if (c.name == "pause") {
            if (!want(0, "pause")) return true;
            // A device cancels live touches when the app leaves the screen.
            TouchDispatcher::shared().cancelAll();
            game_.enterBackground();
        } else if (c.name == "resume") {
            if (want(0, "resume")) game_.enterForeground();
        } else if (c.name == "seed") {
            long long n = 0;
            if (!want(1, "seed N")) return true;
            if (!parseInt(a[0], n)) {
                error = "seed needs a number, got " + a[0];
                return true;
            }
            Random::seed(uint64_t(n));
        } else if (c.name == "screenshot") {
            if (!want(1, "screenshot FILE")) return true;
            renderer_.beginFrame();
            Director::shared().drawScene(renderer_);
            renderer_.endFrame();
            if (!renderer_.savePng(renderer_.readSurface(), a[0])) error = "cannot write " + a[0];
        } else if (c.name == "dump") {
            if (!want(0, "dump")) return true;
            std::string line = dumpJson(game_);
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fflush(stdout);
        } else if (c.name == "quit") {
            return false;
        } else if (!game_.handleCommand(c.name, a, error)) {
            error = "unknown command: " + c.name;
        }
        return true;
    }

private:
    // Window points to surface pixels, the way a device reports a finger.
    bool point(const std::string& xs, const std::string& ys, Point& out, std::string& error) {
        float x = 0, y = 0;
        if (!parseFloat(xs, x) || !parseFloat(ys, y)) {
            error = "bad point " + xs + " " + ys;
            return false;
        }
        out = GLView::shared().windowToSurface(Point(x, y));
        return true;
    }

    HostGame& game_;
    Renderer& renderer_;
};

}  // namespace

int runHeadless(const Options& options, HostGame& game) {
    // Never a real device, even when one exists.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    std::unique_ptr<std::istream> file;
    std::istream* in = &std::cin;
    if (!options.script.empty()) {
        file = std::make_unique<std::ifstream>(options.script);
        if (!*file) {
            std::fprintf(stderr, "error: cannot read script %s\n", options.script.c_str());
            return 2;
        }
        in = file.get();
    }

    FileUtils::setAssetsDir(options.assets);
    FileUtils::setWritableDir(options.writable);
    std::error_code ec;
    std::filesystem::create_directories(options.writable, ec);
    if (!Settings::shared().isOpen()) Settings::shared().open(options.writable);
    Log::startCapture();

    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(options.surfaceWidth, options.surfaceHeight);
    if (!renderer) {
        std::fprintf(stderr, "error: cannot make the offscreen surface %dx%d\n", options.surfaceWidth,
                     options.surfaceHeight);
        return 2;
    }
    // Textures may be released by static destructors after this returns, so the
    // renderer stays alive until the process ends.
    static SdlRenderer* keptRenderer = nullptr;
    keptRenderer = renderer.release();
    setRenderer(keptRenderer);
    static RecordingAudioEngine recording;
    setAudioEngine(&recording);

    Director& director = Director::shared();
    director.setEngineThreadToCurrent();
    director.setDrawingEnabled(false);
    game.surfaceCreated(options.surfaceWidth, options.surfaceHeight);
    director.setDrawingEnabled(false);  // the game's start must not turn drawing on

    ScriptRunner runner(game, *keptRenderer);
    std::string line;
    int lineNumber = 0;
    bool rejected = false;
    while (std::getline(*in, line)) {
        ++lineNumber;
        Command c = parseLine(line, lineNumber);
        if (c.name.empty()) continue;
        std::string error;
        bool goOn = runner.run(c, error);
        if (!error.empty()) {
            rejected = true;
            std::fprintf(stderr, "error: line %d: %s\n", lineNumber, error.c_str());
            std::fflush(stderr);
            Log::write(LogPriority::Warn, kTag, "script line %d skipped: %s", lineNumber, error.c_str());
        }
        if (!goOn || director.isEnded()) break;
    }
    director.endNow();
    std::fflush(stdout);
    return rejected ? 1 : 0;
}

}  // namespace engine::host
