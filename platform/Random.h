// The one process-wide random generator, shared by the main thread and every
// creature worker: seed = seed * 214013 + 2531011, result (seed >> 16) & 32767.
// It is ours rather than the C library's rand, whose seed may be kept per
// thread (every creature would then draw the same numbers).
#pragma once

#include <cstdint>

constexpr int RandomMax = 32767;

// Next number, 0 to 32767. Safe to call from any thread: each call advances
// the shared seed by exactly one step.
int Random();

// Sets the seed; start-up seeds once from the time in seconds, tests seed to
// replay a known sequence.
void SeedRandom(std::uint32_t seed);

// The current seed, so that a test can tell how many numbers were drawn.
std::uint32_t RandomSeed();

// One step of the generator: the seed that follows seed.
constexpr std::uint32_t NextRandomSeed(std::uint32_t seed) {
    return seed * 214013u + 2531011u;
}

// The number that a step to seed yields.
constexpr int RandomOfSeed(std::uint32_t seed) {
    return static_cast<int>((seed >> 16) & 32767u);
}
