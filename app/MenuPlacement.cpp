/*
 * Turns a pointer position into the tray menu's corner and alignment: PlaceMenuAt gets the work
 * area from the system, and PlaceMenu does the arithmetic on it.
 */
#include "app/MenuPlacement.h"

namespace {

LONG Within(LONG value, LONG low, LONG high) {
    return value < low ? low : (value > high ? high : value);
}

// The middle of a span, without overflow for any span of the screen.
LONG Middle(LONG low, LONG high) {
    return low + (high - low) / 2;
}

}  // namespace

MenuPlacement PlaceMenu(POINT pointer, const RECT& workArea) {
    // On a work area from 0 to 1920, x = 959 lies left of the middle and the menu opens
    // rightwards; x = 960 already counts as the right half.
    const bool leftHalf = pointer.x < Middle(workArea.left, workArea.right);
    const bool topHalf = pointer.y < Middle(workArea.top, workArea.bottom);
    MenuPlacement placement;
    placement.anchor.x = Within(pointer.x, workArea.left, workArea.right);
    placement.anchor.y = Within(pointer.y, workArea.top, workArea.bottom);
    placement.alignment = (leftHalf ? TPM_LEFTALIGN : TPM_RIGHTALIGN) |
                          (topHalf ? TPM_TOPALIGN : TPM_BOTTOMALIGN);
    return placement;
}

MenuPlacement PlaceMenuAt(POINT pointer) {
    RECT workArea = {};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    const HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoA(monitor, &info)) {
        workArea = info.rcWork;
    } else if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0)) {
        // An empty area at the pointer makes the pointer itself the anchor; neither half test
        // holds, so the menu opens left and up.
        workArea = RECT{pointer.x, pointer.y, pointer.x, pointer.y};
    }
    return PlaceMenu(pointer, workArea);
}
