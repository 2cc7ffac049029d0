// The egg and bread windows: the start-up placement and its four draws, the
// drag, the drop and a release without a press.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/Shell.h"
#include "platform/Random.h"
#include "sim/World.h"
#include "ui/PropWindows.h"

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

}  // namespace
