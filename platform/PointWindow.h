// The window that the window manager shows at a screen point. Tests replace
// the source to stand for windows they cannot arrange, such as the shell's
// desktop.
#pragma once

#include <windows.h>

using PointWindowSource = HWND (*)(POINT point);

// The window at the point, or null (WindowFromPoint unless replaced).
HWND WindowAt(POINT point);

// Replaces the source; null restores the system's. For tests only.
void SetPointWindowSource(PointWindowSource source);
