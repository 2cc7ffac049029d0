// The routine for a change of the desktop, with real prop and dialog windows
// of this thread put where a monitor that went away would leave them: off
// the one test display.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/DesktopChange.h"
#include "platform/DesktopModel.h"
#include "sim/RaisedDesktop.h"
#include "sim/World.h"
#include "ui/MonitorFit.h"
#include "ui/DragStep.h"
#include "ui/PropWindows.h"
#include "unit/DesktopLayouts.h"

namespace {

HWND MakeWindow(const char* className, WNDPROC procedure, int size) {
    WNDCLASSA c = {};
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = className;
    RegisterClassA(&c);
    return CreateWindowExA(WS_EX_TOOLWINDOW, className, className, WS_POPUP, 0, 0, size, size, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

RECT Rect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

void Put(HWND window, int x, int y) {
    SetWindowPos(window, HWND_BOTTOM, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

class DesktopChange : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EggWindow = MakeWindow("ChangeTestEgg", EggWndProc, EggSize);
        BreadWindow = MakeWindow("ChangeTestBread", BreadWndProc, BreadSize);
    }
    void SetUp() override {
        GetWindowRect(GetDesktopWindow(), &desktop);
        monitors = CurrentMonitors();
        EggState.dragging = 0;
        BreadState.dragging = 0;
    }
    void TearDown() override {
        EggState.dragging = 0;
        BreadState.dragging = 0;
    }
    bool OnScreen(HWND window) const { return WhollyOnMonitors(Rect(window), monitors); }

    RECT desktop = {};
    MonitorList monitors;
};

TEST_F(DesktopChange, BringsThePropsBackWithTheirPositionsWhereTheirWindowsStand) {
    Put(EggWindow, desktop.right + 300, 200);  // on a monitor right of this one, gone
    Put(BreadWindow, -500, desktop.bottom - 10);  // left of it and partly below
    // The positions the creatures read are stale, as the system may move a
    // window of its own accord.
    EggPos.x = 1;
    EggPos.y = 2;
    BreadPos.x = 3;
    BreadPos.y = 4;
    const std::uint32_t changes = DesktopChanges;
    OnDesktopChanged();
    EXPECT_TRUE(OnScreen(EggWindow)) << Rect(EggWindow).left << ", " << Rect(EggWindow).top;
    EXPECT_TRUE(OnScreen(BreadWindow)) << Rect(BreadWindow).left << ", " << Rect(BreadWindow).top;
    EXPECT_EQ(Rect(EggWindow).left, EggPos.x.Load());
    EXPECT_EQ(Rect(EggWindow).top, EggPos.y.Load());
    EXPECT_EQ(Rect(BreadWindow).left, BreadPos.x.Load());
    EXPECT_EQ(Rect(BreadWindow).top, BreadPos.y.Load());
    // Onto the nearest edge, as near to where they stood as they fit.
    EXPECT_EQ(desktop.right - EggSize, Rect(EggWindow).left);
    EXPECT_EQ(200, Rect(EggWindow).top);
    EXPECT_EQ(0, Rect(BreadWindow).left);
    // The size stays.
    EXPECT_EQ(EggSize, Rect(EggWindow).right - Rect(EggWindow).left);
    EXPECT_EQ(BreadSize, Rect(BreadWindow).bottom - Rect(BreadWindow).top);
    // The change is counted for the workers, the smell radius measured again.
    EXPECT_EQ(changes + 1, DesktopChanges.Load());
    EXPECT_EQ(ComputeSmellRadiusSq(), SmellRadiusSq.Load());
}

TEST_F(DesktopChange, APropBeingDraggedIsTheUsers) {
    Put(EggWindow, desktop.right + 300, 200);
    EggState.dragging = 1;
    OnDesktopChanged();
    EXPECT_EQ(desktop.right + 300, Rect(EggWindow).left);
    EggState.dragging = 0;
    OnDesktopChanged();
    EXPECT_TRUE(OnScreen(EggWindow));
}

TEST_F(DesktopChange, TheSlowLookKeepsThePropsOnTheScreenWithoutAChange) {
    Put(EggWindow, 100, 100);
    Put(BreadWindow, 200, 100);
    OnDesktopChanged();  // the look remembers the desktop as it is
    const std::uint32_t changes = DesktopChanges;
    Put(BreadWindow, desktop.right + 40, 100);
    Put(EggWindow, 300, 150);  // moved by the system: the position follows
    LookAtDesktop();
    EXPECT_EQ(changes, DesktopChanges.Load()) << "the desktop did not change";
    EXPECT_TRUE(OnScreen(BreadWindow));
    EXPECT_EQ(Rect(BreadWindow).left, BreadPos.x.Load());
    EXPECT_EQ(300, EggPos.x.Load());
    EXPECT_EQ(150, EggPos.y.Load());
}

TEST_F(DesktopChange, AnOpenDialogComesBackOntoTheMonitor) {
    const HWND dialog = CreateWindowExA(0, "#32770", "dialog", WS_POPUP | WS_CAPTION, desktop.right + 50, 40, 300,
                                        200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, dialog);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    OnDesktopChanged();
    EXPECT_TRUE(OnScreen(dialog)) << Rect(dialog).left;
    EXPECT_EQ(40, Rect(dialog).top);
    EXPECT_EQ(300, Rect(dialog).right - Rect(dialog).left);
    DestroyWindow(dialog);
}

// The desktop that the routine measures: the test display's monitor and,
// while `secondThere`, one of 640x480 right of it.
bool secondThere = true;

void TwoOrOne(DesktopLayout& layout) {
    RECT primary = {};
    GetWindowRect(GetDesktopWindow(), &primary);
    layout = secondThere ? layouts::Layout({{primary}, {RECT{primary.right, 0, primary.right + 640, 480}}})
                         : layouts::Layout({{primary}});
}

// What stood on the second monitor when it went is put on the first, and
// goes back to where it stood when the second comes back; a prop that the
// user moved meanwhile stays where the user put it.
TEST_F(DesktopChange, WhatStoodOnAMonitorThatWentGoesBackWhenItComesBack) {
    secondThere = true;
    SetDesktopSource(TwoOrOne);
    OnDesktopChanged();
    const LONG second = desktop.right;
    Put(EggWindow, second + 300, 200);
    Put(BreadWindow, second + 400, 300);
    const HWND dialog = CreateWindowExA(0, "#32770", "dialog", WS_POPUP | WS_CAPTION, second + 50, 40, 300, 200,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, dialog);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    LookAtDesktop();  // the look notes where they stand

    secondThere = false;
    LookAtDesktop();  // no message: the look sees the monitor gone
    for (const HWND w : {EggWindow, BreadWindow, dialog}) EXPECT_LT(Rect(w).right, second + 1);
    Put(EggWindow, 100, 100);  // the user takes the egg elsewhere meanwhile
    LookAtDesktop();

    secondThere = true;
    LookAtDesktop();
    EXPECT_EQ(second + 400, Rect(BreadWindow).left);
    EXPECT_EQ(300, Rect(BreadWindow).top);
    EXPECT_EQ(second + 400, BreadPos.x.Load());
    EXPECT_EQ(second + 50, Rect(dialog).left);
    EXPECT_EQ(40, Rect(dialog).top);
    EXPECT_EQ(100, Rect(EggWindow).left) << "moved by the user: it stays";
    EXPECT_EQ(100, Rect(EggWindow).top);

    DestroyWindow(dialog);
    SetDesktopSource(nullptr);
    OnDesktopChanged();
}

// Whether `upper` lies above `lower` in the z-order.
bool Above(HWND upper, HWND lower) {
    for (HWND w = GetWindow(lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
        if (w == upper) return true;
    }
    return false;
}

// While the shell's desktop is raised (after Show desktop), every move of a
// prop that the program makes keeps it above that desktop: bringing it back
// onto the screen after a change, and the bread shown again.
TEST_F(DesktopChange, APropThatTheProgramMovesStaysAboveTheRaisedDesktop) {
    const HWND raised = MakeWindow("ChangeTestRaisedDesktop", DefWindowProcA, 50);
    ASSERT_NE(nullptr, raised);
    SetWindowPos(raised, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RaisedDesktop.store(raised);
    Put(EggWindow, desktop.right + 300, 200);
    Put(BreadWindow, 100, 100);
    OnDesktopChanged();
    EXPECT_TRUE(OnScreen(EggWindow));
    EXPECT_TRUE(Above(EggWindow, raised)) << "brought back onto the screen";
    ShowBread(false);
    EXPECT_FALSE(IsWindowVisible(BreadWindow));
    SetWindowPos(raised, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowBread(true);
    EXPECT_TRUE(IsWindowVisible(BreadWindow));
    EXPECT_TRUE(Above(BreadWindow, raised)) << "shown again";
    RaisedDesktop.store(nullptr);
    DestroyWindow(raised);
}

POINT testCursor = {};
BOOL WINAPI TestCursor(LPPOINT at) {
    *at = testCursor;
    return TRUE;
}

// The user drops the bread on the second monitor, and the monitor goes
// before the next look: when it comes back, the bread goes back where it
// was dropped, not where the last look saw it on its way there.
TEST_F(DesktopChange, APropDroppedJustBeforeItsMonitorWentGoesBackWhereItWasDropped) {
    secondThere = true;
    SetDesktopSource(TwoOrOne);
    OnDesktopChanged();
    const LONG second = desktop.right;
    Put(BreadWindow, second + 100, 100);
    LookAtDesktop();  // seen on its way
    const DragInput realInputs = DragInputs;
    DragInputs.cursor = TestCursor;
    SendMessageA(BreadWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    testCursor = POINT{second + 405, 306};
    SendMessageA(BreadWindow, WM_LBUTTONUP, 0, 0);
    DragInputs = realInputs;
    ASSERT_EQ(second + 400, Rect(BreadWindow).left) << "dropped";
    ASSERT_EQ(300, Rect(BreadWindow).top);

    secondThere = false;
    LookAtDesktop();
    EXPECT_LT(Rect(BreadWindow).right, second + 1);
    secondThere = true;
    LookAtDesktop();
    EXPECT_EQ(second + 400, Rect(BreadWindow).left);
    EXPECT_EQ(300, Rect(BreadWindow).top);

    SetDesktopSource(nullptr);
    OnDesktopChanged();
}

}  // namespace
