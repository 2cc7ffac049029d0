// The hidden main window: owner of the tray icon and of the program's menu.
#pragma once

#include <windows.h>

constexpr UINT TrayCallbackMsg = WM_USER;      // lParam is the mouse message
constexpr UINT ShowMenuMsg = WM_USER + 1;      // show the menu at the cursor
constexpr UINT OpenSettingsMsg = WM_USER + 2;  // from a second copy
// WM_USER + 8 is the workers' mark (sim/MainQueue.h).

// The settings dialog is open; a second one is not opened. Main thread only.
extern bool SettingsOpen;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
