// Where a creature window goes after each move: at the bottom of the z-order,
// under every application window, or topmost after a flight over the windows
// until the creature is back over the desktop.
#include "sim/Scurrik.h"

#include "platform/ShellDesktop.h"
#include "settings/Settings.h"
#include "sim/CoverClip.h"
#include "sim/MainQueue.h"
#include "sim/RaisedDesktop.h"
#include "sim/World.h"
#include "ui/CreaturePicture.h"

namespace {

// Where each creature window was last put in the z-order (HWND_TOPMOST,
// HWND_BOTTOM, or the place just above a raised desktop): written by its
// placement under WindowLock, and by the show or hide at the bottom of a
// hatching, a death or a stop (PlacedAtBottom), never at once with it; read
// by its placement. The windows are made at the bottom.
Relaxed<HWND> placedAfter[ScurrikCount] = {
    HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM,
    HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM,
    HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM, HWND_BOTTOM,
};
static_assert(ScurrikCount == 20, "one bottom for every creature window");

// Set by whoever moved a creature window in the z-order behind its
// placement's back (a hatching, a stop, the herd's wake, the raised
// desktop's look); taken by the creature's next placement.
Relaxed<std::int32_t> restackDue[ScurrikCount];

// Set by a hatching's worker before it sends ShowInPlaceMsg, and by a
// worker whose window may have been shown again since it last placed it
// before it posts the message to settle; taken by the window procedure.
Relaxed<std::int32_t> showAsked[ScurrikCount];
Relaxed<std::int32_t> settleAsked[ScurrikCount];
// Set by a show for the placement after it: its picture may raise the
// window again (Wine), so it asks for the settling too.
Relaxed<std::int32_t> settleNext[ScurrikCount];

bool IsTopmost(HWND window) {
    return (static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
}

void RestackCall(HWND window, HWND insertAfter) {
    RestackCalls = RestackCalls + 1;
    SetWindowPos(window, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A creature that leaves the windows' top for their bottom loses its
// topmost style too: HWND_BOTTOM clears it (as documented), but HWND_TOP
// keeps it (seen under Wine), and so may the place after a window that is
// not topmost; HWND_NOTOPMOST, the top of the windows that are not
// topmost, clears it first.
void Restack(int index, HWND window, HWND insertAfter) {
    if (insertAfter != HWND_TOPMOST && insertAfter != HWND_BOTTOM && IsTopmost(window)) {
        RestackCall(window, HWND_NOTOPMOST);
        if (insertAfter != HWND_TOP) RestackCall(window, insertAfter);
    } else {
        RestackCall(window, insertAfter);
    }
    placedAfter[index] = insertAfter;
}

// The looks left of each window's settling after a show (SettleInPlace);
// main thread only.
constexpr int SettleLooks = 30;
constexpr UINT SettlePeriod = USER_TIMER_MINIMUM;  // 10 ms
int settleLooks[ScurrikCount] = {};

// The first looks come at once: the X server's answer is there within a
// few milliseconds, and the raise is undone as soon as this thread has
// handled it (PeekMessage handles the driver's events and removes nothing).
constexpr int SpinLooks = 40;  // about 1 ms apart

// Only for a hatching's show, which the worker waits for: the looks let
// in the messages sent to this thread meanwhile, and the herd's show, made
// before its workers wake, must not let in a resting worker's hide.
void StartSettling(Scurrik& creature, int index, bool atOnce) {
    if (ZOrderIsDrawn()) return;  // not Wine: nothing raises the window
    const HWND window = creature.window;
    for (int i = 0; atOnce && i < SpinLooks && window; ++i) {
        const HWND above = GetWindow(window, GW_HWNDPREV);
        MSG pending;
        PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
        if (GetWindow(window, GW_HWNDPREV) != above && IsWindowVisible(window)) {
            Restack(index, window, creature.InsertAfter());
        }
        Sleep(1);
    }
    settleLooks[index] = SettleLooks;
    SetTimer(window, SettleTimer, SettlePeriod, nullptr);
}

// The z-order is taken only when it must change: the place asked for is
// another than the last one (a take-off, a landing, the raised desktop up
// or down), something else moved the window, or a window has come over a
// creature that belongs above every window (its last look found it
// covered). With Draw on, at every placement, as the thorough way of old.
bool MustRestack(const Scurrik& creature, int index, HWND insertAfter) {
    const bool due = restackDue[index].Exchange(0) != 0;
    if (due || settings.Draw || placedAfter[index] != insertAfter) return true;
    return insertAfter == HWND_TOPMOST && creature.lastProbe == ProbeResult::Covered;
}

// Wine's server moves a window up the z-order by itself, with no message to
// it: when the window's thread handles an exposure or a pointer crossing
// from the X server for a part that another window covers in the z-order,
// the window goes just above that window (its z-order is made to agree with
// what X shows; seen after a show, and still after the settling). A
// creature placed at the bottom then has that window right below it: the
// first shown windows below are this program's (the egg, or another
// creature, raised the same way) and then another program's window over the
// creature. A few of them are looked at, not the whole z-order below.
constexpr int ShownLooksBelow = 3;
bool RaisedOverAWindow(HWND window, const RECT& placed) {
    int shown = 0;
    for (HWND below = GetWindow(window, GW_HWNDNEXT); below && shown < ShownLooksBelow;
         below = GetWindow(below, GW_HWNDNEXT)) {
        if (!IsWindowVisible(below)) continue;
        ++shown;
        DWORD process = 0;
        GetWindowThreadProcessId(below, &process);
        if (process == GetCurrentProcessId()) continue;
        RECT over = {};
        RECT both = {};
        return GetWindowRect(below, &over) && IntersectRect(&both, &over, &placed);
    }
    return false;
}

}  // namespace

Relaxed<std::uint32_t> RestackCalls(0);

void RestackAtNextPlacement(int index) {
    if (index >= 0 && index < ScurrikCount) restackDue[index] = 1;
}

// The show and the place are two calls, with the window's own thread's
// events looked at between them: Wine's X11 driver raises a layered window
// that has its picture to the top of the z-order when it handles the X
// server's answer to its showing (seen inside a PeekMessage of the window's
// thread, whatever place or SWP_NOZORDER the show asked for), so the place
// comes after that. Elsewhere the look finds nothing to do.
void ShowInPlace(Scurrik& creature, bool settleAtOnce) {
    const HWND window = creature.window;
    const int index = static_cast<int>(&creature - ScurrikTable);
    if (!window || index < 0 || index >= ScurrikCount) return;
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    const HWND insertAfter = creature.InsertAfter();
    Restack(index, window, insertAfter);
    StartSettling(creature, index, settleAtOnce);
    // The first picture after the show may raise it again (Wine): that
    // placement asks for the settling once more.
    restackDue[index] = 0;
    settleNext[index] = ZOrderIsDrawn() ? 0 : 1;
}

// Wine's X11 driver shows a layered window only once it has both its
// picture and its show, and raises it to the top of the z-order when it
// handles the X server's answer, on the window's own thread, a moment later
// and without a message (seen after a show, and after the first picture
// that follows a show): for a while after either, the window's own thread
// takes the place again at each look, right after its events.
bool SettleInPlace(Scurrik& creature) {
    const int index = static_cast<int>(&creature - ScurrikTable);
    if (index < 0 || index >= ScurrikCount || settleLooks[index] <= 0) return false;
    --settleLooks[index];
    const HWND window = creature.window;
    if (window && IsWindowVisible(window)) Restack(index, window, creature.InsertAfter());
    return settleLooks[index] > 0;
}

void AskToSettle(Scurrik& creature) {
    const int index = static_cast<int>(&creature - ScurrikTable);
    if (index < 0 || index >= ScurrikCount) return;
    settleAsked[index] = 1;
    PostMessageA(creature.window, ShowInPlaceMsg, SettleAsk, 0);
}

void OnShowInPlaceMsg(Scurrik& creature, WPARAM kind) {
    const int index = static_cast<int>(&creature - ScurrikTable);
    if (index < 0 || index >= ScurrikCount) return;
    if (kind == SettleAsk) {
        if (settleAsked[index].Exchange(0) != 0) StartSettling(creature, index, false);
    } else if (showAsked[index].Exchange(0) != 0) {
        ShowInPlace(creature, true);
    }
}

void AskToShowInPlace(Scurrik& creature) {
    const int index = static_cast<int>(&creature - ScurrikTable);
    if (index < 0 || index >= ScurrikCount) return;
    showAsked[index] = 1;
    SendMessageA(creature.window, ShowInPlaceMsg, 0, 0);
}

void PlacedAtBottom(int index) {
    if (index < 0 || index >= ScurrikCount) return;
    placedAfter[index] = HWND_BOTTOM;
    restackDue[index] = 0;
}

// Worker thread. A creature that has crossed onto a monitor of another scale
// takes its size there first (FollowMonitorScale); the picture then comes at
// that size. WindowLock keeps the reading of the z-order (the window ahead,
// the walk below) and the restacking of this creature from interleaving
// with another creature's. No window procedure may take the lock: a
// restacking completes only once the main thread has served the window.
// Moves made inside an ending sequence wait their turn behind the main
// thread's posted messages too (AwaitMainQueue); on a stop request the move
// is left out. A walking step is one call: the picture and the new place go
// to the system together (ShowCreature); where the display draws windows
// out of the z-order (CoverClip.h), the picture is cut to what the z-order
// leaves of the creature, before it is shown.
void Scurrik::PlaceWindow() {
    if (!AwaitMainQueue(stopEvent)) return;
    FollowMonitorScale();
    EnterCriticalSection(&WindowLock);
    UpdateReference();
    const HWND own = window;
    const HWND insertAfter = InsertAfter();
    const int index = static_cast<int>(this - ScurrikTable);
    const RECT placed = {x, y, x + size, y + size};
    ShowOnlyUncovered(index, own, placed, insertAfter != HWND_TOPMOST);
    const bool shownAgain = index >= 0 && index < ScurrikCount &&
                            (settleNext[index].Exchange(0) != 0 || restackDue[index] != 0) &&
                            !ZOrderIsDrawn();
    const bool raised = insertAfter == HWND_BOTTOM && !ZOrderIsDrawn() && RaisedOverAWindow(own, placed);
    if (index >= 0 && index < ScurrikCount && (MustRestack(*this, index, insertAfter) || raised)) {
        Restack(index, own, insertAfter);
    }
    ShowCreature(*this, true);
    if (shownAgain) AskToSettle(*this);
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
