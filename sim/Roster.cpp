// The roster of twenty records, the objects that come with the first record
// and go with the last, and each record's worker thread: start, loop, stop.
#include "sim/Scurrik.h"

#include "platform/ThreadStack.h"
#include "settings/Settings.h"
#include "sim/MainQueue.h"
#include "sim/Resting.h"
#include "sim/ScreenBounds.h"
#include "sim/World.h"

int SharedUsers = 0;
CRITICAL_SECTION WindowLock;
std::atomic<HWND> DesktopIconView{nullptr};

// Constructed at static initialisation, records 0 to 19 in order, before the
// entry point runs; destroyed in reverse order after it returns.
Scurrik ScurrikTable[ScurrikCount];

namespace {

// The index of the last window that FindScurrikByWindow found, or -1. One
// word: the window is the record's own `window`, which never changes once
// bound, so the pair is read and written as a unit.
Relaxed<int> lookupCache(-1);

// Icon views that the shell had before it restarted, newest first; written
// by the main thread in RefreshDesktopIconView, read by the workers. A shell
// restarts rarely; a creature that rested through more restarts than this
// holds is taken for one that has landed and looks ahead again.
constexpr int FormerViewCount = 4;
std::atomic<HWND> formerIconViews[FormerViewCount] = {};

// A worker lives on a few KB of stack; the rest, which Wine has cleared and
// so made resident, goes back before the first wait.
DWORD WINAPI WorkerEntry(void* parameter) {
    ReleaseUnusedStack();
    return static_cast<Scurrik*>(parameter)->Run();
}

bool HasClass(HWND window, const char* className) {
    char name[64] = {};
    return window && GetClassNameA(window, name, sizeof name) > 0 && lstrcmpiA(name, className) == 0;
}

// The desktop's icons live in a list view inside "SHELLDLL_DefView", which
// the shell puts under its "Progman" window, or under one of the "WorkerW"
// windows behind it once a wallpaper slide show or a Win+Tab has run.
BOOL CALLBACK FindWorkerWithView(HWND window, LPARAM result) {
    if (HasClass(window, "WorkerW") && HasClass(GetWindow(window, GW_CHILD), "SHELLDLL_DefView")) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindDesktopIconView() {
    HWND host = GetShellWindow();
    if (!HasClass(GetWindow(host, GW_CHILD), "SHELLDLL_DefView")) {
        HWND worker = nullptr;
        EnumWindows(FindWorkerWithView, reinterpret_cast<LPARAM>(&worker));
        if (worker) host = worker;
    }
    if (!host) return nullptr;
    HWND view = GetWindow(host, GW_CHILD);
    return view ? GetWindow(view, GW_CHILD) : nullptr;
}

bool IsBelowWindows(HWND reference) {
    if (reference == DesktopIconView.load()) return true;
    for (const std::atomic<HWND>& former : formerIconViews) {
        if (reference == former.load()) return true;
    }
    return false;
}

// The former views are recorded before the new one is published, so that a
// worker that reads the new view finds the old one among the former.
void RefreshDesktopIconView() {
    const HWND found = FindDesktopIconView();
    const HWND current = DesktopIconView.load();
    if (found == current) return;
    for (int i = FormerViewCount - 1; i > 0; --i) formerIconViews[i].store(formerIconViews[i - 1].load());
    formerIconViews[0].store(current);
    DesktopIconView.store(found);
}

Scurrik::Scurrik() {
    if (SharedUsers++ == 0) {
        InitializeCriticalSection(&WindowLock);
        CreateHerdEvents();
        DesktopIconView = FindDesktopIconView();
        screenBounds = new ScreenBounds();
    }
}

// Every worker has been stopped by the shutdown before the records go.
Scurrik::~Scurrik() {
    if (stopEvent) CloseHandle(stopEvent);
    if (startleEvent) CloseHandle(startleEvent);
    if (--SharedUsers == 0) {
        DeleteCriticalSection(&WindowLock);
        CloseHerdEvents();
        delete screenBounds;
        screenBounds = nullptr;
    }
}

// Main thread, for a record whose worker is not running. An Unborn creature
// ticks at exactly Interval until its first hatching draws its own period.
void Scurrik::Start() {
    tickInterval = settings.Interval;
    if (!stopEvent) {
        stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } else {
        ResetEvent(stopEvent);
    }
    if (!startleEvent) startleEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (thread) CloseHandle(thread);
    thread = CreateThread(nullptr, 0, WorkerEntry, this, 0, nullptr);
    SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
}

// One tick per wake: on the time-out of the creature's own period, on a
// startle, or on a failed wait. A stop wins over a startle signalled with it,
// because the wait reports the first of two signalled events. The first wake
// after the main thread has noticed a change of the desktop looks whether the
// creature is still on the screen (an unborn one is hidden and hatches on it).
// While the herd rests the worker rests with it; a rest that begins during
// the wait ends it at once, and no tick follows.
// While the main thread's posted messages are behind, the tick waits for
// them (AwaitMainQueue).
std::uint32_t Scurrik::Run() {
    std::uint32_t desktopSeen = DesktopChanges;
    for (;;) {
        if (HerdResting) {
            if (!Rest()) return 0;
            // Back from a rest, the creature takes its place afresh.
            RestackAtNextPlacement(static_cast<int>(this - ScurrikTable));
            continue;
        }
        const HANDLE events[3] = {stopEvent, startleEvent, HerdRestEvent};
        if (WaitForMultipleObjects(3, events, FALSE, TickWait(tickInterval)) == WAIT_OBJECT_0) {
            return 0;
        }
        if (HerdResting) continue;
        if (!AwaitMainQueue(stopEvent)) return 0;
        if (HerdResting) continue;
        const std::uint32_t changes = DesktopChanges;
        if (changes != desktopSeen) {
            desktopSeen = changes;
            if (state != ScurrikState::Unborn) KeepOnScreen();
        }
        Tick();
    }
}

// One wait of a resting worker, with no time-out: it ends on a stop (false),
// on the herd's wake, or on a startle. A creature struck while the herd is
// paused plays its ending at once, as it would running, and then rests
// unborn: the user's click is answered, and nobody hatches until the herd
// goes on. A hidden herd's window is hidden here too, in case this worker's
// last tick showed it (a hatching) after the main thread hid the herd.
// A wait that fails waits out one period on the stop event alone, so that a
// broken handle costs no busy loop.
bool Scurrik::Rest() {
    if (HerdHidden && IsWindowVisible(window)) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    const HANDLE events[3] = {stopEvent, HerdWakeEvent, startleEvent};
    const DWORD woke = WaitForMultipleObjects(3, events, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) return false;
    if (woke == WAIT_OBJECT_0 + 2) {
        if (state == ScurrikState::Stricken) Tick();
        return true;
    }
    if (woke == WAIT_FAILED) return WaitForSingleObject(stopEvent, TickWait(tickInterval)) != WAIT_OBJECT_0;
    return true;
}

// Never on the main thread while the worker runs: the worker may be waiting
// for the main thread inside a window call. The handle is left open for the
// stopper, which waits on it again and then closes it.
void Scurrik::StopThread() {
    const HANDLE worker = thread;
    if (!worker) return;
    RequestStop();
    WaitForSingleObject(worker, INFINITE);
    thread = nullptr;
}

// Tells a running worker to end, without waiting for it: a stopper that has
// several records to stop tells them all first, so that the workers still
// to be stopped stop moving their windows and no longer keep the main thread
// busy while each stop waits for it.
void Scurrik::RequestStop() {
    const HANDLE worker = thread;
    if (!worker) return;
    SetThreadPriority(worker, THREAD_PRIORITY_NORMAL);
    SetEvent(stopEvent);
}

void Scurrik::Stop() {
    StopThread();
    state.Exchange(ScurrikState::Unborn);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    PlacedAtBottom(static_cast<int>(this - ScurrikTable));
}

DWORD TickWait(std::uint32_t period) {
    return period == INFINITE ? INFINITE - 1 : period;
}

int FindScurrikByWindow(HWND window) {
    if (!window) return -1;
    const int cached = lookupCache;
    if (cached >= 0 && ScurrikTable[cached].window == window) return cached;
    for (int i = 0; i < ScurrikCount; ++i) {
        if (ScurrikTable[i].window == window) {
            lookupCache = i;
            return i;
        }
    }
    return -1;
}
