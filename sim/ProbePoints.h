// The points, from a creature window's top-left corner, at which a creature
// asks the window manager what lies on it. On Windows a colour-keyed window
// is hit only where it is drawn, so each of these points lies on an opaque
// pixel of every sprite shown while the creature probes (a resources test
// holds the images to that).
#pragma once

#include <cstdint>

struct Offset {
    std::int32_t dx;
    std::int32_t dy;
};

// The two points of the head-and-tail probe, by heading; the tail of a
// heading is the head of the opposite one.
inline constexpr Offset HeadPointsAdult[8] = {{12, 7},  {16, 8}, {18, 12}, {16, 16},
                                              {12, 18}, {8, 16}, {7, 12},  {8, 8}};
inline constexpr Offset TailPointsAdult[8] = {{12, 18}, {8, 16},  {7, 12},  {8, 8},
                                              {12, 7},  {16, 8},  {18, 12}, {16, 16}};
inline constexpr Offset HeadPointsYoung[8] = {{7, 4},  {11, 4}, {12, 7}, {11, 11},
                                              {7, 12}, {4, 11}, {4, 7},  {4, 4}};
inline constexpr Offset TailPointsYoung[8] = {{7, 12}, {4, 11}, {4, 7},  {4, 4},
                                              {7, 4},  {11, 4}, {12, 7}, {11, 11}};

// The single point of the centre probe. The young one is 7, not 8.
inline constexpr Offset CentreAdult = {12, 12};
inline constexpr Offset CentreYoung = {7, 7};
