// The real program from outside: start-up, the props, single instance, the
// priority it runs at, the tray menu's Close and the direct close.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <ios>

#include "Driver.h"
#include "Fixture.h"

namespace {

using namespace e2e;

using Shell = ProgramTest;

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

TEST_F(Shell, EveryWindowExistsFromStartUpAndOnlyTheRequestedCreaturesRun) {
    PutDword("NumberOfScurrik", 0);
    // At this interval a creature started by mistake ticks a hundred times in
    // the look below, and hatches at one tick in sixteen: it would show.
    PutDword("Interval", 10);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    // Start-up has started every creature it was going to by then.
    ASSERT_TRUE(program.WaitLoop());
    EXPECT_EQ(1u, ThreadCount(program.ProcessId())) << "no worker beside the main thread";
    EXPECT_FALSE(WaitFor([] { return !VisibleCreatures().empty(); }, 1500)) << "a creature hatched";
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const HWND creature = CreatureWindow(i);
        ASSERT_NE(nullptr, creature);
        EXPECT_FALSE(Visible(creature));
        const RECT r = WindowRect(creature);
        EXPECT_EQ(1, Width(r));
        EXPECT_EQ(1, Height(r));
        // See-through and clickable: layered with a colour key, not
        // transparent to the mouse.
        const DWORD ex = static_cast<DWORD>(GetWindowLongA(creature, GWL_EXSTYLE));
        EXPECT_TRUE(ex & WS_EX_LAYERED);
        EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
        EXPECT_FALSE(ex & WS_EX_TRANSPARENT);
        EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(creature, GWL_STYLE)) & WS_POPUP);
    }
    EXPECT_FALSE(Visible(MainWindow()));
    // The egg and the bread are shown whatever the count.
    ASSERT_TRUE(Visible(EggWindow()));
    ASSERT_TRUE(Visible(BreadWindow()));
    EXPECT_EQ(16, Width(WindowRect(EggWindow())));
    EXPECT_EQ(23, Height(WindowRect(BreadWindow())));
}

TEST_F(Shell, PropsStartInTheMiddleThreeQuartersOfTheScreen) {
    PutDword("NumberOfScurrik", 0);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // The program seeds its generator with the time in seconds: each run
        // starts in a second of its own.
        const std::time_t started = std::time(nullptr);
        ASSERT_NO_FATAL_FAILURE(StartReady());
        for (HWND prop : {EggWindow(), BreadWindow()}) {
            const RECT r = WindowRect(prop);
            EXPECT_GE(r.left, 128);
            EXPECT_LE(r.left, 895);
            EXPECT_GE(r.top, 96);
            EXPECT_LE(r.top, 671);
        }
        program.Kill();
        WaitFor([&] { return std::time(nullptr) != started; }, 3000);
    }
}

TEST_F(Shell, HungerOffAtStartUpStillShowsTheBread) {
    PutDword("NumberOfScurrik", 0);
    PutText("FeelHunger", "No");
    ASSERT_NO_FATAL_FAILURE(StartReady());
    EXPECT_TRUE(Visible(BreadWindow()));
}

TEST_F(Shell, DraggingAPropMovesItAndKeepsItsSize) {
    PutDword("NumberOfScurrik", 0);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    struct Case {
        HWND window;
        int size;
    };
    RECT screen = {};
    GetWindowRect(GetDesktopWindow(), &screen);
    for (const Case& c : {Case{EggWindow(), 16}, Case{BreadWindow(), 23}}) {
        SCOPED_TRACE(c.size == 16 ? "the egg" : "the bread");
        const RECT before = WindowRect(c.window);
        // Grab at (5, 7) in the window and let go 150 across and 90 down or
        // up, towards the side with room (a prop may start near the right
        // or the bottom edge, where the pointer would stop short).
        const int dx = before.right + 150 < screen.right ? 150 : -150;
        const int dy = before.bottom + 90 < screen.bottom ? 90 : -90;
        const POINT from = {before.left + 5, before.top + 7};
        const POINT to = {from.x + dx, from.y + dy};
        Drag(from, to);
        ASSERT_TRUE(WaitFor([&] { return WindowRect(c.window).left == before.left + dx; }, 3000))
            << "left at " << WindowRect(c.window).left << ", from " << before.left;
        const RECT after = WindowRect(c.window);
        EXPECT_EQ(before.left + dx, after.left);
        EXPECT_EQ(before.top + dy, after.top);
        EXPECT_EQ(c.size, Width(after));
        EXPECT_EQ(c.size, Height(after));
        EXPECT_TRUE(Visible(c.window));
    }
}

