// A layer still held when the program ends, released by an exit handler that
// was registered before any engine object existed. Exit handlers and the
// destruction of function-local statics run in the reverse order of their
// registration, so this one runs after every such static made later has gone:
// the release reaches the engine's singletons only if none of them is ever
// destroyed. Run under valgrind (plain build) or ASan, either of which names
// the first read of a destroyed one; the program itself exits 0 either way.
#include <cstdio>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

using namespace engine;

namespace {

class HeldLayer : public Layer {
public:
    static HeldLayer* create() { return createAutoreleased<HeldLayer>(); }
    void tick(float) {}
    void heard(Ref*) {}
};

HeldLayer* g_held = nullptr;

// What an object released at exit may do: leave its scene (touch and back-key
// handlers go), lose its actions, timers and observers, make and autorelease
// a node, log, read the window size and the stored settings.
void releaseAtExit() {
    if (!g_held) return;
    g_held->removeFromParent(false);  // its actions and timers stay for ~Node
    g_held->release();
    g_held = nullptr;
    Node* late = Node::create();
    late->setContentSize(Director::shared().getWinSize());
    AutoreleasePool::shared().drain();
    ENGINE_LOG("released at exit, settings say %d", Settings::shared().getInt("exit", 7));
    std::puts("exit handler done");
}

}  // namespace

int main() {
    std::atexit(releaseAtExit);  // before any engine object is made

    Log::setStderrEnabled(false);
    GLView::shared().setFrameSize(480, 320);
    Director::shared().setOpenGLView(&GLView::shared());
    Settings::shared().open("");  // in memory
    Settings::shared().setInt("exit", 3);

    Scene* scene = Scene::create();
    g_held = HeldLayer::create();
    g_held->retain();
    g_held->setTouchEnabled(true);
    g_held->setBackKeyEnabled(true);
    scene->addChild(g_held);
    // Several entries, so that the managers' lists live on the heap.
    for (int i = 0; i < 4; ++i) {
        Node* other = Node::create();
        scene->addChild(other);
        other->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    }
    g_held->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    g_held->schedule(scheduleSelector(&HeldLayer::tick), 0.5f);
    NotificationCenter::shared().addObserver(g_held, callOSelector(&HeldLayer::heard), "exit_order");
    Director::shared().runWithScene(scene);
    for (int i = 0; i < 3; ++i) Director::shared().drawFrame(1.0f / 60);
    std::puts("main done");
    return 0;
}
