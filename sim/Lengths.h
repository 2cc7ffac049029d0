// The one place where the design's lengths become screen pixels. The tables
// of the simulation (steps, probe points, the window sizes, the bread's
// reach) hold a creature's lengths at 100 %; on a monitor whose whole-pixel
// factor is N (platform/DisplayScale.h) each is N times as long, so that a
// creature moves, senses and lands there as it does at 100 %.
#pragma once

#include <cstdint>

#include "sim/ProbePoints.h"

// A creature window's width and height at 100 %.
constexpr std::int32_t YoungSize = 16;
constexpr std::int32_t AdultSize = 25;

// A factor of 0 (a record that has not yet looked at its monitor) counts as 1.
inline std::int32_t EffectiveFactor(std::int32_t factor) {
    return factor > 1 ? factor : 1;
}

// A design length (or coordinate) at the factor.
inline std::int32_t ToPixels(std::int32_t length, std::int32_t factor) {
    return length * EffectiveFactor(factor);
}

// A design offset from a window's top-left corner at the factor: the design
// pixel (dx, dy) becomes the top-left pixel of its N x N block, which is on
// the artwork wherever the design pixel is.
inline Offset ToPixels(Offset offset, std::int32_t factor) {
    return Offset{ToPixels(offset.dx, factor), ToPixels(offset.dy, factor)};
}
