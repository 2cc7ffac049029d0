#include "app/Shutdown.h"

#include "app/Shell.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "sim/Scurrik.h"

namespace {

// Written on the main thread by StartShutdown; the thread is never waited for.
HANDLE ShutdownThread = nullptr;

// Set on the main thread when the shutdown starts or the loop has ended.
bool closing = false;

// Stops every running creature, records 0 to NumberOfScurrik - 1 in order,
// and waits for their workers. Never on the main thread: a worker may be
// waiting for the main thread inside a window call, and Stop hides the
// window, which needs the main thread too.
void StopAllCreatures() {
    // A stop of surplus creatures from the settings dialog finishes first,
    // and none starts afterwards, so that no record is stopped by two threads
    // and no handle is closed while another thread waits on it.
    FinishPendingStops();
    HANDLE waitList[ScurrikCount] = {};
    DWORD waiting = 0;
    const std::uint32_t count = settings.NumberOfScurrik;
    // All workers are told at once, so that the shutdown takes about as long
    // as the slowest stop rather than the sum of twenty.
    for (Scurrik& record : ScurrikTable) record.RequestStop();
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(ScurrikCount); ++i) {
        Scurrik& record = ScurrikTable[i];
        const HANDLE worker = record.thread;
        // Records at or above the count are stopped already, unless a count
        // lowered by a dialog just as the shutdown began had no stopper left
        // to stop them: those are stopped here too.
        if (i >= count && !worker) continue;
        if (worker) waitList[waiting++] = worker;
        record.Stop();
    }
    // Stop has waited for each worker already: this returns at once.
    if (waiting > 0) WaitForMultipleObjects(waiting, waitList, TRUE, INFINITE);
    for (DWORD i = 0; i < waiting; ++i) CloseHandle(waitList[i]);
}

DWORD WINAPI ShutdownProc(void*) {
    StopAllCreatures();
    PostMessageA(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

DWORD WINAPI StopAfterLoopProc(void*) {
    StopAllCreatures();
    return 0;
}

// Waits for a thread while serving this thread's windows: the workers' window
// calls complete only when the main thread handles their messages.
void WaitServingWindows(HANDLE thread) {
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

bool AnyCreatureRuns() {
    for (const Scurrik& record : ScurrikTable) {
        if (record.thread) return true;
    }
    return false;
}

}  // namespace

// Only the first request starts a shutdown: two stopping threads would stop
// the same records at once and close the same handles twice.
void StartShutdown() {
    closing = true;
    if (ShutdownThread) return;
    const HANDLE thread = CreateThread(nullptr, 0, ShutdownProc, nullptr, 0, nullptr);
    ShutdownThread = thread;
}

bool Closing() {
    return closing;
}

void StopCreaturesAfterLoop() {
    closing = true;
    // A shutdown under way (a direct close may overtake it) finishes first.
    if (ShutdownThread) WaitServingWindows(ShutdownThread);
    if (!AnyCreatureRuns()) return;
    const HANDLE stopper = CreateThread(nullptr, 0, StopAfterLoopProc, nullptr, 0, nullptr);
    if (!stopper) return;
    WaitServingWindows(stopper);
    CloseHandle(stopper);
}
