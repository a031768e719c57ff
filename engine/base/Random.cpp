// The random source: the system's by default, a seeded splitmix64 for tests.
#include <stdlib.h>  // arc4random_buf: Android's C library at every level, glibc from 2.36

#include <atomic>
#include <mutex>

#include "engine/base/Random.h"

namespace engine {

namespace {

struct RandomState {
    std::mutex mutex;
    bool seeded = false;
    uint64_t state = 0;
};

RandomState& randomState() {
    static RandomState* s = new RandomState();  // never destroyed (engine/README.md, "Lifetimes")
    return *s;
}

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::atomic<void (*)(uint64_t)>& seedObserver() {
    static std::atomic<void (*)(uint64_t)> observer{nullptr};
    return observer;
}

}  // namespace

uint32_t Random::next32() {
    RandomState& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.seeded) return uint32_t(splitmix64(s.state) >> 32);
    // The C library's generator, seeded from the kernel; it cannot fail.
    // (getrandom would need Android API 28.)
    uint32_t value = 0;
    arc4random_buf(&value, sizeof value);
    return value;
}

void Random::seed(uint64_t seed) {
    {
        RandomState& s = randomState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.seeded = true;
        s.state = seed;
    }
    if (auto* observer = seedObserver().load()) observer(seed);
}

bool Random::isSeeded() {
    RandomState& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.seeded;
}

uint64_t Random::drawSeed() {
    uint64_t value = 0;
    arc4random_buf(&value, sizeof value);
    return value;
}

void Random::setSeedObserver(void (*observer)(uint64_t)) { seedObserver().store(observer); }

void Random::useSystem() {
    RandomState& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.seeded = false;
}

}  // namespace engine
