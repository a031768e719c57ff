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
    static bool isSeeded();
    // A seed drawn from the system source, for a run that must be replayable.
    static uint64_t drawSeed();
    // Sees every seed given, on the seeding thread (a session record keeps
    // them); nullptr removes it.
    static void setSeedObserver(void (*observer)(uint64_t seed));
};

}  // namespace engine
