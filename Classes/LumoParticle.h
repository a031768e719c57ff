// Particle system wrapper of the Lumo kit.
#pragma once

#include "engine/scene/ParticleSystem.h"

class LumoParticle : public engine::ParticleSystem {
public:
    // Loaded from the property-list file, placed at (x, y), added to parent.
    static LumoParticle* particleAdd(engine::Node* parent, const char* file, float x, float y);
    // Not supported: fails an assertion and leaves the system as it is.
    void particleChange(const char* file);

protected:
    LumoParticle() = default;
};
