// A creature's picture, drawn and handed to the system by the creature's own
// worker: its pose at the factor of its monitor, in a premultiplied 32-bit
// surface of the worker's (one per window and whole-pixel factor, made once),
// cut to what covering windows leave of it where the display needs that
// (sim/CoverClip.h), and given with its new place in one UpdateLayeredWindow
// call. The main thread paints nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "sim/Scurrik.h"

// Worker thread of the record (or whichever one thread drives it): shows
// the record's current pose at its size, moved to (x, y) when `move`, else
// where the window stands. False when the system refused (a window that
// is not layered, or a surface that could not be made).
bool ShowCreature(Scurrik& record, bool move);

// Draws the record's current pose at its factor into a top-down picture of
// `stride` pixels a row, width x height from its origin, premultiplied
// (ui/AlphaArt.h): nothing where the sprite is transparent. Any thread.
void DrawCreature(const Scurrik& record, std::uint32_t* picture, int stride, int width, int height);

// Where UpdateLayeredWindow goes: the system's, unless a test put a logger
// of its own here (null puts the system's back).
using LayeredUpdate = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                    DWORD);
void SetLayeredUpdate(LayeredUpdate update);
LayeredUpdate CurrentLayeredUpdate();

// Any thread: the creature's picture is drawn afresh at its next tick, also
// while it rests (after a system-wide settings change).
void AskForRedraw(int index);
// The creature's worker: whether a redraw was asked for since it last
// looked; the ask is taken.
bool TakeRedrawAsk(int index);
