// A small desktop for the creature tests: egg, bread, application windows and
// creature windows owned by the test thread, a clock that the test turns, and
// helpers that replay the shared random generator and pump messages while a
// worker waits for the test thread.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

#include "platform/Random.h"
#include "settings/Settings.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

// What the window procedure saw when one WM_WINDOWPOSCHANGING arrived.
struct PositionChange {
    WINDOWPOS request;   // the placement asked for
    DWORD time;          // GetTickCount on arrival
    ScurrikState state;  // the bound record's state at that moment
    std::int32_t frame;
    std::int32_t direction;
    bool invalidated;    // the window still had an update region
    bool lockTaken;      // WindowLock was held by another thread
};

// A top-level (or child) window of the test thread that logs its placements.
class TestWindow {
public:
    // Kinds of window, each of its own class; creature windows get one class
    // per window, because a hatching changes the class cursor.
    enum class Kind { Prop, App, Child, Creature };

    TestWindow(Kind kind, int x, int y, int width, int height, HWND parent = nullptr);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window; }
    RECT Rect() const;
    bool Visible() const { return IsWindowVisible(window) != FALSE; }
    bool Topmost() const;
    HCURSOR ClassCursor() const;
    // Whether the window waits for a repaint (an update region is pending),
    // and the bounding box of what waits, in client coordinates.
    bool Invalidated() const;
    RECT UpdateBox() const;

    // Shows the window at a place and size, on top of the z-order or below it.
    void Place(int x, int y, int width, int height, HWND insertAfter = HWND_TOP);
    void Hide();

    // Forgets what was logged and validates the window.
    void ClearLog();

    std::vector<PositionChange> changes;
    std::vector<RECT> placed;  // the window's rect after each WM_WINDOWPOSCHANGED
    int paints = 0;
    std::vector<ScurrikState> paintStates;
    Scurrik* record = nullptr;           // read into each logged change
    std::function<void()> onChanging;    // runs on every WM_WINDOWPOSCHANGING

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnPositionChanging(const WINDOWPOS& request);
    void OnPositionChanged();
    void OnPaint();

    HWND window = nullptr;
};

// A stand-in for the shell's desktop, windows of the test thread with the
// shell's classes: a top-level "Progman" (or "WorkerW") window over a
// rectangle, its "SHELLDLL_DefView" child and, in that, the icon view
// ("SysListView32"), each over the whole rectangle, shown at the bottom of
// the z-order. Optionally a bare "WorkerW" window (the wallpaper behind).
struct StandInDesktop {
    StandInDesktop(const char* hostClass, int x, int y, int width, int height);
    ~StandInDesktop();
    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    HWND host = nullptr;
    HWND defView = nullptr;
    HWND iconView = nullptr;
};

// Readable names in failure messages.
void PrintTo(ScurrikState state, std::ostream* out);
void PrintTo(Fate fate, std::ostream* out);
void PrintTo(ProbeResult result, std::ostream* out);

// The test's own clock behind TickNow.
void SetFakeNow(std::uint32_t now);
std::uint32_t FakeNow();

// The numbers that the shared generator yields after SeedRandom(seed).
std::vector<int> DrawsAfter(std::uint32_t seed, int count);
// A seed after which the next draw is exactly value (0..32767).
std::uint32_t SeedGiving(int value);
// The first seed from 1 up whose next `count` draws satisfy the test.
std::uint32_t SeedWhere(int count, const std::function<bool(const std::vector<int>&)>& test);
// How many numbers have been drawn since SeedRandom(seed), or -1 if more
// than a thousand.
int DrawsSince(std::uint32_t seed);

// Serves the test thread's messages until done() holds or the deadline (in
// real milliseconds) passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD deadline = 30000);
// Serves messages until the handle is signalled; returns whether it was.
bool PumpUntilSignalled(HANDLE handle, DWORD deadline = 30000);

// Every record field that a life sets, back to zero; events, thread and
// window are kept.
void ResetRecord(Scurrik& creature);

// The fixture: settings at their defaults, the fake clock, cursors, an egg
// and a bread at the bottom of the z-order, three creature windows bound to
// records 0 to 2 (hidden), and the props' handles and positions published.
class SimWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resets record i, puts it where a test needs it and shows its window
    // there, at the bottom of the z-order (under the props and every other
    // window).
    Scurrik& Creature(int i, int x, int y, bool grown, ScurrikState state, int direction);

    std::unique_ptr<TestWindow> MakeApp(int x, int y, int width, int height);

    static constexpr int EggX = 100;
    static constexpr int EggY = 600;
    static constexpr int BreadX = 900;
    static constexpr int BreadY = 600;

    std::unique_ptr<TestWindow> egg;
    std::unique_ptr<TestWindow> bread;
    std::unique_ptr<TestWindow> creatures[3];
    HWND savedIconView = nullptr;
};
