// The program's cursors at the cursor size of the monitor under the pointer:
// a monitor of another scale than the primary's shows them at its own size,
// loaded once per pixel factor and kept for the run. Main thread only.
#pragma once

#include <windows.h>

// The hand over the props; loaded at start-up at the primary's scale, as
// the creatures' cursors are (sim/World.h).
extern HCURSOR HandCursor;

// The dpi those handles were loaded at (the primary's at start-up).
extern UINT CursorsDpi;

// WM_SETCURSOR of a program window: the window's class cursor (one of the
// program's) at the size for the monitor under the pointer. Answers whether
// it set one: false outside the client area, or for a cursor that is not
// one of the program's.
bool SetScaledCursor(HWND window, LPARAM hitTest);

// One of the program's cursors, as loaded at the primary's scale, at the
// size for the monitor under the pointer; the cursor itself where the
// pointer cannot be read or no other size can be loaded.
HCURSOR ScaledCursor(HCURSOR primary);
