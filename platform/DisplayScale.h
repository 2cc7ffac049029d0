// The display scale of each monitor, and the whole-number pixel factor at
// which the pixel art and every length of the creatures are drawn there:
// nearest-neighbour, so that a sprite pixel is an N x N block.
#pragma once

#include <windows.h>

// The scale of 100 %.
constexpr UINT BaseDpi = 96;

// The whole number nearest to a scale: 100-149 % gives 1, 150-249 % 2,
// 250-349 % 3, and so on; at least 1 (also for a dpi of 0).
int PixelFactorForDpi(UINT dpi);

// The monitor's effective dpi, from the shell's per-monitor answer where the
// system has it (Windows 8.1 and later), else the system's dpi. Callable
// from any thread.
UINT MonitorDpi(HMONITOR monitor);

// The factor of the monitor that holds the point, or of the nearest one.
int PixelFactorAt(POINT point);

// Replaces the source of a monitor's dpi; null restores the system's. For
// tests only: Wine gives every monitor one scale.
using MonitorDpiSource = UINT (*)(HMONITOR);
void SetMonitorDpiSource(MonitorDpiSource source);
