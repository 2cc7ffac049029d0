// The tray icon and the program's menu, which is the main window's own
// system menu, customised once a run in the layout the first ShowTray chose.
#include "app/Tray.h"

#include <shellapi.h>

#include <initializer_list>

#include "app/MainWindow.h"
#include "app/Shell.h"
#include "res/resource.h"

bool TrayShown = false;
bool TrayAdded = false;
bool MenuPrepared = false;

namespace {

constexpr UINT TrayIconId = 1;
constexpr UINT RetryPeriod = 1000;  // ms between tries while the shell starts
constexpr int RetryCount = 10;

// Tries left while the shell is still starting; main thread only.
int retriesLeft = 0;

// From the fall-back to the icon, once the shell has taken it.
void ReplaceFallbackWithIcon() {
    ShowWindow(MainWindow, SW_HIDE);
    TrayAdded = true;
}
const wchar_t SettingsItem[] = L"设置(&S)";
const wchar_t AboutItem[] = L"关于(&A)";

// The notification record in its first, 88-byte form, which every shell
// understands.
NOTIFYICONDATAA TrayRecord(HWND window) {
    NOTIFYICONDATAA record = {};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window;
    record.uID = TrayIconId;
    return record;
}

// Tray layout: no Restore, Minimize, Maximize, Size or Move, since the main
// window is never shown; "Settings" and "About" above the separator and Close.
void ApplyTrayLayout(HMENU menu) {
    for (int command : {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_MOVE}) {
        DeleteMenu(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    }
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_ABOUT, AboutItem);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_SETTINGS, SettingsItem);
}

// Fall-back layout, for the minimised main window: only Restore goes (the
// window refuses to open), and a separator sets the two items apart.
void ApplyFallbackLayout(HMENU menu) {
    DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_ABOUT, AboutItem);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_SETTINGS, SettingsItem);
}

}  // namespace

bool AddTrayIcon(HWND window) {
    NOTIFYICONDATAA record = TrayRecord(window);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = TrayCallbackMsg;
    // A fresh handle at 16x16; the shell keeps its own copy.
    record.hIcon = static_cast<HICON>(
        LoadImageA(Instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    lstrcpynA(record.szTip, "Scurrik", sizeof record.szTip);
    const bool added = Shell_NotifyIconA(NIM_ADD, &record) != FALSE;
    if (record.hIcon) DestroyIcon(record.hIcon);
    return added;
}

void DeleteTrayIcon(HWND window) {
    NOTIFYICONDATAA record = TrayRecord(window);
    Shell_NotifyIconA(NIM_DELETE, &record);
}

void ShowTray() {
    if (TrayShown) return;
    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    if (AddTrayIcon(MainWindow)) {
        ShowWindow(MainWindow, SW_HIDE);
        if (!MenuPrepared) {
            ApplyTrayLayout(menu);
            MenuPrepared = true;
        }
        TrayAdded = true;
    } else {
        // No notification area: the minimised main window offers the menu.
        ShowWindow(MainWindow, SW_MINIMIZE);
        if (!MenuPrepared) {
            ApplyFallbackLayout(menu);
            MenuPrepared = true;
        }
        TrayAdded = false;
        // The shell may still be starting (a program started with the
        // session): try again for a few seconds.
        retriesLeft = RetryCount;
        SetTimer(MainWindow, RetryTrayTimer, RetryPeriod, nullptr);
    }
    TrayShown = true;
}

void RemoveTray() {
    KillTimer(MainWindow, RetryTrayTimer);
    if (!TrayShown) return;
    if (TrayAdded) {
        DeleteTrayIcon(MainWindow);
    } else {
        ShowWindow(MainWindow, SW_HIDE);
    }
    TrayShown = false;
}

void RetryTrayIcon() {
    if (!TrayShown || TrayAdded || --retriesLeft < 0) {
        KillTimer(MainWindow, RetryTrayTimer);
        return;
    }
    if (AddTrayIcon(MainWindow)) {
        KillTimer(MainWindow, RetryTrayTimer);
        ReplaceFallbackWithIcon();
    }
}

void OnShellRestarted() {
    if (!TrayShown) return;
    if (TrayAdded) {
        // A shell that restarted knows nothing of the icon; should it still
        // hold it (a broadcast from elsewhere), the add fails harmlessly.
        if (!AddTrayIcon(MainWindow)) {
            DeleteTrayIcon(MainWindow);
            AddTrayIcon(MainWindow);
        }
    } else if (AddTrayIcon(MainWindow)) {
        KillTimer(MainWindow, RetryTrayTimer);
        ReplaceFallbackWithIcon();
    }
}
