// ApplyCreatureCount, StopSurplus and EndCountChanges: who may start or stop
// which record, decided under one short lock.
#include "settings/StopSurplus.h"

#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "sim/Scurrik.h"

namespace {

// Guards everything below. Held only for a few plain reads and writes, for
// Start (which waits for nothing) and for the creation of the stopper; never
// across a stop, a wait or a window call. So the main thread, which takes it
// in ApplyCreatureCount, is never held up by a stop in progress.
SRWLOCK countLock = SRWLOCK_INIT;

// Record i is being stopped by the stopper: written by the stopper, read by
// the main thread, which then leaves the record alone.
bool stopping[ScurrikCount] = {};

// A stopper has been created and has not yet found its work done: set by the
// main thread when it creates one, cleared by the stopper as it ends.
bool stopperActive = false;

// The shutdown has begun: no record is started or restarted any more and no
// new stopper is created. Set by EndCountChanges for the shutdown.
bool shuttingDown = false;

// The last stopper's handle. The main thread closes the previous one when it
// creates the next; once the shutdown has begun it is never closed, so the
// shutdown thread can wait on it. The last one stays open until the end.
HANDLE SurplusThread = nullptr;

// The main thread's message-only window that restarts a record whose stop
// ended after the count rose above it again. Created by the main thread
// before the first stopper, which only posts to it; no stopper starts
// without it, since a record that the stopper stopped could then be left
// stopped for good.
HWND countWindow = nullptr;

constexpr UINT ApplyCountMsg = WM_APP;

class CountLockHolder {
public:
    CountLockHolder() { AcquireSRWLockExclusive(&countLock); }
    ~CountLockHolder() { ReleaseSRWLockExclusive(&countLock); }
    CountLockHolder(const CountLockHolder&) = delete;
    CountLockHolder& operator=(const CountLockHolder&) = delete;
};

// NumberOfScurrik, kept within the roster.
int TargetCount() {
    const std::uint32_t count = settings.NumberOfScurrik;
    return count < static_cast<std::uint32_t>(ScurrikCount) ? static_cast<int>(count) : ScurrikCount;
}

// The lowest record at or above `from` that has a worker and is not being
// stopped, or -1. Under countLock.
int LowestRunningFrom(int from) {
    for (int i = from; i < ScurrikCount; ++i) {
        if (!stopping[i] && ScurrikTable[i].thread) return i;
    }
    return -1;
}

// A stop that the stopper finished told the main thread to look again.
LRESULT OnApplyCount() {
    ApplyCreatureCount();
    return 0;
}

LRESULT CALLBACK CountWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case ApplyCountMsg:
        return OnApplyCount();
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void CreateCountWindow() {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CountWndProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = L"ScurrikCount";
    RegisterClassW(&windowClass);
    countWindow = CreateWindowExW(0, L"ScurrikCount", L"ScurrikCount", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, module, nullptr);
}

// Takes the next record to stop and marks it, or clears stopperActive and
// answers -1 when nothing at or above the count runs any more.
int TakeNextSurplus() {
    CountLockHolder hold;
    const int index = LowestRunningFrom(TargetCount());
    if (index < 0) {
        stopperActive = false;
    } else {
        stopping[index] = true;
    }
    return index;
}

// Unmarks a stopped record; answers whether the count now wants it running
// again, which only the main thread may act on.
bool ReleaseStopped(int index) {
    CountLockHolder hold;
    stopping[index] = false;
    return !shuttingDown && index < TargetCount();
}

}  // namespace

void ApplyCreatureCount() {
    if (!countWindow) CreateCountWindow();
    CountLockHolder hold;
    if (shuttingDown) return;
    const int target = TargetCount();
    for (int i = 0; i < target; ++i) {
        if (!stopping[i] && !ScurrikTable[i].thread) ScurrikTable[i].Start();
    }
    if (stopperActive || LowestRunningFrom(target) < 0) return;
    // If the window or the thread cannot be made, the creatures above the
    // count keep running until the count changes again, when both are
    // tried anew.
    if (!countWindow) return;
    if (SurplusThread) CloseHandle(SurplusThread);
    SurplusThread = CreateThread(nullptr, 0, StopSurplus, nullptr, 0, nullptr);
    stopperActive = SurplusThread != nullptr;
}

DWORD WINAPI StopSurplus(void*) {
    for (;;) {
        const int index = TakeNextSurplus();
        if (index < 0) return 0;
        // Whoever stops a record closes its worker's handle, which Stop
        // leaves open.
        Scurrik& record = ScurrikTable[index];
        const HANDLE worker = record.thread;
        record.Stop();
        if (worker) CloseHandle(worker);
        if (ReleaseStopped(index)) PostMessageW(countWindow, ApplyCountMsg, 0, 0);
    }
}

HANDLE EndCountChanges() {
    CountLockHolder hold;
    shuttingDown = true;
    // Also a stopper that has just found its work done may still be on its
    // way out; waiting on an ended thread returns at once.
    return SurplusThread;
}
