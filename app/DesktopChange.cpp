// The one routine for a change of the desktop, and the slow look that
// notices a change that no message told of.
#include "app/DesktopChange.h"

#include "platform/MonitorTable.h"
#include "sim/ScreenBounds.h"
#include "sim/World.h"
#include "ui/MonitorFit.h"
#include "ui/PropWindows.h"

namespace {

// The desktop at the last look. Main thread only.
MonitorList lastMonitors;
RECT lastDesktop = {};

RECT DesktopRect() {
    RECT r = {};
    GetWindowRect(GetDesktopWindow(), &r);
    return r;
}

void Remember(const MonitorList& monitors) {
    lastMonitors = monitors;
    lastDesktop = DesktopRect();
}

// A prop goes back wholly onto a monitor; its position variable then holds
// where its window really stands, which the system may have chosen. A prop
// being dragged is the user's: it follows the pointer, which stays on the
// screen.
void KeepPropOnScreen(HWND window, const PropState& state, SharedPoint& position,
                      const MonitorList& monitors) {
    if (!window || state.dragging == 1) return;
    RECT r = {};
    if (!GetWindowRect(window, &r)) return;
    const POINT target = WhereItGoesBack(r, monitors);
    if (target.x != r.left || target.y != r.top) {
        SetWindowPos(window, HWND_BOTTOM, target.x, target.y, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        GetWindowRect(window, &r);
    }
    if (position.x != r.left) position.x = r.left;
    if (position.y != r.top) position.y = r.top;
}

void KeepPropsOnScreen(const MonitorList& monitors) {
    KeepPropOnScreen(EggWindow, EggState, EggPos, monitors);
    KeepPropOnScreen(BreadWindow, BreadState, BreadPos, monitors);
}

bool IsDialog(HWND window) {
    char name[16] = {};
    return GetClassNameA(window, name, sizeof name) > 0 && lstrcmpA(name, "#32770") == 0;
}

// The settings dialog and the About boxes are the main thread's windows of
// the dialog class; an open one goes back onto a monitor's work area.
BOOL CALLBACK KeepDialogOnScreen(HWND window, LPARAM data) {
    if (!IsWindowVisible(window) || !IsDialog(window)) return TRUE;
    const MonitorList& monitors = *reinterpret_cast<const MonitorList*>(data);
    RECT r = {};
    if (!GetWindowRect(window, &r)) return TRUE;
    const POINT target = WhereItGoesBack(r, monitors);
    if (target.x != r.left || target.y != r.top) {
        SetWindowPos(window, nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void KeepDialogsOnScreen(const MonitorList& monitors) {
    EnumThreadWindows(GetCurrentThreadId(), KeepDialogOnScreen,
                      reinterpret_cast<LPARAM>(&monitors));
}

}  // namespace

void WatchDesktop(HWND mainWindow) {
    Remember(CurrentMonitors());
    if (screenBounds) screenBounds->Remeasure();
    SetTimer(mainWindow, DesktopWatchTimer, DesktopWatchPeriod, nullptr);
}

void LookAtDesktop() {
    const MonitorList monitors = CurrentMonitors();
    const RECT desktop = DesktopRect();
    if (monitors == lastMonitors && EqualRect(&desktop, &lastDesktop)) {
        KeepPropsOnScreen(monitors);
        return;
    }
    OnDesktopChanged();
}

void OnDesktopChanged() {
    const MonitorList monitors = CurrentMonitors();
    Remember(monitors);
    if (screenBounds) screenBounds->Remeasure();
    // The creatures take the scale of a monitor that came or changed at
    // their next move, not at the table's next periodic look.
    RefreshMonitorTable();
    SmellRadiusSq = ComputeSmellRadiusSq();
    KeepPropsOnScreen(monitors);
    KeepDialogsOnScreen(monitors);
    DesktopChanges = DesktopChanges + 1;
}
