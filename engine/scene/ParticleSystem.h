// A particle system node, run from a definition file (Particles.h).
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;

// A particle system drawn as textured quads. Loaded from an XML property-list
// file; a missing or bad file logs one line and gives an empty system that
// emits nothing.
class ParticleSystem : public Node {
public:
    // The window area one system's particles may cover in a frame, in windows
    // (each particle's bounds cut to the window): filling costs by the pixel,
    // and a file of 10,000 huge particles must not stall the frame. Particles
    // past it are not drawn that frame, and the system logs that once.
    static constexpr int kMaxCoveredWindows = 4;
    static ParticleSystem* create(const std::string& plistFile);
    ~ParticleSystem() override;
    const char* className() const override { return "ParticleSystem"; }
    void update(float dt) override;
    void draw(Renderer& r, const AffineTransform& toWindow, float opacity) override;
    void onEnter() override;
    void onExit() override;
    void stopSystem();
    void resetSystem();
    bool isActive() const;
    unsigned particleCount() const;
    bool isEmptyDefinition() const;  // true when the file could not be used
    float duration() const;          // -1 for endless
    struct Impl;
    // What create runs after construction: loads the file (same failure rule).
    // Subclasses (the kit's particle wrapper) construct and then call it.
    bool initWithFile(const std::string& plistFile);

protected:
    ParticleSystem();

private:
    Impl* impl_ = nullptr;
};

}  // namespace engine
