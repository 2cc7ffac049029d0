// Ends the running copy of the program from outside, through the same
// orderly shutdown as the tray's Close: what the uninstaller asks of the
// program before it removes the files.
#pragma once

#include <windows.h>

// How long a copy is given to end in order before the request gives up.
constexpr DWORD CloseRunningMilliseconds = 60000;

// Asks the copy whose main window is `running` to close (WM_CLOSE, which is
// its orderly shutdown) and waits until its process has ended. Answers true
// when it has ended, or when no copy ran (`running` is null or gone).
bool CloseRunningCopy(HWND running, DWORD milliseconds = CloseRunningMilliseconds);
