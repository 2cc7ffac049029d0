// The egg and bread windows: the start-up placement and its four draws, the
// drag, the drop and a release without a press.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/Shell.h"
#include "platform/DisplayScale.h"
#include "platform/Random.h"
#include "sim/World.h"
#include "ui/PropWindows.h"
#include "unit/DefaultWatch.h"
#include "unit/SystemCommandWatch.h"

namespace {

HWND MakeProp(const char* className, WNDPROC procedure, int size) {
    WNDCLASSA c = {};
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = className;
    RegisterClassA(&c);
    return CreateWindowExA(WS_EX_TOOLWINDOW, className, className, WS_POPUP, 0, 0, size, size,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

class Props : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EggWindow = MakeProp("TestEgg", EggWndProc, EggSize);
        BreadWindow = MakeProp("TestBread", BreadWndProc, BreadSize);
    }
};

TEST_F(Props, StartUpPlacesEggThenBreadFromFourDrawsInTheMiddle) {
    for (std::uint32_t seed : {1u, 77u, 123456u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        std::uint32_t s = seed;
        int draws[4];
        for (int& d : draws) {
            s = NextRandomSeed(s);
            d = RandomOfSeed(s);
        }
        PlaceBreadAndEgg();
        RECT desktop = {};
        GetWindowRect(GetDesktopWindow(), &desktop);
        const int w = desktop.right;
        const int h = desktop.bottom;
        EXPECT_EQ(draws[0] % (w * 6 / 8) + w / 8, EggPos.x.Load());
        EXPECT_EQ(draws[1] % (h * 6 / 8) + h / 8, EggPos.y.Load());
        EXPECT_EQ(draws[2] % (w * 6 / 8) + w / 8, BreadPos.x.Load());
        EXPECT_EQ(draws[3] % (h * 6 / 8) + h / 8, BreadPos.y.Load());
        RECT egg = {};
        RECT bread = {};
        GetWindowRect(EggWindow, &egg);
        GetWindowRect(BreadWindow, &bread);
        EXPECT_EQ((RECT{EggPos.x, EggPos.y, EggPos.x + 16, EggPos.y + 16}).left, egg.left);
        EXPECT_EQ(EggPos.y.Load(), egg.top);
        EXPECT_EQ(16, egg.right - egg.left);
        EXPECT_EQ(BreadPos.x.Load(), bread.left);
        EXPECT_EQ(23, bread.bottom - bread.top);
        EXPECT_TRUE(IsWindowVisible(EggWindow));
        EXPECT_TRUE(IsWindowVisible(BreadWindow));
        if (w == 1024 && h == 768) {
            for (const RECT& r : {egg, bread}) {
                EXPECT_GE(r.left, 128);
                EXPECT_LE(r.left, 895);
                EXPECT_GE(r.top, 96);
                EXPECT_LE(r.top, 671);
            }
        }
    }
}

UINT Dpi192(HMONITOR) {
    return 192;
}

// On a monitor of factor 2 (the scale through the seam: every monitor has the
// prefix's here) the egg is 32 and the bread 46 pixels, at the corners drawn;
// told that the scale changed, each takes the size of the new one about its
// centre.
TEST_F(Props, EachPropHasTheSizeOfTheFactorOfItsMonitor) {
    SetMonitorDpiSource(Dpi192);
    SeedRandom(77);
    std::uint32_t s = 77;
    int draws[4];
    for (int& d : draws) {
        s = NextRandomSeed(s);
        d = RandomOfSeed(s);
    }
    PlaceBreadAndEgg();
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const struct {
        HWND window;
        const SharedPoint& position;
        int side;
        int x;
    } cases[] = {{EggWindow, EggPos, 32, draws[0] % (desktop.right * 6 / 8) + desktop.right / 8},
                 {BreadWindow, BreadPos, 46, draws[2] % (desktop.right * 6 / 8) + desktop.right / 8}};
    for (const auto& c : cases) {
        RECT r = {};
        GetWindowRect(c.window, &r);
        EXPECT_EQ(c.x, r.left);
        EXPECT_EQ(c.x, c.position.x.Load());
        EXPECT_EQ(c.side, r.right - r.left);
        EXPECT_EQ(c.side, r.bottom - r.top);
    }

    SetMonitorDpiSource(nullptr);
    for (const auto& c : cases) {
        RECT before = {};
        GetWindowRect(c.window, &before);
        RECT suggested = before;
        SendMessageA(c.window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
        RECT r = {};
        GetWindowRect(c.window, &r);
        const int side = c.side / 2;
        EXPECT_EQ(side, r.right - r.left);
        EXPECT_EQ(before.left + c.side / 2 - side / 2, r.left) << "about its centre";
        EXPECT_EQ(before.top + c.side / 2 - side / 2, r.top);
        EXPECT_EQ(r.left, c.position.x.Load());
        EXPECT_EQ(r.top, c.position.y.Load());
    }
}

// A prop that a move (the user's, or the system's off a monitor that went)
// carried onto a monitor of another scale is told so inside the move, before
// the program has read where the window now stands: it stays where the move
// put it, takes the size there about that centre, and its position follows.
TEST_F(Props, AScaleChangeInsideAMoveLeavesThePropWhereTheMovePutIt) {
    const struct {
        const char* label;
        MonitorDpiSource before;
        int factorBefore;
    } changes[] = {{"the same factor", nullptr, 1}, {"from 200 % to 100 %", Dpi192, 2}};
    const struct {
        HWND window;
        const SharedPoint& position;
        int size;
    } props[] = {{EggWindow, EggPos, EggSize}, {BreadWindow, BreadPos, BreadSize}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.label);
        SetMonitorDpiSource(change.before);
        PlaceBreadAndEgg();
        SetMonitorDpiSource(nullptr);
        for (const auto& p : props) {
            const int oldSide = p.size * change.factorBefore;
            SetWindowPos(p.window, HWND_BOTTOM, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
            RECT suggested = {300, 200, 300 + p.size, 200 + p.size};
            SendMessageA(p.window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
            RECT r = {};
            GetWindowRect(p.window, &r);
            EXPECT_EQ(p.size, r.right - r.left);
            EXPECT_EQ(300 + oldSide / 2 - p.size / 2, r.left) << "about the centre the move gave it";
            EXPECT_EQ(200 + oldSide / 2 - p.size / 2, r.top);
            EXPECT_EQ(r.left, p.position.x.Load());
            EXPECT_EQ(r.top, p.position.y.Load());
        }
    }
}

TEST_F(Props, ADragFromAPressToAReleaseMovesThePropKeepingTheGrabPoint) {
    struct Case {
        HWND window;
        SharedPoint& position;
        int size;
    };
    for (const Case& c : {Case{EggWindow, EggPos, EggSize}, Case{BreadWindow, BreadPos, BreadSize}}) {
        SetWindowPos(c.window, HWND_BOTTOM, 50, 60, c.size, c.size, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SendMessageA(c.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
        SetCursorPos(200, 150);
        SendMessageA(c.window, WM_MOUSEMOVE, MK_LBUTTON, 0);
        RECT r = {};
        GetWindowRect(c.window, &r);
        EXPECT_EQ(195, r.left);
        EXPECT_EQ(143, r.top);
        EXPECT_EQ(c.size, r.right - r.left) << "the size holds during the drag";
        SetCursorPos(300, 200);
        SendMessageA(c.window, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(295, c.position.x.Load());
        EXPECT_EQ(193, c.position.y.Load());
        GetWindowRect(c.window, &r);
        EXPECT_EQ(295, r.left);
        EXPECT_EQ(193, r.top);
        EXPECT_EQ(c.size, r.right - r.left);
        EXPECT_EQ(c.size, r.bottom - r.top);
        // A release or a move without a press changes nothing.
        SetCursorPos(500, 500);
        SendMessageA(c.window, WM_MOUSEMOVE, 0, 0);
        SendMessageA(c.window, WM_LBUTTONUP, 0, 0);
        GetWindowRect(c.window, &r);
        EXPECT_EQ(295, r.left);
        EXPECT_EQ(193, r.top);
        EXPECT_EQ(295, c.position.x.Load());
    }
    ReleaseCapture();
}

// Another window takes the mouse in the middle of a drag (a menu, a dialog,
// another program), or a move comes without the left button (its release
// went elsewhere): the drag ends with the prop where it was last placed, and
// later moves no longer carry it.
TEST_F(Props, ADragEndsWhenTheCaptureIsTakenOrTheButtonIsNoLongerHeld) {
    const HWND other = MakeProp("TestCaptureTaker", DefWindowProcA, 10);
    struct Case {
        const char* name;
        HWND window;
        SharedPoint& position;
        int size;
        bool captureTaken;
    };
    const Case cases[] = {
        {"egg, capture taken", EggWindow, EggPos, EggSize, true},
        {"bread, capture taken", BreadWindow, BreadPos, BreadSize, true},
        {"egg, moved without the button", EggWindow, EggPos, EggSize, false},
        {"bread, moved without the button", BreadWindow, BreadPos, BreadSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowPos(c.window, HWND_BOTTOM, 50, 60, c.size, c.size, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SendMessageA(c.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
        ASSERT_EQ(c.window, GetCapture());
        SetCursorPos(200, 150);
        SendMessageA(c.window, WM_MOUSEMOVE, MK_LBUTTON, 0);
        if (c.captureTaken) {
            SetCapture(other);
        } else {
            SetCursorPos(260, 180);
            SendMessageA(c.window, WM_MOUSEMOVE, 0, 0);
            EXPECT_NE(c.window, GetCapture()) << "the prop lets the mouse go";
        }
        RECT r = {};
        GetWindowRect(c.window, &r);
        EXPECT_EQ(195, r.left) << "where it was last placed";
        EXPECT_EQ(143, r.top);
        EXPECT_EQ(c.size, r.right - r.left);
        EXPECT_EQ(195, c.position.x.Load());
        EXPECT_EQ(143, c.position.y.Load());

        SetCursorPos(400, 400);
        SendMessageA(c.window, WM_MOUSEMOVE, MK_LBUTTON, 0);
        SendMessageA(c.window, WM_LBUTTONUP, 0, 0);
        GetWindowRect(c.window, &r);
        EXPECT_EQ(195, r.left) << "the drag is over";
        EXPECT_EQ(143, r.top);
        EXPECT_EQ(195, c.position.x.Load());
        ReleaseCapture();
    }
    DestroyWindow(other);
}

// Only the program and the user's drag place the props and creatures: the
// system commands that would maximise, minimise or restore them, as another
// program may send, change nothing. A click does not activate them.
TEST_F(Props, SystemCommandsFromElsewhereLeaveThePropsAsTheyAre) {
    for (HWND prop : {EggWindow, BreadWindow}) {
        SetWindowPos(prop, HWND_BOTTOM, 70, 80, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOACTIVATE);
        RECT before = {};
        GetWindowRect(prop, &before);
        for (WPARAM command : {WPARAM{SC_MAXIMIZE}, WPARAM{SC_MINIMIZE}, WPARAM{SC_RESTORE}}) {
            SCOPED_TRACE(command);
            SendMessageA(prop, WM_SYSCOMMAND, command, 0);
            RECT after = {};
            GetWindowRect(prop, &after);
            EXPECT_TRUE(EqualRect(&before, &after));
            EXPECT_FALSE(IsIconic(prop));
            EXPECT_FALSE(IsZoomed(prop));
            EXPECT_TRUE(IsWindowVisible(prop));
        }
        EXPECT_EQ(MA_NOACTIVATE, SendMessageA(prop, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(prop),
                                              MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
    }
}

// The system's own commands are not the props' to swallow: the screen
// saver, the monitor's power saving and the task list go on to default
// processing; only what would move, size, minimise, maximise or restore a
// prop, or open its menu, is ignored. The creature windows answer alike.
TEST_F(Props, OnlyTheCommandsThatActOnThePropAreIgnored) {
    SystemCommandWatch watch;
    ASSERT_TRUE(watch.Installed());
    for (HWND prop : {EggWindow, BreadWindow}) {
        for (const GuestCommandCase& c : GuestCommandCases) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(c.passed, watch.ReachesDefault(prop, c.command, c.lParam));
        }
    }
}

// The props have no frame: a repaint of it, the system's or one asked for
// by a program, is answered 0 without default processing, which under Wine
// posts a notice to the desktop window for each. Other messages still go
// on to default processing.
TEST_F(Props, APaintOfTheFrameIsAnsweredWithoutDefaultProcessing) {
    for (HWND prop : {EggWindow, BreadWindow}) {
        int hits = 0;
        LRESULT answer = -1;
        EXPECT_EQ(0, FramePaintsReachingDefault(prop, &hits, &answer));
        EXPECT_EQ(0, answer);
        EXPECT_EQ(1, hits);
    }
}

}  // namespace
