// A guest on the user's desktop: a click on a creature, its ending, and a
// press and drag of the bread leave the user's own window active with the
// keyboard focus where it was, and the bread stays under that window while
// it is dragged.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "Driver.h"
#include "Fixture.h"

namespace {

using namespace e2e;

// The user's window: a frame with an edit field that has the keyboard focus,
// of this test's own thread.
class UserWindow {
public:
    UserWindow(int x, int y, int width, int height) {
        static const bool registered = [] {
            WNDCLASSA c = {};
            c.lpfnWndProc = DefWindowProcA;
            c.hInstance = GetModuleHandleA(nullptr);
            c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            c.lpszClassName = "E2EUserWindow";
            return RegisterClassA(&c) != 0;
        }();
        (void)registered;
        frame = CreateWindowExA(0, "E2EUserWindow", "The user's editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                x, y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 80, 20, frame,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(frame);
        SetFocus(edit);
    }
    ~UserWindow() { DestroyWindow(frame); }
    UserWindow(const UserWindow&) = delete;
    UserWindow& operator=(const UserWindow&) = delete;

    // Still the user's: the foreground window, with the focus in the edit
    // field (a thread whose window is deactivated loses its focus).
    bool Active() const { return GetForegroundWindow() == frame && GetFocus() == edit; }

    HWND frame = nullptr;
    HWND edit = nullptr;
};

using Focus = ProgramTest;

// Holds for the whole of `ms`, looked at every 10 ms while this thread's
// windows are served.
bool HoldsFor(const std::function<bool()>& condition, DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (!condition()) return false;
        Pause(10);
    }
    return condition();
}

TEST_F(Focus, AClickOnACreatureAndItsEndingLeaveTheUsersWindowActive) {
    PutDword("NumberOfScurrik", 3);
    PutDword("Interval", 150);
    PutText("Adult", "Yes");
    PutText("FeelHunger", "No");
    ASSERT_NO_FATAL_FAILURE(StartReady());
    // In the top-left corner, where neither prop starts.
    UserWindow user(0, 0, 120, 90);
    ASSERT_TRUE(WaitFor([&] { return user.Active(); }, 5000)) << "the test's window is the user's";

    // A creature may walk off before the click lands; then it is tried
    // again. The user's window must stay active all along: through the
    // click, the spray run or the squash, and the vanishing.
    bool stayedActive = true;
    bool ended = false;
    for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
        HWND target = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (int i : VisibleCreatures()) {
                    const HWND w = CreatureWindow(i);
                    const RECT r = WindowRect(w);
                    const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                    if (WindowFromPoint(centre) == w) {
                        Click(centre.x, centre.y);
                        target = w;
                        return true;
                    }
                }
                return false;
            },
            30000))
            << "a walking creature to click";
        ended = WaitFor(
            [&] {
                stayedActive = stayedActive && user.Active();
                return !Visible(target);
            },
            8000);
    }
    EXPECT_TRUE(ended) << "a click ended a creature";
    EXPECT_TRUE(stayedActive) << "the user's window stayed active";
    EXPECT_TRUE(HoldsFor([&] { return user.Active(); }, 500));
}

TEST_F(Focus, TheBreadDraggedStaysUnderTheUsersActiveWindow) {
    PutDword("NumberOfScurrik", 0);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    UserWindow user(0, 0, 120, 90);
    ASSERT_TRUE(WaitFor([&] { return user.Active(); }, 5000));
    const HWND bread = BreadWindow();
    const RECT start = WindowRect(bread);
    // The drag goes towards the middle of the bread's monitor, where there is
    // room for all of it wherever the bread started (near an edge the bread
    // stops at the edge, short of the drag).
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(bread, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    const int right = (start.left + start.right) / 2 < (work.left + work.right) / 2 ? 1 : -1;
    const int down = (start.top + start.bottom) / 2 < (work.top + work.bottom) / 2 ? 1 : -1;
    ASSERT_GE((work.right - work.left) / 2, 120 + 23) << "a monitor wide enough for the drag";
    ASSERT_GE((work.bottom - work.top) / 2, 80 + 23) << "a monitor high enough for the drag";

    PressLeftAt(start.left + 5, start.top + 5);
    bool stayedActive = true;
    bool stayedUnder = true;
    for (int step = 1; step <= 10; ++step) {
        MoveMouse(start.left + 5 + right * step * 12, start.top + 5 + down * step * 8);
        Pause(40);
        stayedActive = stayedActive && user.Active();
        stayedUnder = stayedUnder && ZIndex(bread) > ZIndex(user.frame);
    }
    ReleaseLeft();
    EXPECT_TRUE(WaitFor([&] { return WindowRect(bread).left == start.left + right * 120; }, 3000))
        << "the drag moved the bread";
    EXPECT_TRUE(stayedActive) << "the user's window stayed active during the drag";
    EXPECT_TRUE(stayedUnder) << "the bread stayed under the user's window";
    EXPECT_TRUE(HoldsFor([&] { return user.Active() && ZIndex(bread) > ZIndex(user.frame); }, 500));
    const RECT dropped = WindowRect(bread);
    EXPECT_EQ(start.top + down * 80, dropped.top);
    EXPECT_EQ(23, dropped.right - dropped.left);
}

}  // namespace
