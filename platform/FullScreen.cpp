/*
 * Asks the shell first, then compares the foreground window's rectangle with its monitor's; a
 * query that fails counts as a no, and nothing is kept between calls.
 */
#include "platform/FullScreen.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/ShellDesktop.h"

namespace {

bool ShellSaysBusy() {
    QUERY_USER_NOTIFICATION_STATE state = QUNS_ACCEPTS_NOTIFICATIONS;
    if (FAILED(SHQueryUserNotificationState(&state))) return false;
    return state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN ||
           state == QUNS_PRESENTATION_MODE;
}

bool CoversItsMonitor(HWND window) {
    // Null for a window that touches no monitor, so it is not measured against the nearest one.
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoA(monitor, &info)) return false;
    RECT own = {};
    if (!GetWindowRect(window, &own)) return false;
    const RECT& screen = info.rcMonitor;
    // Overhang counts as covering: on a 1920 x 1080 monitor at 0,0 a window from -8,-8 to
    // 1928,1088 passes, one that ends at 1040 does not.
    return own.left <= screen.left && own.top <= screen.top && own.right >= screen.right &&
           own.bottom >= screen.bottom;
}

}  // namespace

bool FullScreenProgramInFront() {
    if (ShellSaysBusy()) return true;
    const HWND front = GetForegroundWindow();
    // The desktop covers every monitor, and is the foreground window when the
    // user has clicked on it.
    if (!front || IsShellDesktop(front)) return false;
    // A maximised window can reach past its monitor's edges and would pass the rectangle test, so
    // it is ruled out before.
    if (!IsWindowVisible(front) || IsIconic(front) || IsZoomed(front)) return false;
    return CoversItsMonitor(front);
}
