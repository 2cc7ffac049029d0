// The real program from outside: start-up, the props, single instance, the
// tray menu's Close and the direct close.
#include <windows.h>

#include <gtest/gtest.h>

#include "Driver.h"

namespace {

using namespace e2e;

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        KillAllCopies();
        ClearSettings();
    }
    void TearDown() override {
        program.Kill();
        KillAllCopies();
        ClearSettings();
    }
    void StartReady() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitReady());
    }
    Program program;
};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

TEST_F(Shell, EveryWindowExistsFromStartUpAndOnlyTheRequestedCreaturesRun) {
    PutDword("NumberOfScurrik", 0);
    StartReady();
    Pause(1500);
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
        StartReady();
        for (HWND prop : {EggWindow(), BreadWindow()}) {
            const RECT r = WindowRect(prop);
            EXPECT_GE(r.left, 128);
            EXPECT_LE(r.left, 895);
            EXPECT_GE(r.top, 96);
            EXPECT_LE(r.top, 671);
        }
        program.Kill();
        Pause(1100);  // a fresh time in seconds seeds the next run
    }
}

TEST_F(Shell, HungerOffAtStartUpStillShowsTheBread) {
    PutDword("NumberOfScurrik", 0);
    PutText("FeelHunger", "No");
    StartReady();
    EXPECT_TRUE(Visible(BreadWindow()));
}

TEST_F(Shell, DraggingAPropMovesItAndKeepsItsSize) {
    PutDword("NumberOfScurrik", 0);
    StartReady();
    struct Case {
        HWND window;
        int size;
    };
    for (const Case& c : {Case{EggWindow(), 16}, Case{BreadWindow(), 23}}) {
        const RECT before = WindowRect(c.window);
        // Grab at (5, 7) in the window and let go 150 right and 90 down.
        const POINT from = {before.left + 5, before.top + 7};
        const POINT to = {from.x + 150, from.y + 90};
        Drag(from, to);
        ASSERT_TRUE(WaitFor(
            [&] { return WindowRect(c.window).left == before.left + 150; }, 3000));
        const RECT after = WindowRect(c.window);
        EXPECT_EQ(before.left + 150, after.left);
        EXPECT_EQ(before.top + 90, after.top);
        EXPECT_EQ(c.size, Width(after));
        EXPECT_EQ(c.size, Height(after));
        EXPECT_TRUE(Visible(c.window));
    }
}

TEST_F(Shell, TheEggIsSeeThroughOutsideItsArtwork) {
    PutDword("NumberOfScurrik", 0);
    StartReady();
    const RECT egg = WindowRect(EggWindow());
    // A white window below the egg: where the egg is see-through, white shows.
    const HWND below = CreateCoverWindow(egg.left - 20, egg.top - 20, 60, 60);
    SetWindowPos(below, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pause(500);
    InvalidateRect(EggWindow(), nullptr, FALSE);
    Pause(500);
    int white = 0;
    int magenta = 0;
    for (int y = egg.top; y < egg.bottom; ++y) {
        for (int x = egg.left; x < egg.right; ++x) {
            const COLORREF c = ScreenPixel(x, y);
            if (c == RGB(255, 255, 255)) ++white;
            if (c == RGB(255, 0, 255)) ++magenta;
        }
    }
    EXPECT_EQ(0, magenta) << "the key colour itself must never show";
    EXPECT_GT(white, 0) << "the desktop must show through around the egg";
    DestroyWindow(below);
}

TEST_F(Shell, ASecondStartHandsOverAndEndsWithCodeZero) {
    PutDword("NumberOfScurrik", 2);
    StartReady();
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
    int running = 0;
    for (Program& p : copies) {
        const long code = p.WaitExit(8000);
        if (code == -1) {
            ++running;
        } else {
            EXPECT_EQ(0, code);
        }
    }
    EXPECT_EQ(1, running);
    for (Program& p : copies) p.Kill();
}

TEST_F(Shell, CloseFromTheTrayMenuStopsEveryCreatureAndEnds) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 30);
    StartReady();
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
    StartReady();
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 5; }, 30000));
    // What Alt+F4 or Close on the fall-back window's own menu sends.
    PostMessageA(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, program.WaitExit(10000));
}

TEST_F(Shell, NoCreaturesStillShutsDown) {
    PutDword("NumberOfScurrik", 0);
    StartReady();
    PostMessageA(MainWindow(), WM_COMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, program.WaitExit(10000));
}

TEST_F(Shell, HiddenTrayIconLeavesNoIconAndTheMainWindowHidden) {
    PutDword("NumberOfScurrik", 0);
    PutText("HideIcon", "Yes");
    StartReady();
    Pause(1000);
    EXPECT_FALSE(Visible(MainWindow()));
    EXPECT_EQ(nullptr, TrayWindow());
}

}  // namespace
