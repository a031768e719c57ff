// The engine's singletons, all in one place. Each is made on first use and
// never destroyed (engine/README.md, "Lifetimes"); resetEngine takes each
// back to its start, in an order where nothing released on the way finds a
// singleton already emptied that it still reports to.
#include "engine/director/EngineReset.h"

#include "engine/base/GLView.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Action.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

void resetEngine() {
    // The scenes go first: releasing them stops their actions, timers,
    // touch and back-key handlers and observers one by one.
    Director::shared().reset();
    AutoreleasePool::shared().drain();
    // Then whatever is still registered by nodes that are not in a scene.
    ActionManager::shared().removeAll();
    Scheduler::shared().removeAll();
    TouchDispatcher::shared().removeAll();
    BackKeyDispatcher::shared().removeAll();
    NotificationCenter::shared().removeAll();
    AutoreleasePool::shared().drain();
    // Pictures last: frames hold textures, and textures go back to the
    // renderer that made them, whichever is current.
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    GLView::shared().reset();
    // Values not flushed are dropped: a reset is a new start, not a save.
    Settings::shared().close();
    // Kept as the host set them: the renderer (and the fallback renderer,
    // which holds nothing), the asset source and where log lines go.
}

}  // namespace engine
