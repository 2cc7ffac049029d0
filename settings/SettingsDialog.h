// The settings dialog ("CONFIGBOX"): every setting, applied at once and saved.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Returns once no stop of surplus creatures is under way. The shutdown
// thread calls it before it stops the running creatures. Not on the main
// thread: a stop waits for workers, which may wait for the main thread.
void FinishPendingStops();
