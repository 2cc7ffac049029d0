// The one routine for a change of the desktop, and the slow look that
// notices a change that no message told of.
#include "app/DesktopChange.h"

#include "app/MonitorMemory.h"
#include "platform/DesktopModel.h"
#include "sim/RaisedDesktop.h"
#include "sim/ScreenBounds.h"
#include "sim/World.h"
#include "ui/MonitorFit.h"
#include "ui/PropWindows.h"

namespace {

// The windows that go back to a monitor that comes back, and where each
// stood at the last look, before the desktop changed (the system may move
// a window off a monitor that goes before the program hears of it). Main
// thread only.
constexpr int MostSeen = MonitorMemory::MostWindows;

struct Seen {
    HWND window;
    RECT rect;
};

MonitorMemory memory;
Seen seen[MostSeen];
int seenCount = 0;

void See(HWND window) {
    RECT r = {};
    if (!window || seenCount >= MostSeen || !GetWindowRect(window, &r)) return;
    seen[seenCount++] = Seen{window, r};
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
        SetWindowPos(window, DesktopLevel(window), target.x, target.y, 0, 0,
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

BOOL CALLBACK SeeDialog(HWND window, LPARAM) {
    if (IsWindowVisible(window) && IsDialog(window)) See(window);
    return TRUE;
}

// The props and the open dialogs where they stand now, for the next change.
void SeeWindows() {
    seenCount = 0;
    See(EggWindow);
    See(BreadWindow);
    EnumThreadWindows(GetCurrentThreadId(), SeeDialog, 0);
}

bool Dragged(HWND window) {
    return (window == EggWindow && EggState.dragging == 1) || (window == BreadWindow && BreadState.dragging == 1);
}

// Before the windows are brought back: those on a monitor that went are
// remembered by where they stood at the last look.
void RememberWhatStoodOnMonitorsThatWent(const DesktopLayout& before, const DesktopLayout& after) {
    for (int i = 0; i < seenCount; ++i) {
        RememberIfItsMonitorWent(memory, before, after, seen[i].window, seen[i].rect);
    }
}

void MoveBack(HWND window, POINT to) {
    const bool prop = window == EggWindow || window == BreadWindow;
    SetWindowPos(window, prop ? DesktopLevel(window) : nullptr, to.x, to.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (prop ? SWP_NOCOPYBITS : SWP_NOZORDER));
    RECT r = {};
    if (!GetWindowRect(window, &r)) return;
    if (window == EggWindow) {
        EggPos.x = r.left;
        EggPos.y = r.top;
    } else if (window == BreadWindow) {
        BreadPos.x = r.left;
        BreadPos.y = r.top;
    }
}

// After they were brought back: a remembered window notes where it was
// put, and one whose monitor came back goes back to its place there, unless
// the user moved it meanwhile or is dragging it now.
void ReturnWhatStoodOnMonitorsThatCame(const DesktopLayout& after) {
    for (MonitorMemory::Entry& e : memory.entries) {
        const HWND window = e.window;
        if (!window) continue;
        RECT r = {};
        if (!IsWindow(window) || !GetWindowRect(window, &r) || Dragged(window)) {
            Forget(memory, window);
            continue;
        }
        POINT to = {};
        if (WhereItReturns(memory, after, window, r, to)) {
            if (to.x != r.left || to.y != r.top) MoveBack(window, to);
            continue;
        }
        NotePlaced(memory, window, POINT{r.left, r.top});
    }
}

}  // namespace

void NotePropPlaced(HWND window) {
    RECT r = {};
    if (!window || !GetWindowRect(window, &r)) return;
    for (int i = 0; i < seenCount; ++i) {
        if (seen[i].window == window) {
            seen[i].rect = r;
            return;
        }
    }
    See(window);
}

void WatchDesktop(HWND mainWindow) {
    RemeasureDesktop();
    if (screenBounds) screenBounds->Remeasure();
    SeeWindows();
    SetTimer(mainWindow, DesktopWatchTimer, DesktopWatchPeriod, nullptr);
}

void LookAtDesktop() {
    DesktopLayout published;
    ReadDesktop(published);
    DesktopLayout now;
    MeasureDesktop(now);
    if (SameDesktop(now, published)) {
        KeepPropsOnScreen(MonitorsOf(now));
        SeeWindows();
        return;
    }
    OnDesktopChanged();
}

// The desktop model is published first: every creature takes the new
// monitors, their scales included, at its next move.
void OnDesktopChanged() {
    DesktopLayout before;
    ReadDesktop(before);
    DesktopLayout after;
    MeasureDesktop(after);
    PublishDesktop(after);
    const MonitorList monitors = MonitorsOf(after);
    if (screenBounds) screenBounds->Remeasure();
    SmellRadiusSq = ComputeSmellRadiusSq();
    RememberWhatStoodOnMonitorsThatWent(before, after);
    KeepPropsOnScreen(monitors);
    KeepDialogsOnScreen(monitors);
    ReturnWhatStoodOnMonitorsThatCame(after);
    SeeWindows();
    DesktopChanges = DesktopChanges + 1;
}
