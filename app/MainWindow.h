// The hidden main window: owner of the tray icon and of the program's menu.
#pragma once

#include <windows.h>

#include "app/MainWindowIds.h"

// The settings dialog is open; a second one is not opened. Main thread only.
extern bool SettingsOpen;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
