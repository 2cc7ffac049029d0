// A storm of stray messages from another program, to every window of the
// program and of every kind (commands, system commands, timer ids, mouse and
// tray messages, setting, display and power changes, TaskbarCreated, the
// WM_USER and WM_APP ranges, even a WM_DESTROY), with no pointer in any of
// them: the program keeps answering, no window of it changes size or shows
// that should not, and the orderly shutdown afterwards ends it promptly
// with code 0. Close requests are left out: they are the shutdown. And
// floods of the kinds that once queued work, with the close behind them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"
#include "StrayMix.h"

namespace {

using namespace e2e;
using namespace stress;
using namespace stray;

// A generous bound for a shutdown that the benchmarks measure in tens of
// milliseconds: only a hang fails it. A storm that held the main thread for
// 300 ms a posted click would miss it by far.
constexpr long long ShutdownBound = 10000;

using StrayMessages = ProgramTest;

int Width(const RECT& r) {
    return r.right - r.left;
}

struct Census {
    DWORD processId;
    std::vector<std::string> wrong;
};

// Every visible top-level window of the program is a creature of a
// creature's size, the egg or the bread at theirs, or one of its dialogs and
// menus; nothing is minimised or maximised, and the main window stays
// hidden.
BOOL CALLBACK CheckWindow(HWND window, LPARAM data) {
    Census& census = *reinterpret_cast<Census*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != census.processId) return TRUE;
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    const std::string name = className;
    const RECT r = WindowRect(window);
    const bool shown = IsWindowVisible(window) != FALSE;
    const std::string what = name + " " + std::to_string(Width(r)) + "x" +
                             std::to_string(r.bottom - r.top) + (shown ? " shown" : " hidden");
    if (IsIconic(window) || IsZoomed(window)) census.wrong.push_back(what + ", minimised or maximised");
    if (name == "Scurrik") {
        if (shown) census.wrong.push_back(what);
    } else if (name.rfind("Scurrik", 0) == 0 && name != "ScurrikEgg") {
        const bool sized = Width(r) == r.bottom - r.top && (Width(r) == 16 || Width(r) == 25);
        if (shown && !sized) census.wrong.push_back(what);
    } else if (name == "ScurrikEgg" || name == "Bread") {
        const int side = name == "Bread" ? 23 : 16;
        if (!shown || Width(r) != side || r.bottom - r.top != side) census.wrong.push_back(what);
    } else if (shown && name != "#32770" && name != "#32768") {
        census.wrong.push_back(what);
    }
    return TRUE;
}

std::vector<std::string> WrongWindows(DWORD processId) {
    Census census = {processId, {}};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&census));
    return census.wrong;
}

