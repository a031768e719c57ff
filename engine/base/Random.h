// The random source every random choice of the engine and the game draws on.
#pragma once

#include <cstdint>

namespace engine {

// The platform random source (arc4random on Android). Tests install a seeded one.
class Random {
public:
    static uint32_t next32();
    static void seed(uint64_t seed);  // switches to a deterministic generator
    static void useSystem();          // back to the system source
};

}  // namespace engine
