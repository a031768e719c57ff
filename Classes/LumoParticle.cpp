#include "LumoParticle.h"

#include "LumoKitUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

using namespace engine;

LumoParticle* LumoParticle::particleAdd(Node* parent, const char* file, float x, float y) {
    auto* system = new LumoParticle();
    // A file that cannot be used still gives a (silent) system: the engine logs it.
    system->initWithFile(lumo_detail::text(file, "LumoParticle::particleAdd"));
    system->autorelease();
    system->setPosition(x, y);
    if (parent) {
        parent->addChild(system);
    } else {
        Log::write(LogPriority::Warn, lumo_detail::kTag, "LumoParticle::particleAdd: null parent, system not attached");
    }
    return system;
}

void LumoParticle::particleChange(const char* file) {
    (void)file;
    ENGINE_ASSERT(false, "LumoParticle: particle change not implemented.");
}
