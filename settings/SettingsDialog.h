// The settings dialog ("CONFIGBOX"): every setting, applied at once and saved.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