TEST_F(Shell, TheEggIsSeeThroughOutsideItsArtwork) {
    PutDword("NumberOfScurrik", 0);
    // A white window below the egg: where the egg is see-through, white
    // shows, and where it only failed to paint, black would. It is made
    // before the program starts, over every place the egg may start at:
    // Wine stacks the X windows of unmanaged top-level windows only by
    // raising them, so a window of ours sent to the bottom later would still
    // cover the egg on the screen.
    const HWND below = CreateCoverWindow(100, 80, 824, 620);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const RECT egg = WindowRect(EggWindow());
    InvalidateRect(EggWindow(), nullptr, FALSE);
    // Until the screen shows both the white around the egg and the egg's
    // own pixels; the key colour must show at no look.
    int white = 0;
    int artwork = 0;
    int magenta = 0;
    const bool shown = WaitFor(
        [&] {
            const ScreenImage image = CaptureScreen(egg);
            white = 0;
            artwork = 0;
            for (const COLORREF c : image.pixels) {
                if (c == KeyColour) {
                    ++magenta;
                } else if (c == RGB(255, 255, 255)) {
                    ++white;
                } else {
                    ++artwork;
                }
            }
            return white > 0 && artwork > 0;
        },
        10000);
    EXPECT_TRUE(shown) << white << " white and " << artwork << " egg pixels";
    EXPECT_EQ(0, magenta) << "the key colour itself must never show";
    std::printf("  the egg showed %d of its pixels and %d of the white below\n", artwork, white);
    DestroyWindow(below);
}

TEST_F(Shell, ASecondStartHandsOverAndEndsWithCodeZero) {
    PutDword("NumberOfScurrik", 2);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    Program second;
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(0, second.WaitExit(10000));
    EXPECT_TRUE(program.Running());
    int mains = 0;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(w, name, sizeof name);
        if (lstrcmpA(name, "Scurrik") == 0) ++mains;
    }
    EXPECT_EQ(1, mains);
}

TEST_F(Shell, TenCopiesAtOnceLeaveExactlyOneRunning) {
    PutDword("NumberOfScurrik", 1);
    Program copies[10];
    for (Program& p : copies) ASSERT_TRUE(p.Start());
    const auto running = [&] {
        int count = 0;
        for (const Program& p : copies) count += p.Running() ? 1 : 0;
        return count;
    };
    // The others end within a second or two; none can start again, so the
    // one left is the one that keeps running.
    EXPECT_TRUE(WaitFor([&] { return running() <= 1; }, 20000)) << running() << " still run";
    EXPECT_EQ(1, running());
    for (Program& p : copies) {
        if (!p.Running()) {
            EXPECT_EQ(0, p.WaitExit(0));
        }
    }
    for (Program& p : copies) p.Kill();
}

TEST_F(Shell, CloseFromTheTrayMenuStopsEveryCreatureAndEnds) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 30);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 5; }, 30000));
    ASSERT_TRUE(OpenTrayMenu());
    // Close is the item with the access key C (Wine adds "About Wine" below
    // it, so it is not always the last).
    PressKey('C');
    // Every creature is hidden before the main window goes.
    bool hiddenFirst = true;
    const DWORD start = GetTickCount();
    while (program.Running() && GetTickCount() - start < 15000) {
        if (!MainWindow() && !VisibleCreatures().empty()) hiddenFirst = false;
        Pause(5);
    }
    EXPECT_EQ(0, program.WaitExit(10000));
    EXPECT_TRUE(hiddenFirst);
}

TEST_F(Shell, ADirectCloseOfTheMainWindowEndsCleanlyWithCreaturesRunning) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 5; }, 30000));
    // What Alt+F4 or Close on the fall-back window's own menu sends.
    PostMessageA(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, program.WaitExit(10000));
}

TEST_F(Shell, NoCreaturesStillShutsDown) {
    PutDword("NumberOfScurrik", 0);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    PostMessageA(MainWindow(), WM_COMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, program.WaitExit(10000));
}

TEST_F(Shell, HiddenTrayIconLeavesNoIconAndTheMainWindowHidden) {
    PutDword("NumberOfScurrik", 0);
    PutText("HideIcon", "Yes");
    ASSERT_NO_FATAL_FAILURE(StartReady());
    // Start-up is over: it would have added the icon by then.
    ASSERT_TRUE(program.WaitLoop());
    EXPECT_FALSE(ShellHoldsProgramIcon());
    EXPECT_FALSE(Visible(MainWindow()));
}

// Set at the end of start-up, for the whole process. Under Wine the class is
// recorded and answered but, with the wineserver's RLIMIT_NICE at 0, not
// turned into a lower Linux priority; on Windows the scheduler applies it.
TEST_F(Shell, TheProgramRunsInTheIdlePriorityClass) {
    PutDword("NumberOfScurrik", 2);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    EXPECT_TRUE(WaitFor([&] { return program.PriorityClass() == IDLE_PRIORITY_CLASS; }, 10000))
        << "priority class " << std::hex << program.PriorityClass();
}

}  // namespace
