// The pixel art as premultiplied 32-bit pictures, for the windows that hand
// their picture and place to the system in one UpdateLayeredWindow call:
// every pixel of a 32x32 icon either its colour, wholly opaque, or nothing
// at all (alpha 0, which the system neither draws nor hit-tests), as the
// icon's mask says. Scaled by whole pixels, never filtered.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ui/PixelArt.h"

// A pixel of a premultiplied 32-bit picture: alpha in the high byte, then
// red, green and blue; a transparent pixel is all zero.
constexpr std::uint32_t OpaqueAlpha = 0xFF000000u;

// The icon's 32x32 pixels, row by row from the top: 0xFFRRGGBB where its
// mask is clear, 0 where it is set. Read from the icon once, at the first
// call for it, and kept for the run; any thread. Null for a null icon, one
// that cannot be read, or one past the room for them.
const std::uint32_t* AlphaArtOf(HICON icon);

// Draws into a top-down picture of `stride` pixels a row an area of width x
// height from its origin: nothing (alpha 0), and over it `art` at `factor`
// with the art's top-left pixel at the design point (dx, dy), which is 0 or
// negative (it brings a part of the icon onto the area). Null art draws
// nothing at all.
void DrawAlphaArt(std::uint32_t* picture, int stride, int width, int height, const std::uint32_t* art,
                  int dx, int dy, int factor);

// A picture for a window of its own: a top-down 32-bit DIB section of side x
// side pixels and a memory DC that holds it, for UpdateLayeredWindow. Made
// once and kept; its DC is used by one thread at a time only.
struct AlphaSurface {
    HBITMAP section = nullptr;
    HDC dc = nullptr;
    std::uint32_t* pixels = nullptr;
    int side = 0;
};

// Makes the surface; false (and nothing made) when the system refuses.
bool MakeAlphaSurface(AlphaSurface& surface, int side);

// Hands the surface's top-left width x height pixels to the layered window
// as its whole picture, at `at` when given (else where it stands): one
// UpdateLayeredWindow with per-pixel alpha. False when refused.
bool ShowAlphaSurface(HWND window, const AlphaSurface& surface, const POINT* at, int width, int height);
