// The numbers of the hidden main window: its timers and its private
// messages, in one list so that no two pieces of the program take the same
// one. Each line says who sets or sends it and who handles it; every timer
// is dispatched by the main window's OnTimer, every message by MainWndProc.
#pragma once

#include <windows.h>

#include <cstddef>

// Timers of the main window (SetTimer/KillTimer on MainWindow).
constexpr UINT_PTR RetryTrayTimer = 2;       // Tray: retries a refused add while the shell starts
constexpr UINT_PTR DesktopWatchTimer = 3;    // DesktopChange: the once-a-second look at the desktop
constexpr UINT_PTR ShellLookTimer = 4;       // MainWindow: the look a burst of TaskbarCreated owes
constexpr UINT_PTR HideTimer = 5;            // HerdRest: ends a hide for an hour
constexpr UINT_PTR MenuForegroundTimer = 6;  // MainWindow: keeps the open tray menu in front

// Private messages of the main window.
constexpr UINT TrayCallbackMsg = WM_USER;      // the shell: the tray icon's callback; lParam is the mouse message
constexpr UINT ShowMenuMsg = WM_USER + 1;      // MainWindow to itself: show the menu at the cursor
constexpr UINT OpenSettingsMsg = WM_USER + 2;  // a second copy: open the settings dialog
constexpr UINT ToggleHideMsg = WM_USER + 3;    // a copy started with /hide: hide the herd or bring it back
constexpr UINT TogglePauseMsg = WM_USER + 4;   // a copy started with /pause: pause the herd or let it go on
constexpr UINT NativeWindowsMsg = WM_USER + 5; // NativeWindows' reader: the Linux desktop's windows moved; the props repaint
constexpr UINT MainQueueMarkMsg = WM_USER + 8; // the workers (MainQueue): every message posted before it has been handled
constexpr UINT SessionServicesReadyMsg = WM_USER + 9;  // RestWatch's wait on a pool thread: the terminal services are ready
constexpr UINT CaptureRefusedMsg = WM_USER + 10;       // start-up to the loop: the system refused the capture exclusion

// No two timers, and no two messages, share a number.
namespace main_window_ids {

constexpr UINT_PTR Timers[] = {RetryTrayTimer, DesktopWatchTimer, ShellLookTimer, HideTimer,
                               MenuForegroundTimer};
constexpr UINT Messages[] = {TrayCallbackMsg,  ShowMenuMsg,      OpenSettingsMsg,         ToggleHideMsg,
                             TogglePauseMsg,   NativeWindowsMsg, MainQueueMarkMsg,        SessionServicesReadyMsg,
                             CaptureRefusedMsg};

template <typename T, std::size_t N>
constexpr bool Distinct(const T (&ids)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (ids[i] == ids[j]) return false;
        }
    }
    return true;
}

static_assert(Distinct(Timers), "two of the main window's timers share an id");
static_assert(Distinct(Messages), "two of the main window's private messages share a number");

}  // namespace main_window_ids
