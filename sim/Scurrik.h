// One creature: its record of 26 words and the operations that its worker
// thread runs on it; the roster of twenty records and the objects they share.
//
// Threads: the main thread starts records, paints them and stores Stricken
// on a click; each started record has one worker that ticks it; short-lived
// stopper threads stop records. Every field is a relaxed atomic word, so no
// access is a data race; which thread writes which field is noted below.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/Relaxed.h"
#include "sim/ProbePoints.h"

enum class ScurrikState : std::int32_t {
    Unborn = 0,
    Walking = 1,
    Flying = 2,
    Stricken = 3,
    Dying = 4,
    Squashed = 5,
};

enum class Fate : std::int32_t {
    Spray = 0,
    Swat = 1,
    Natural = 2,
};

enum class ProbeResult : std::int32_t {
    Covered = -4,
    AtBread = -3,
    AtEgg = -2,
    Open = -1,
    OverOther = 1,
};

struct Scurrik {
    Scurrik();
    ~Scurrik();
    Scurrik(const Scurrik&) = delete;
    Scurrik& operator=(const Scurrik&) = delete;

    // Worker (roster).
    void Start();
    void Stop();
    void StopThread();
    void RequestStop();
    std::uint32_t Run();
    bool Rest();

    // Life cycle.
    void Tick();
    void Hatch();
    void EndSequence();

    // Movement and probing.
    void Move();
    void Wander();
    void SteerToBread();
    void Turn();
    void Step();
    ProbeResult Probe();
    HWND WindowAhead() const;
    std::int32_t DistanceToBread() const;
    void KeepOnScreen();

    // Display scale: the factor of the monitor the creature is on.
    std::int32_t Pixels(std::int32_t designLength) const;
    Offset Pixels(Offset designOffset) const;
    std::int32_t DesignSize() const;
    void TakeScaleAtHatching();
    bool FollowMonitorScale();

    // Z-order placement.
    void PlaceWindow();
    void UpdateReference();
    HWND InsertAfter() const;

    // The 26 fields, in order. "Worker" means the record's own worker while
    // it runs; Start and Stop write while no worker runs.
    Relaxed<HANDLE> thread;              // Start, StopThread; read by ShutdownProc
    Relaxed<HANDLE> stopEvent;           // manual reset; created by Start
    Relaxed<std::int32_t> x;             // worker
    Relaxed<std::int32_t> y;             // worker
    Relaxed<std::int32_t> size;          // worker: 16 young, 25 adult, times `scale`
    Relaxed<std::int32_t> direction;     // worker; read by the paint
    Relaxed<ScurrikState> state;         // worker, click handler, Stop: exchanges only
    Relaxed<std::int32_t> flightCounter; // worker
    Relaxed<ProbeResult> lastProbe;      // worker
    Relaxed<Fate> fate;                  // worker; read by the click handler
    Relaxed<std::int32_t> adult;         // worker; read by the paint
    Relaxed<std::int32_t> satiety;       // worker
    Relaxed<std::int32_t> fullSatiety;   // worker
    Relaxed<std::int32_t> ticksPerMinute;// worker
    Relaxed<std::int32_t> hungry;        // worker
    Relaxed<std::uint32_t> lifetime;     // worker, ms
    Relaxed<std::uint32_t> birthTick;    // worker, ms of herd time (HerdNow)
    Relaxed<std::uint32_t> age;          // worker, ms of herd time
    Relaxed<std::uint32_t> tickCount;    // worker; read by the paint (frame bit)
    Relaxed<std::int32_t> frame;         // worker; read by the paint
    Relaxed<std::uint32_t> tickInterval; // Start, worker
    Relaxed<HWND> reference;             // worker: z-order reference
    Relaxed<HWND> window;                // the binding, once, before any worker
    Relaxed<HANDLE> startleEvent;        // auto reset; created by Start, set by the mouse
    Relaxed<std::int32_t> pauseTicks;    // worker; cleared by the mouse, read by the paint
    // The whole-pixel factor of the monitor that holds the creature's centre
    // (0 until its first hatching, which counts as 1).
    Relaxed<std::int32_t> scale;         // worker; read by the paint
};

constexpr int ScurrikCount = 20;

// Record i is bound to creature window i ("Scurrik0" to "Scurrik19").
extern Scurrik ScurrikTable[ScurrikCount];

// Records constructed and not yet destroyed; the objects below exist while
// it is above zero. Touched only during static construction and teardown.
extern int SharedUsers;

