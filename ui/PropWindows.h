// The egg and the bread: two small windows at the bottom of the z-order that
// the user can drag. Creatures hatch at the egg and walk to the bread.
#pragma once

#include <windows.h>

#include <cstdint>

// One prop's window state. Main thread only.
struct PropState {
    HICON icon;            // loaded on the first WM_CREATE
    int dragging;          // 1 from a press in the window until the release
    std::uint16_t grabX;   // client point of the press
    std::uint16_t grabY;
    UINT_PTR timerId;      // the repaint timer after a settings change
    int following;         // 1 while the drag timer follows a press of the real button
    int factor;            // the whole-pixel factor of its monitor; 0 until placed
    int unreadable;        // 1 while the drag timer's looks read the button as unreadable
    std::uint32_t unreadableSince;  // TickNow at the first of those looks
};

extern PropState BreadState;
extern PropState EggState;

// The props' sides at 100 %; on a monitor of factor N they are N times as
// large.
constexpr int BreadSize = 23;
constexpr int EggSize = 16;

LRESULT CALLBACK BreadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EggWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the egg, then the bread, at random places in the middle three
// quarters of the screen and shows both, each at the factor of its monitor.
// Start-up, after both windows exist.
void PlaceBreadAndEgg();

// Shows the bread where it was last placed, at its size on its monitor and
// at the desktop's level (DesktopLevel), or hides it. Main thread.
void ShowBread(bool shown);
