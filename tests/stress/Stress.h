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

// Liveness bounds: a program that hangs fails them, a loaded machine does
// not. Each lies ten times or more above the slowest figure seen on these
// machines (a shutdown with twenty creatures at Interval 1 and dialogs open
// took up to 1.3 s beside other test runs; the last of ten copies started at
// once ended 1.7 s after the start). The figures themselves are measured by
// the benchmarks (bench/run.sh) and printed by the tests.
constexpr long long ShutdownBoundMs = 15000;
constexpr long long HandOverBoundMs = 20000;
// The main window answers a message within this, also at Interval 1 with
// twenty creatures (the slowest answer seen: 0.7 s).
constexpr DWORD AnswerBoundMs = 10000;

// One look at the program's resources, each as the system counts it:
// - handles and threads: the system's process list, which Wine keeps too;
// - windows: the process's top-level, child and message-only windows;
// - GDI objects: GetGuiResources on Windows; Wine answers that with 0, and
//   there the used entries of the process's GDI handle table (GdiObjects);
// - USER objects: GetGuiResources on Windows; not measured under Wine, where
//   the windows stand for them (an icon or cursor that leaks also leaks the
//   bitmaps it holds, which the GDI count sees; a menu nothing sees);
// - private bytes: the commit charge (PagefileUsage); Wine reports the
//   resident anonymous memory.
// A count that could not be taken is 0.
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

// The GDI objects of another process. Windows counts them in GetGuiResources.
// Wine answers that with 0 but keeps a GDI handle table per process, 65536
// entries of 24 bytes at the address the process's PEB holds
// (GdiSharedHandleTable), whose used entries (a type other than 0) are the
// process's objects, its stock objects included. 0 when neither answers.
DWORD GdiObjects(HANDLE process);

// One of the sample's numbers, with a name and the growth it may show after
// the warm-up.
struct Gauge {
    const char* name;
    std::function<std::uint64_t(const Sample&)> value;
    std::uint64_t margin;
};
// The gauges that `first` shows to be measured here: USER objects only where
// the system counts them.
std::vector<Gauge> ResourceGauges(const Sample& first);

// Whether a gauge has stopped growing: no sample after the warm-up (the
// first `warmUp` samples) exceeds the last sample of the warm-up by more
// than the margin. A leak of one object per tick, per paint or per life
// fails it within a minute, also one that the system caps later (a full
// handle table stops the growth, but only after the warm-up); the noise of
// heap and cache sizes stays below the margins. A gauge that reads 0 was
// not measured, and fails: it could not have caught anything.
bool StopsGrowing(const std::vector<Sample>& samples, size_t warmUp, const Gauge& gauge,
                  std::string& why);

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
// the process ends (deadline twice ShutdownBoundMs; the program is killed
// after it).
Shutdown WatchShutdown(e2e::Program& program, const std::function<void()>& request);

}  // namespace stress
