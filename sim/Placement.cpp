// Where a creature window goes after each move: at the bottom of the z-order,
// under every application window, or topmost after a flight over the windows
// until the creature is back over the desktop.
#include "sim/Scurrik.h"

#include "platform/ShellDesktop.h"
#include "settings/Settings.h"
#include "sim/MainQueue.h"
#include "sim/RaisedDesktop.h"
#include "sim/World.h"

// Worker thread. A creature that has crossed onto a monitor of another scale
// takes its size there first (FollowMonitorScale); the one move then sizes
// the window too. WindowLock keeps the reading of the z-order (the window
// ahead, the walk below) and the restacking of this creature from interleaving
// with another creature's. The calls complete only once the main thread has
// served the window, so no window procedure may take the lock. Moves made
// inside an ending sequence wait their turn behind the main thread's posted
// messages too (AwaitMainQueue); on a stop request the move is left out.
void Scurrik::PlaceWindow() {
    if (!AwaitMainQueue(stopEvent)) return;
    const bool resized = FollowMonitorScale();
    EnterCriticalSection(&WindowLock);
    UpdateReference();
    const HWND own = window;
    if (settings.Draw) {
        // Shrinking to nothing first makes the window vanish from its old
        // place before it is shown, whole, at the new one; the place in the
        // z-order is taken after that, as it may be next to this window.
        SetWindowPos(own, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        SetWindowPos(own, InsertAfter(), x, y, size, size, SWP_NOACTIVATE | SWP_NOCOPYBITS);
    } else {
        const HWND insertAfter = InsertAfter();
        if (resized) {
            SetWindowPos(own, insertAfter, x, y, size, size, SWP_NOACTIVATE | SWP_NOCOPYBITS);
        } else {
            SetWindowPos(own, insertAfter, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        }
    }
    InvalidateRect(own, nullptr, FALSE);
    LeaveCriticalSection(&WindowLock);
}

// A flier over the windows is above all of them. Once it is down again it
// follows the window just ahead (or, with none there, the first visible one
// below it) until that is the desktop; then it belongs under the windows and
// no longer looks ahead until its next flight. While a full-screen program or
// a presentation is in front, no creature stays above the windows: one that
// is drops under them at once.
void Scurrik::UpdateReference() {
    const bool flyingOver = settings.FlyOverWindow && state == ScurrikState::Flying;
    const HWND current = reference;
    const bool below = IsBelowWindows(current);
    if ((flyingOver || !below) && FullScreenInFrontNow()) {
        reference = DesktopIconView.load();
        return;
    }
    if (flyingOver) {
        reference = AboveAllWindows();
        return;
    }
    if (below) {
        // One that rested under an icon view of a shell that has restarted
        // since belongs under the new one.
        reference = DesktopIconView.load();
        return;
    }
    const HWND ahead = WindowAhead();
    if (ShowsDesktop(ahead)) {
        reference = DesktopIconView.load();
    } else {
        reference = ahead ? ahead : NextVisibleBelow(window);
    }
}

// The reference window itself never goes to the window manager: it only
// decides between the two places. Under the windows is the bottom, or just
// above the shell's desktop while the shell has raised it.
HWND Scurrik::InsertAfter() const {
    const HWND current = reference;
    if (current == AboveAllWindows()) return HWND_TOPMOST;
    if (IsBelowWindows(current)) return DesktopLevel(window);
    return HWND_TOPMOST;
}

HWND NextVisibleBelow(HWND w) {
    HWND top = w;
    for (HWND parent = GetParent(top); parent; parent = GetParent(parent)) top = parent;
    for (HWND next = GetWindow(top, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (IsWindowVisible(next)) return next;
    }
    return DesktopIconView.load();
}

// Under Wine, and on Windows before the shell has started, there is no icon
// view: a creature that reached the bare desktop would otherwise never come
// down. Where the icons are hidden, a point on the desktop shows the shell's
// window that holds the icon view, not the view. The shell's windows are
// also known by their classes, so that a shell that made its desktop after
// the icon view was looked up (at log-on, or soon after a restart) is the
// desktop all the same.
bool ShowsDesktop(HWND w) {
    if (!w) return false;
    if (w == DesktopWindow) return true;
    const HWND iconView = DesktopIconView.load();
    if (iconView) {
        if (w == iconView) return true;
        const HWND host = GetAncestor(iconView, GA_ROOT);
        if (host && GetAncestor(w, GA_ROOT) == host) return true;
    }
    return IsShellDesktop(w);
}
