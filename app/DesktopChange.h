// The desktop changes under the program: monitors come and go, the
// resolution or the work area changes. Whatever tells of it, one routine
// measures again what was measured once and brings back what the change
// left off the screen.
#pragma once

#include <windows.h>

#include "app/MainWindowIds.h"

// The main window's timer that looks at the monitors once a second: Wine
// sends no WM_DISPLAYCHANGE for a change made outside it (xrandr), and a
// session that reconnects may send none either.
constexpr UINT DesktopWatchPeriod = 1000;  // ms

// Remembers the desktop as it is now and starts the look. Start-up, main
// thread, once the props are placed.
void WatchDesktop(HWND mainWindow);

// The timer's look: the routine below when the desktop as measured now
// (monitors, work areas, scales, device names, the desktop window and the
// shell's) differs from the published desktop model; otherwise only the
// props are kept on the screen and their positions read back (Windows may
// move a window of ours itself after a change), and where they and the open
// dialogs stand is noted for the monitor memory. Main thread.
void LookAtDesktop();

// The routine. Publishes the desktop model anew (the creatures' clamp and
// scale read it at their next move); measures again the desktop clamp of
// systems without monitor support and the smell radius; remembers what
// stood on a monitor that went; brings the egg and the bread (unless one is
// being dragged) and any open dialog of the program wholly back onto a
// monitor, and what stood on a monitor that came back to its place there;
// then counts the change, which sends every creature back onto the screen
// at its next wake. The herd, each creature's life and the settings stay as
// they are. Main thread.
void OnDesktopChanged();

// A prop has just been put where it stands (the user dropped it, or the
// program moved it): that place, not the last look's, is the one the
// monitor memory takes if its monitor goes before the next look. Main
// thread.
void NotePropPlaced(HWND window);
