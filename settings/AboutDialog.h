// The About box ("ABOUTDLGBOX"): the program's icon and name.
#pragma once

#include <windows.h>

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