// Serialises the window updates of all workers (PlaceWindow). Only workers
// take it; no window procedure may, or it could deadlock against a worker
// that waits for the main thread inside SetWindowPos.
extern CRITICAL_SECTION WindowLock;

// The restacking calls made for the creature windows' placements so far
// (each a SetWindowPos that changes nothing but the place in the z-order):
// a walking step makes none. Counted for the tests; any thread.
extern Relaxed<std::uint32_t> RestackCalls;

// Any thread that moved creature `index`'s window in the z-order, or hid
// it, behind its placement's back: the next placement takes its place in
// the z-order afresh.
void RestackAtNextPlacement(int index);

// The main thread, while no placement of the creature runs (the herd shown
// again before its workers wake, or a hatching's ask): shows the creature's
// window where it stands, in the place in the z-order that its placement
// keeps. With `settleAtOnce` (a hatching's show, which its worker waits
// for) the place is also taken again at once after this thread's next
// events (Wine), else only at the settling's timer.
void ShowInPlace(Scurrik& creature, bool settleAtOnce = false);

// The creature window's message for a hatching's show (wParam 0): the
// worker asks for it with the picture already given (AskToShowInPlace), and
// the window procedure shows the window (ShowInPlace) on its own thread.
// With wParam SettleAsk, posted by a worker whose first picture after a
// show went out (AskToSettle): the window's thread takes its place again a
// few times, at SettleTimer (SettleInPlace: false once done). Each acts
// only while its ask waits (OnShowInPlaceMsg), so that one from elsewhere
// does nothing.
constexpr UINT ShowInPlaceMsg = WM_APP + 0x20;
constexpr WPARAM SettleAsk = 1;
constexpr UINT_PTR SettleTimer = 2;  // a creature window's timer (1 is its repaint timer)
void AskToShowInPlace(Scurrik& creature);
void AskToSettle(Scurrik& creature);
void OnShowInPlaceMsg(Scurrik& creature, WPARAM kind);
bool SettleInPlace(Scurrik& creature);

// The thread that has just hidden creature `index`'s window at the bottom
// of the z-order (HWND_BOTTOM, which also clears its topmost style), while
// no placement of it runs: its placement knows it is there.
void PlacedAtBottom(int index);

// The desktop's icon view, the z-order sentinel of a creature that rests on
// the desktop; null where the shell has none (as under Wine). Looked up when
// the first record is constructed and again by the main thread whenever the
// shell restarts (RefreshDesktopIconView); read by every worker. Sequentially
// consistent, unlike the other shared words: a worker that sees a new icon
// view must also see the old one among the former views, or a creature
// resting under the old one would take itself for one above the windows.
extern std::atomic<HWND> DesktopIconView;

// Whether a creature's `reference` marks it as resting under the windows: it
// is the icon view, or an icon view that the shell had before it restarted
// (a creature resting under cover keeps its reference for as long as it
// rests).
bool IsBelowWindows(HWND reference);

// Looks the icon view up again after the shell has (re)started; main thread.
void RefreshDesktopIconView();

// The record index of a creature window, or -1 (also for null). Callable
// from any worker; answers a repeat of the last window from a one-entry cache.
int FindScurrikByWindow(HWND window);

// The reference value of a creature flying over the windows.
inline HWND AboveAllWindows() {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
}

// The next visible window below w in the z-order, starting from w's
// top-level ancestor; DesktopIconView when there is none.
HWND NextVisibleBelow(HWND w);

// Whether a window that a point shows is the desktop, there being nothing
// on top of it: the desktop window itself, the icon view, another window of
// the shell's desktop window that holds the icon view (what a point shows
// where the desktop icons are hidden), or any other of the shell's desktop
// windows (IsShellDesktop). What the probe counts as uncovered and where a
// creature coming down from a flight lands. False for null.
bool ShowsDesktop(HWND w);

// The shell's desktop window's icon view, looked up afresh.
HWND FindDesktopIconView();

// The time-out of the worker's wait for a tick period of `period` ms: the
// period itself, except that a period of 0xFFFFFFFF (an Interval stored as
// such), which the wait would take for INFINITE, waits the longest finite
// time instead, so that the creature still ticks at the end of it.
DWORD TickWait(std::uint32_t period);

// The pauses of the spray run, in ms: the first is min(Interval / 4, 100),
// each next one the integer part of 1.2 times the one before, as double
// precision gives it (so pauses up to 4 never grow); saturates at the top.
std::uint32_t FirstSprayPause(std::uint32_t interval);
std::uint32_t NextSprayPause(std::uint32_t pause);
