// The program's presence: the tray icon, or the minimised main window when
// the shell refuses the icon. Main thread only.
#pragma once

#include <windows.h>

#include "app/MainWindowIds.h"

extern bool TrayShown;     // ShowTray has run and RemoveTray has not since
extern bool TrayAdded;     // the last ShowTray added the icon (else: fall-back)
extern bool MenuPrepared;  // the system menu has been customised (once a run)
extern bool TrayVersion4;  // the shell speaks the fourth protocol with the icon

void ShowTray();
void RemoveTray();
bool AddTrayIcon(HWND window);
// Asks the shell to take the icon away, waiting for its answer at most
// DeleteBoundMs: a shell that does not answer holds up no end.
void DeleteTrayIcon(HWND window);
constexpr DWORD DeleteBoundMs = 1500;

// The display scale changed: a shown icon is sent again at the size of the
// taskbar's new scale, where that differs from the one it was sent at.
void FollowTrayScale();

// The tip over the shown tray icon, from now on; nothing without one.
void SetTrayTip(const wchar_t* tip);

// The shell has (re)started and broadcast "TaskbarCreated": a shown tray
// icon is added again, since the new shell knows nothing of it; the
// fall-back window gives way to the icon now that there is a tray.
void OnShellRestarted();

// The retry of a refused add while the shell is still starting (timer
// RetryTrayTimer of the main window).
void RetryTrayIcon();
