// A tiny engine-only application for the headless host's script tests. Its one
// screen is a layer split in colour (left red, right blue) that counts touch
// phases, remembers where the last touch was in window points, plays an
// effect on each release, asks the Java side for something on the back key,
// and stores a counter when the app goes to the background. With --desktop
// every such event is also a log line (tag "probe"), for tests to read.
//
//   host_test_app [--desktop] [host options]
// Extra script commands: push (push a second scene), rand (draw a number from
// the random source into the dump's "rand").
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"
#include "engine/input/Touch.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

struct Counters {
    int began = 0, moved = 0, ended = 0, cancelled = 0, back = 0, background = 0, foreground = 0;
    Point last;
    long long rand = -1;
    bool narrate = false;  // desktop runs: each event also as a log line, the only thing a test can read there
} g;

void narrate(const char* what, const Point* at = nullptr) {
    if (!g.narrate) return;
    if (at) Log::write(LogPriority::Info, "probe", "%s %.1f %.1f", what, at->x, at->y);
    else Log::write(LogPriority::Info, "probe", "%s", what);
}

class ProbeLayer : public Layer {
public:
    const char* className() const override { return "ProbeLayer"; }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        setBackKeyEnabled(true);
        LayerColor* left = LayerColor::create(Color4B{255, 0, 0, 255}, 240, 320);
        LayerColor* right = LayerColor::create(Color4B{0, 0, 255, 255}, 240, 320);
        right->setPosition(240, 0);
        addChild(left);
        addChild(right);
        return true;
    }
    void onTouchesBegan(const TouchSet& touches) override {
        g.began += int(touches.size());
        remember(touches);
        narrate("began", &g.last);
    }
    void onTouchesMoved(const TouchSet& touches) override {
        g.moved += int(touches.size());
        remember(touches);
        narrate("moved", &g.last);
    }
    void onTouchesEnded(const TouchSet& touches) override {
        g.ended += int(touches.size());
        remember(touches);
        narrate("ended", &g.last);
        audio().playEffect("tap.ogg", false);
    }
    void onTouchesCancelled(const TouchSet& touches) override {
        g.cancelled += int(touches.size());
        narrate("cancelled");
    }
    void onBackKey() override {
        ++g.back;
        narrate("back");
        jni::callStaticVoid("org/example/Probe", "onBack", "(Ljava/lang/String;I)V", {std::string("probe"), g.back});
    }

private:
    void remember(const TouchSet& touches) {
        if (!touches.empty()) g.last = touches.back()->location();
    }
};

Scene* probeScene() {
    Scene* scene = Scene::create();
    ProbeLayer* layer = createAutoreleased<ProbeLayer>();
    scene->addChild(layer);
    return scene;
}

class ProbeGame : public host::HostGame {
public:
    void surfaceCreated(int w, int h) override {
        GLView& view = GLView::shared();
        view.setFrameSize(float(w), float(h));
        view.setDesignResolutionSize(480, 320, GLView::Policy::ExactFit);
        Director::shared().setOpenGLView(&view);
        Director::shared().runWithScene(probeScene());
        Log::write(LogPriority::Info, "probe", "surface %dx%d", w, h);
    }
    void enterBackground() override {
        ++g.background;
        if (g.narrate)
            Log::write(LogPriority::Info, "probe", "frames %llu", (unsigned long long)Director::shared().frameCount());
        narrate("background");
        Director::shared().stopAnimation();
        Settings::shared().setInt("backgrounds", g.background);
        Settings::shared().flush();
    }
    void enterForeground() override {
        ++g.foreground;
        narrate("foreground");
        Director::shared().startAnimation();
    }
    void addDumpFields(host::Json& j) override {
        j.key("frames").value((long long)Director::shared().frameCount());
        j.key("began").value(g.began).key("moved").value(g.moved).key("ended").value(g.ended);
        j.key("cancelled").value(g.cancelled).key("back").value(g.back);
        j.key("background").value(g.background).key("foreground").value(g.foreground);
        j.key("last").beginArray().value(g.last.x).value(g.last.y).endArray();
        j.key("rand").value(g.rand);
        j.key("drawing").value(Director::shared().isDrawingEnabled());
    }
    bool handleCommand(const std::string& name, const std::vector<std::string>& args, std::string& error) override {
        if (name == "push") {
            if (!args.empty()) error = "push takes no arguments";
            else Director::shared().pushScene(probeScene());
            return true;
        }
        if (name == "rand") {
            g.rand = (long long)Random::next32();
            return true;
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool desktop = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]) == "--desktop") desktop = true;
        else args.push_back(argv[i]);
    }
    host::Options options;
    std::string error;
    if (!host::parseOptions(int(args.size()), args.data(), options, error)) {
        std::fprintf(stderr, "host_test_app: %s\n", error.c_str());
        return 2;
    }
    if (!options.rest.empty()) {
        std::fprintf(stderr, "host_test_app: unknown argument %s\n", options.rest.front().c_str());
        return 2;
    }
    ProbeGame game;
    g.narrate = desktop;
    return desktop ? host::runDesktop(options, game) : host::runHeadless(options, game);
}
