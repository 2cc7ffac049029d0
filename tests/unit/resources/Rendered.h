// A creature's or a prop's picture as the program paints it, read back from
// an off-screen 32-bit bitmap: what the window shows, pixel by pixel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "sim/Scurrik.h"

struct Rendered {
    int side = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    // A creature's picture only: each pixel's alpha, and the pixel as drawn
    // (0xAARRGGBB, premultiplied).
    std::vector<std::uint32_t> alpha;
    std::vector<std::uint32_t> premultiplied;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)];
    }
};

// The record's sprite drawn into a side x side window at the record's
// factor, as its worker draws it (ui/CreaturePicture.h).
Rendered RenderCreature(const Scurrik& record, int side);

// An icon painted as a prop window paints it, into a side x side window.
Rendered RenderArt(HICON icon, int side, int factor);
