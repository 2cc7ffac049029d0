// While a full-screen program is in front, no creature flies over the
// windows: one that is above them drops under them at its next move, and
// they fly over again once the full-screen window has gone.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "Driver.h"
#include "Fixture.h"

namespace {

using namespace e2e;

using FullScreen = ProgramTest;

int TopmostCreatures() {
    int n = 0;
    for (int i : VisibleCreatures()) n += Topmost(CreatureWindow(i)) ? 1 : 0;
    return n;
}

// A borderless window of this test's own over the whole screen, in front:
// what a game or a presentation shows.
HWND ShowFullScreenWindow() {
    const HWND window =
        CreateCoverWindow(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetForegroundWindow(window);
    return window;
}

TEST_F(FullScreen, NoCreatureFliesOverTheWindowsWhileAFullScreenProgramIsInFront) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 20);
    PutText("Adult", "Yes");
    PutText("FeelHunger", "No");
    PutText("FlyOverWindow", "Yes");
    PutText("ActiveBehindWnd", "No");  // under cover they rest on every tick
    ASSERT_NO_FATAL_FAILURE(StartReady());
    // Creatures take off only after resting under cover: a window over the
    // egg for a while, then open ground.
    const RECT egg = WindowRect(EggWindow());
    const HWND cover = CreateCoverWindow(egg.left - 150, egg.top - 150, 316, 316);
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 10; }, 30000));
    Pause(3000);
    DestroyWindow(cover);
    ASSERT_TRUE(WaitFor([] { return TopmostCreatures() > 0; }, 60000)) << "a flight over the windows";

    const HWND front = ShowFullScreenWindow();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == front; }, 5000));
    EXPECT_TRUE(WaitFor([] { return TopmostCreatures() == 0; }, 10000))
        << "the creatures above the windows drop under them";
    int mostTopmost = 0;
    const DWORD watch = GetTickCount();
    while (GetTickCount() - watch < 5000) {
        mostTopmost = std::max(mostTopmost, TopmostCreatures());
        Pause(20);
    }
    EXPECT_EQ(0, mostTopmost) << "and none flies over while the full-screen window is in front";

    // The presentation ends and the user is back at an ordinary window.
    const HWND user = CreateCoverWindow(0, 0, 120, 90);
    SetForegroundWindow(user);
    DestroyWindow(front);
    EXPECT_TRUE(WaitFor([] { return TopmostCreatures() > 0; }, 60000))
        << "once it has gone they fly over the windows again";
    DestroyWindow(user);
}

}  // namespace
