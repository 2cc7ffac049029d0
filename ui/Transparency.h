// See-through creature and prop windows. A window that paints no background
// shows black where it did not paint on a composited desktop and under Wine,
// so these windows are layered with a colour key: each paint fills the window
// with the key colour, then draws its icon, and the key's pixels show the
// desktop and let clicks through to what lies below.
#pragma once

#include <windows.h>

// No sprite, egg or bread image uses this colour.
constexpr COLORREF TransparentKey = 0x00FF00FF;  // RGB(255, 0, 255)

// Makes a window created with WS_EX_LAYERED show the key colour as holes.
void MakeSeeThrough(HWND window);

// Fills the whole client area with the key colour.
void FillWithKey(HWND window, HDC dc);

// Fills a rectangle of a device context with the key colour.
void FillRectWithKey(HDC dc, const RECT& area);