TEST_F(StrayMessages, AStormToEveryWindowBreaksNothing) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 20);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 10; }, 60000));
    const DWORD id = program.ProcessId();
    const HWND main = MainWindow();
    std::vector<HWND> targets = {main, EggWindow(), BreadWindow()};
    for (int i = 0; i < 20; ++i) targets.push_back(CreatureWindow(i));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");

    Sequence sequence(2026);
    int posted = 0;
    int unanswered = 0;
    std::vector<std::string> wrong;
    const DWORD seconds = static_cast<DWORD>(ByForm(5, 30));
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < seconds * 1000 + 3000) {
        // The storm, then three seconds for what is still queued.
        if (GetTickCount() - start < seconds * 1000) {
            for (int burst = 0; burst < 40; ++burst) {
                const HWND target = targets[sequence.Next(static_cast<std::uint32_t>(targets.size()))];
                const Stray stray = NextStray(sequence, taskbarCreated);
                if (PostMessageA(target, stray.message, stray.wParam, stray.lParam)) ++posted;
            }
        }
        if (!Answers(main, 5000)) ++unanswered;
        for (const std::string& w : WrongWindows(id)) {
            if (wrong.size() < 20) wrong.push_back(w);
        }
        ASSERT_TRUE(program.Running()) << "after " << posted << " stray messages";
        Pause(100);
    }
    std::printf("Stray messages: %d posted over %lu s; %d checks unanswered\n", posted, seconds,
                unanswered);
    EXPECT_EQ(0, unanswered) << "the main window keeps answering";
    std::string list;
    for (const std::string& w : wrong) list += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << "windows out of place:" << list;

    const Shutdown end = WatchShutdown(program, [main] { PostMessageA(main, WM_COMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(0, end.exitCode);
    EXPECT_GE(end.endedAfterMs, 0);
    EXPECT_LE(end.endedAfterMs, ShutdownBound) << "the orderly shutdown afterwards ends it promptly";
    EXPECT_FALSE(end.creatureShownAfterMain);
    std::printf("  the orderly shutdown afterwards ended it after %lld ms\n", end.endedAfterMs);
}

// Floods of the two kinds of stray message that once queued work: timer
// messages of every id to the creature windows (each made a creature hide
// and show itself at the bottom: two window moves) and TaskbarCreated to the
// main window (each looked up the icon view and asked the shell about the
// icon). Twenty creatures at Interval 1 keep the main thread busy with their
// moves meanwhile. The close request comes behind the whole flood, and the
// orderly shutdown still ends the program within the stress suite's bound
// for a shutdown: the flood costs next to nothing to work through (seen
// here: 1 to 4 s, most of it the creatures' moves served meanwhile; when
// each of these messages still queued work, the program was still working
// through the short form's flood after 30 s).
TEST_F(StrayMessages, FloodsOfTimerMessagesAndTaskbarCreatedDelayNoShutdown) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 10; }, 60000));
    const HWND main = MainWindow();
    std::vector<HWND> creatures;
    for (int i = 0; i < 20; ++i) creatures.push_back(CreatureWindow(i));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");

    Sequence sequence(18);
    const int total = ByForm(6000, 12000);
    int posted = 0;
    for (int i = 0; i < total; ++i) {
        const bool timer = (i & 1) == 0;
        const HWND target = timer ? creatures[sequence.Next(20)] : main;
        const BOOL ok = timer ? PostMessageA(target, WM_TIMER, sequence.Next(6), 0)
                              : PostMessageA(target, taskbarCreated, 0, 0);
        if (ok) ++posted;
        if (i % 40 == 39) Pause(10);
    }
    EXPECT_EQ(total, posted);
    ASSERT_TRUE(program.Running());

    const Shutdown end = WatchShutdown(program, [main] { PostMessageA(main, WM_COMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(0, end.exitCode);
    EXPECT_GE(end.endedAfterMs, 0);
    EXPECT_LE(end.endedAfterMs, ShutdownBoundMs) << "the flood ahead of the close held it up";
    EXPECT_FALSE(end.creatureShownAfterMain);
    std::printf("Floods: %d timer and TaskbarCreated messages posted; the shutdown behind them "
                "ended it after %lld ms\n",
                posted, end.endedAfterMs);
}

// The whole mix of stray messages at 2000 a second, spread over every window,
// while twenty creatures at Interval 1 keep the main thread busy with their
// moves; then the tray menu's Close. The main thread serves a worker's window
// call before any posted message, so without the workers' turn behind the
// posted queue the flood piled up there faster than it drained, and the Close
// behind it waited for all of it (seen here: 14 s after 20 s of it on a busy
// machine, 27 s elsewhere). A post refused for want of quota means a full
// queue (Windows refuses posts past 10 000 messages), in which a close from
// elsewhere would be lost. The close's bound is the stress suite's shutdown
// bound.
TEST_F(StrayMessages, AFloodAtTheShortestIntervalDelaysNoClose) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 10; }, 60000));
    const HWND main = MainWindow();
    std::vector<HWND> targets = {main, EggWindow(), BreadWindow()};
    for (int i = 0; i < 20; ++i) targets.push_back(CreatureWindow(i));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");

    constexpr int PerSecond = 2000;
    const DWORD seconds = static_cast<DWORD>(ByForm(20, 40));
    Sequence sequence(27);
    int posted = 0;
    int refused = 0;
    int unpostable = 0;
    int unanswered = 0;
    const DWORD start = GetTickCount();
    DWORD nextCheck = start;
    for (DWORD elapsed = 0; elapsed < seconds * 1000; elapsed = GetTickCount() - start) {
        // Never more than the rate allows, however late this thread wakes.
        const int due = static_cast<int>(static_cast<long long>(elapsed) * PerSecond / 1000);
        while (posted + refused + unpostable < due) {
            const HWND target = targets[sequence.Next(static_cast<std::uint32_t>(targets.size()))];
            const Stray stray = NextStray(sequence, taskbarCreated);
            if (PostMessageA(target, stray.message, stray.wParam, stray.lParam)) {
                ++posted;
            } else if (GetLastError() == ERROR_NOT_ENOUGH_QUOTA) {
                ++refused;
            } else {
                ++unpostable;  // a message that carries a pointer may only be sent
            }
        }
        if (GetTickCount() - nextCheck < 0x80000000u) {
            if (!Answers(main, AnswerBoundMs)) ++unanswered;
            ASSERT_TRUE(program.Running()) << "after " << posted << " stray messages";
            nextCheck = GetTickCount() + 1000;
        }
        Pause(5);
    }
    EXPECT_EQ(0, unanswered) << "the main window keeps answering";
    EXPECT_EQ(0, refused) << "of " << posted + refused << " posts: the queue was full";

    const Shutdown end = WatchShutdown(program, [main] { PostMessageA(main, WM_COMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(0, end.exitCode);
    EXPECT_GE(end.endedAfterMs, 0);
    EXPECT_LE(end.endedAfterMs, ShutdownBoundMs) << "the flood ahead of the close held it up";
    EXPECT_FALSE(end.creatureShownAfterMain);
    std::printf("Flood at Interval 1: %d stray messages posted over %lu s (%d refused); the Close "
                "behind them ended it after %lld ms\n",
                posted, seconds, refused, end.endedAfterMs);
}

}  // namespace
