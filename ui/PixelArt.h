// The program's pixel art on the screen at a whole-pixel factor: every pixel
// of a 32x32 icon an N x N block of one colour over the key colour, never
// filtered, so that the art stays crisp at every display scale. At factor 1
// the icon itself is drawn at its own size, whatever the system's icon size;
// at a larger factor a bitmap is made once for each icon and factor and
// copied at every paint. Main thread only: it does all painting.
#pragma once

#include <windows.h>

#include <cstdint>

// The side of every icon of the pixel art, in its own pixels.
constexpr int ArtSize = 32;

// A 32x32 icon of the module at its own size. LoadIcon would stretch it to
// the system's icon size (64 pixels at 200 %, under Wine at least). Null
// when it is missing.
HICON LoadArt(HINSTANCE module, WORD id);

// Paints an area of width x height pixels from the dc's origin: the key
// colour, and over it the icon at `factor` with its top-left pixel at the
// design point (dx, dy), which is 0 or negative (it brings a part of the icon
// onto the window). A null icon paints the key colour only.
void PaintArt(HDC dc, int width, int height, HICON icon, int dx, int dy, int factor);

// The client area of a window, painted as above.
void PaintWindowArt(HWND window, HDC dc, HICON icon, int dx, int dy, int factor);

// A top-down 32-bit DIB section of side x side pixels, and its pixels; null
// (and no pixels) when the system could not make it. Any thread: the
// section is the caller's.
HBITMAP MakeTopDownSection(int side, std::uint32_t** pixels);
