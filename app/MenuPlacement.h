// Where the tray menu opens: from the pointer towards the middle of the
// pointer's monitor, inside that monitor's work area, wherever the taskbar
// and its tray are (at the bottom, the top or either side of the screen).
#pragma once

#include <windows.h>

struct MenuPlacement {
    POINT anchor;     // the menu's corner
    UINT alignment;   // TrackPopupMenu's TPM_*ALIGN flags for that corner
};

// The pointer's quarter of the work area picks the corner of the menu that
// lies at the pointer: in the top-left quarter the menu opens to the right
// and down from it, in the bottom-right quarter to the left and up, and so
// on. A pointer outside the work area (on the taskbar) is brought to its
// nearest edge, so that the menu covers no part of the taskbar.
MenuPlacement PlaceMenu(POINT pointer, const RECT& workArea);

// The same for the work area of the monitor nearest the pointer.
MenuPlacement PlaceMenuAt(POINT pointer);
