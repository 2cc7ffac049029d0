// The program's presence: the tray icon, or the minimised main window when
// the shell refuses the icon. Main thread only.
#pragma once

#include <windows.h>

extern bool TrayShown;     // ShowTray has run and RemoveTray has not since
extern bool TrayAdded;     // the last ShowTray added the icon (else: fall-back)
extern bool MenuPrepared;  // the system menu has been customised (once a run)

void ShowTray();
void RemoveTray();
bool AddTrayIcon(HWND window);
void DeleteTrayIcon(HWND window);
