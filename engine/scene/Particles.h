// Particle definitions: the property-list file format, its parser and the
// parsed definition a ParticleSystem (Scene.h) runs.
//
// File format: an XML property list whose top-level <dict> maps keys to
// <real>, <integer>, <string>, <true/> or <false/> values. Unknown keys are
// ignored; a missing key takes the default given below. Numbers may be written
// as <real> or <integer> interchangeably; booleans as <true/>/<false/> or as a
// number (0 = false).
//
// Keys (units: seconds, points, degrees, colours 0..1):
//   emitterType                  0 = gravity mode, 1 = radial mode           (0)
//   duration                     emission time; -1 = endless                 (-1)
//   maxParticles                 particles alive at once, 0..kMaxParticles   (required)
//   emissionRate                 particles per second; default maxParticles / particleLifespan
//   particleLifespan             life of one particle                        (1)
//   particleLifespanVariance     +- random spread of the life                (0)
//   angle, angleVariance         direction of emission, 0 = +x, counter-clockwise (90, 0)
//   sourcePositionVariancex, sourcePositionVariancey
//                                +- spread of the birth point around the node's origin (0)
//   rotationStart, rotationStartVariance, rotationEnd, rotationEndVariance
//                                spin of each quad over its life, degrees     (0)
//   startParticleSize, startParticleSizeVariance,
//   finishParticleSize, finishParticleSizeVariance
//                                quad edge in points; finish -1 = keep the start size (start 10, finish -1)
//   startColorRed/Green/Blue/Alpha, startColorVarianceRed/Green/Blue/Alpha,
//   finishColorRed/Green/Blue/Alpha, finishColorVarianceRed/Green/Blue/Alpha
//                                colour at birth and at death, +- spread     (1,1,1,1 -> 1,1,1,0)
//   blendFuncSource, blendFuncDestination
//                                GL blend factors: 1 ONE, 770 SRC_ALPHA, 771 ONE_MINUS_SRC_ALPHA;
//                                (770|1, 1) = additive, (1, 771) = premultiplied, else alpha (770, 771)
//   textureFileName              picture of one particle, an asset name; empty = a soft white dot
//   autoRemoveOnFinish           our own key: true = the system removes itself from its parent
//                                once emission is over and the last particle has died (false)
// Gravity mode (emitterType 0):
//   speed, speedVariance         initial speed, points per second            (0)
//   gravityx, gravityy           constant acceleration, points per second^2  (0)
//   radialAcceleration, radialAccelVariance
//                                acceleration away from the birth point       (0)
//   tangentialAcceleration, tangentialAccelVariance
//                                acceleration at right angles to the radial one (0)
//   (radialAccelerationVariance and tangentialAccelerationVariance are read too)
// Radial mode (emitterType 1):
//   maxRadius, maxRadiusVariance start distance from the origin               (0)
//   minRadius                    end distance from the origin                 (0)
//   rotatePerSecond, rotatePerSecondVariance
//                                angular speed around the origin, degrees/s    (0)
//
// Limits: files over kMaxFileBytes, nesting deeper than kMaxDepth, maxParticles
// outside 0..kMaxParticles, and any NaN or infinite number make the file
// unusable: one log line and an empty definition (nothing is emitted). Other
// numbers are clamped to sane ranges.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/Geometry.h"
#include "engine/render/DrawTypes.h"

namespace engine {

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

struct ParticleDefinition {
    static constexpr unsigned kMaxParticles = 10000;
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 16;

    enum class EmitterType { Gravity = 0, Radial = 1 };

    bool valid = false;  // false: the system is empty and emits nothing
    EmitterType emitterType = EmitterType::Gravity;
    float duration = -1;
    unsigned maxParticles = 0;
    float emissionRate = 0;  // resolved: never 0 on a valid definition with particles
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;
    Point sourcePosVar;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    float startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    ParticleColor startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    ParticleColor endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    int blendSource = 770, blendDestination = 771;
    std::string textureFileName;
    bool autoRemoveOnFinish = false;
    // gravity mode
    float speed = 0, speedVar = 0;
    Point gravity;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // radial mode
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    BlendMode blendMode() const;
};

// One value of a property list's top-level dictionary.
struct PlistValue {
    enum class Type { Number, String, Bool };
    Type type = Type::Number;
    double number = 0;
    std::string text;
};
using PlistDict = std::map<std::string, PlistValue>;

// Reads the top-level <dict> of an XML property list. Nested dicts and arrays
// are skipped (within the depth limit). Returns false with a short reason in
// *error on anything malformed, oversized or too deep.
bool parsePlistDict(std::string_view xml, PlistDict& out, std::string* error);

// Parses a particle definition from property-list text. On failure returns a
// definition with valid == false and the reason in *error (no logging here).
ParticleDefinition parseParticleDefinition(std::string_view xml, std::string* error);

// Loads an asset file (by name through FileUtils) and parses it. Logs one line
// "particle file <name>: <reason>" (tag "engine") when it cannot be used.
ParticleDefinition loadParticleDefinition(const std::string& fileName);

}  // namespace engine
