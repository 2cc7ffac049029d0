#include "app/Shutdown.h"

#include <atomic>

#include "app/Shell.h"
#include "app/Tray.h"
#include "settings/Settings.h"
#include "settings/StopSurplus.h"
#include "sim/Scurrik.h"

namespace {

// Written on the main thread by StartShutdown; the thread is never waited
// for, except by the main thread after its loop.
HANDLE ShutdownThread = nullptr;

// A shutdown has begun (StartShutdown, or the stop after the loop): the
// program is closing, and no other shutdown starts. Main thread only.
bool closing = false;

// Set by the shutdown thread once it has stopped the creatures, just before
// it asks the main window to close; read by the main window's close, and
// by the stop after the loop, which has nothing left to do when every stop
// succeeded (allStopped).
std::atomic<bool> creaturesStopped{false};
std::atomic<bool> allStopped{false};

// Waits until a thread has ended. The main thread serves its windows
// meanwhile: the workers' window calls complete only when it handles their
// messages. False when the wait itself failed.
bool AwaitEnd(HANDLE thread, bool serveWindows) {
    if (!serveWindows) return WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0;
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) return true;
        if (woke != WAIT_OBJECT_0 + 1) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

DWORD WINAPI ShutdownProc(void*) {
    allStopped.store(StopAllCreatures(false));
    creaturesStopped.store(true);
    PostMessageA(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

}  // namespace

bool StopAllCreatures(bool serveWindows) {
    // A stop of surplus creatures from the settings dialog finishes first,
    // and none starts afterwards, so that no record is stopped by two threads
    // and no handle is closed while another thread waits on it.
    const HANDLE stopper = EndCountChanges();
    if (stopper && !AwaitEnd(stopper, serveWindows)) return false;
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
        if (worker) {
            waitList[waiting++] = worker;
            // Stop then waits for nothing: on the main thread its own wait
            // would keep the worker's window calls from being served.
            if (!AwaitEnd(worker, serveWindows)) return false;
        }
        record.Stop();
    }
    // Stop has waited for each worker already: this returns at once.
    if (waiting > 0) WaitForMultipleObjects(waiting, waitList, TRUE, INFINITE);
    for (DWORD i = 0; i < waiting; ++i) CloseHandle(waitList[i]);
    return true;
}

// Only the first request starts a shutdown: two stopping threads would stop
// the same records at once and close the same handles twice. Where no
// thread can be made, the loop ends instead, and the stop after it does the
// work on this thread.
void StartShutdown() {
    if (closing) return;
    closing = true;
    ShutdownThread = CreateThread(nullptr, 0, ShutdownProc, nullptr, 0, nullptr);
    if (!ShutdownThread) PostQuitMessage(0);
}

bool Closing() {
    return closing;
}

bool CreaturesStopped() {
    return creaturesStopped.load();
}

bool StopCreaturesAfterLoop() {
    closing = true;
    // A shutdown under way (a quit message may overtake it) finishes first;
    // one that stopped everything leaves nothing to do.
    if (ShutdownThread) {
        if (!AwaitEnd(ShutdownThread, true)) return false;
        if (allStopped.load()) return true;
    }
    return StopAllCreatures(true);
}

void FinishAfterLoop() {
    RemoveTray();
    if (!StopCreaturesAfterLoop()) ExitProcess(0);
}
