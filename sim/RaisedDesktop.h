// The shell's desktop raised over the windows: after Show desktop (Win+D)
// the shell brings the window that holds the desktop's icon view (a
// "WorkerW" or "Progman" with its "SHELLDLL_DefView") above the windows at
// the bottom of the z-order, where the egg, the bread and every resting
// creature stand; they would be hidden under it and could not be clicked.
// While it is raised they stand just above it instead.
#pragma once

#include <windows.h>

#include <atomic>

// The icon view's top-level window while some other visible window lies
// below it, else null. Written by the main thread (LookAtRaisedDesktop),
// read by the workers and the props' window procedures.
extern std::atomic<HWND> RaisedDesktop;

// Main thread, at the desktop's slow look: publishes whether the shell's
// desktop is raised, and brings the egg, the bread and every shown creature
// that rests under the windows just above it where it covers them. An icon
// view that is gone (the shell restarted) is looked up again first. Without
// an icon view (no shell, as under Wine) it looks at nothing.
void LookAtRaisedDesktop();

// Where a window that belongs at the desktop's level (under every
// application window, over the desktop) goes: HWND_BOTTOM, or while the
// desktop is raised, just above it; HWND_BOTTOM again when the raised
// desktop's window is gone. `own` is the window being placed. Every
// placement of a prop takes its z-order from here. Any thread.
HWND DesktopLevel(HWND own);
