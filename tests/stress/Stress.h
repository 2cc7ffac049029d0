// What the stress tests measure of the running program from outside, how long
// they run, and the watch over a shutdown.
//
// Times that the pass conditions bound ("ends within a second") are taken
// from what the system recorded, not from when this process got to look:
// the request is stamped just before it is sent, and the end is the exit time
// that the system keeps for the process, so a test process that is slow to
// wake on a loaded machine cannot make the program look slow.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Driver.h"

namespace stress {

// The long form runs when SCURRIK_STRESS=long (tools/stress.sh --long);
// otherwise the short form, which tools/test.sh runs.
bool LongForm();
int ByForm(int shortValue, int longValue);
// SCURRIK_STRESS_SECONDS, if set, overrides `fallback` (seconds of a soak).
int SecondsOr(int fallback);

// One look at the program's resources. The handle and thread counts come
// from the system's process list, which Wine keeps too; the USER and GDI
// object counts from GetGuiResources, which Wine leaves unimplemented (0),
// where the count of the process's windows stands in for the USER objects
// and private bytes catch what a GDI leak would cost. Private bytes are the
// commit charge (PagefileUsage); Wine reports the resident anonymous memory.
struct Sample {
    DWORD atMs = 0;  // since the watch began
    DWORD handles = 0;
    DWORD threads = 0;
    DWORD windows = 0;
    DWORD userObjects = 0;
    DWORD gdiObjects = 0;
    std::uint64_t privateBytes = 0;
};
Sample Measure(HANDLE process, DWORD processId);

// One of the sample's numbers, with a name and the growth it may show after
// the warm-up.
struct Gauge {
    const char* name;
    std::function<std::uint64_t(const Sample&)> value;
    std::uint64_t margin;
};
std::vector<Gauge> ResourceGauges();

// Whether a gauge has stopped growing: no sample after the warm-up (the
// first `warmUp` samples) exceeds the last sample of the warm-up by more
// than the margin. A leak of one object per tick, per paint or per life
// fails it within a minute, also one that the system caps later (a full
// handle table stops the growth, but only after the warm-up); the noise of
// heap and cache sizes stays below the margins.
bool StopsGrowing(const std::vector<Sample>& samples, size_t warmUp, const Gauge& gauge,
                  std::string& why);

// Whether the window's thread answers a message within `timeoutMs`. The
// time-out is kept by the system, which ends the wait when it runs out.
bool Answers(HWND window, DWORD timeoutMs = 1000);

// The system time now, as the process times are kept.
FILETIME Now();
// Milliseconds between two system times (negative if `to` is earlier).
long long Between(const FILETIME& from, const FILETIME& to);
// Milliseconds from `since` to the exit time the system recorded for the
// process, or -1 while it runs.
long long ExitDelay(HANDLE process, const FILETIME& since);
// Milliseconds from the process's creation to its exit, or -1 while it runs.
long long Lifetime(HANDLE process);

// The outcome of a shutdown, watched from the request to the process's end.
struct Shutdown {
    long exitCode = -1;          // -1: still running at the deadline
    long long endedAfterMs = -1; // request to exit, by the system's clocks
    // A creature window was seen visible after the main window had gone.
    bool creatureShownAfterMain = false;
    int mostVisibleAtRequest = 0;
};
// Stamps the time, runs `request`, then watches the program's windows until
// the process ends (deadline 15 s; the program is killed after it).
Shutdown WatchShutdown(e2e::Program& program, const std::function<void()>& request);

}  // namespace stress
