// libFuzzer target for the particle property-list reader. Besides "no crash,
// no sanitizer report", a definition the parser accepts must be one the
// particle system can run without unbounded memory or non-finite maths; each
// accepted input is also loaded as a file and run for a few frames.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include <cstdio>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Particles.h"

namespace {

bool finite(float v) { return std::isfinite(v); }

void check(bool ok) {
    if (!ok) std::abort();
}

void checkDefinition(const engine::ParticleDefinition& d) {
    using engine::ParticleDefinition;
    check(d.maxParticles <= ParticleDefinition::kMaxParticles);
    check(finite(d.emissionRate) && d.emissionRate >= 0);
    check(d.duration == -1 || (finite(d.duration) && d.duration >= 0));
    check(finite(d.life) && d.life >= 0 && finite(d.lifeVar) && d.lifeVar >= 0);
    check(d.startSize >= 0 && finite(d.startSize) && (d.endSize == -1 || (d.endSize >= 0 && finite(d.endSize))));
    for (const engine::ParticleColor* c : {&d.startColor, &d.startColorVar, &d.endColor, &d.endColorVar})
        check(c->r >= 0 && c->r <= 1 && c->g >= 0 && c->g <= 1 && c->b >= 0 && c->b <= 1 && c->a >= 0 && c->a <= 1);
    for (float v : {d.angle, d.angleVar, d.speed, d.speedVar, d.gravity.x, d.gravity.y, d.radialAccel,
                    d.radialAccelVar, d.tangentialAccel, d.tangentialAccelVar, d.maxRadius, d.maxRadiusVar,
                    d.minRadius, d.rotatePerSecond, d.rotatePerSecondVar, d.startSpin, d.startSpinVar, d.endSpin,
                    d.endSpinVar, d.sourcePosVar.x, d.sourcePosVar.y})
        check(finite(v));
    check(d.textureFileName.size() <= 1024);
}

// Loads the accepted text through a file, as the game does, and simulates and
// draws a few frames.
void runSystem(std::string_view text) {
    static engine::NullRenderer* renderer = [] {
        auto* r = new engine::NullRenderer(engine::Size(1280, 800));
        engine::setRenderer(r);
        engine::Log::setStderrEnabled(false);
        engine::Random::seed(1);
        return r;
    }();
    static const std::string path = "/tmp/particle_fuzz_" + std::to_string(::getpid()) + ".plist";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    engine::ParticleSystem* ps = engine::ParticleSystem::create(path);
    ::unlink(path.c_str());
    check(ps && !ps->isEmptyDefinition());
    ps->setPosition(240, 160);
    for (int i = 0; i < 20; ++i) {
        ps->update(i == 10 ? 5.0f : 1.0f / 60);
        check(ps->particleCount() <= engine::ParticleDefinition::kMaxParticles);
    }
    ps->draw(*renderer, engine::AffineTransform::identity(), 1.0f);
    engine::AutoreleasePool::shared().drain();
    // Texture names come from the input: keep the cache from growing.
    engine::TextureCache::shared().removeAll();
    engine::Log::takeCaptured();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::ParticleDefinition d = engine::parseParticleDefinition(text, &error);
    if (d.valid) {
        check(error.empty());
        checkDefinition(d);
        runSystem(text);
    } else {
        check(!error.empty());  // every refusal says why
    }
    engine::PlistDict dict;
    std::string dictError;
    bool ok = engine::parsePlistDict(text, dict, &dictError);
    check(ok || dict.empty());
    return 0;
}
