// The creature windows: each one shows its record's sprite and turns mouse
// input into the creature's reactions.
#pragma once

#include <windows.h>

// Windows bound so far, 0 to 20. Main thread only.
extern int BindCount;

LRESULT CALLBACK ScurrikWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
