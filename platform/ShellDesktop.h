// Which windows are the desktop: the desktop window itself and the shell's
// windows that draw the wallpaper and the icons. Known by their classes, so
// that a shell that starts after the program, or restarts, is known at once.
#pragma once

#include <windows.h>

// Whether the window is the desktop window, the shell's window, or any
// window inside a top-level "Progman" or "WorkerW" window (the icon view,
// its "SHELLDLL_DefView" host, the wallpaper behind them). With the shell
// running, a point on the bare desktop shows the icon view, never the
// desktop window; only without a shell (as under Wine) does it show the
// desktop window. Callable from any thread.
bool IsShellDesktop(HWND window);
