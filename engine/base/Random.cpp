// The random source: the system's by default, a seeded splitmix64 for tests.
#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "engine/base/Base.h"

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

}  // namespace

uint32_t Random::next32() {
    RandomState& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.seeded) return uint32_t(splitmix64(s.state) >> 32);
    uint32_t value = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t got = getrandom(&value, sizeof value, 0);
        if (got == ssize_t(sizeof value)) return value;
        if (got < 0 && errno != EINTR) break;
    }
    // No kernel source (very old kernel, seccomp): a clock-seeded generator is
    // still fine for picking levels.
    static uint64_t fallback = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return uint32_t(splitmix64(fallback) >> 32);
}

void Random::seed(uint64_t seed) {
    RandomState& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.seeded = true;
    s.state = seed;
}

void Random::useSystem() {
    RandomState& s = randomState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.seeded = false;
}

}  // namespace engine
