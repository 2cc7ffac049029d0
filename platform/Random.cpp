#include "platform/Random.h"

#include <atomic>

namespace {

// Written and read by every thread; each draw is one compare-and-exchange, so
// two threads never draw the same step.
std::atomic<std::uint32_t> seedValue{1};

}  // namespace

int Random() {
    std::uint32_t seed = seedValue.load(std::memory_order_relaxed);
    std::uint32_t next = NextRandomSeed(seed);
    while (!seedValue.compare_exchange_weak(seed, next, std::memory_order_relaxed)) {
        next = NextRandomSeed(seed);
    }
    return RandomOfSeed(next);
}

void SeedRandom(std::uint32_t seed) {
    seedValue.store(seed, std::memory_order_relaxed);
}

std::uint32_t RandomSeed() {
    return seedValue.load(std::memory_order_relaxed);
}
