// The herd on two monitors side by side, as the test session lays them out
// (SCURRIK_SESSION monitors-right or monitors-left: two 640x480 monitors, the
// second right or left of the primary): the creatures roam onto both and
// never leave them, and the egg and the bread start on the primary monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

#include "Driver.h"
#include "Layout.h"

namespace {

using namespace e2e;
using namespace layout;

class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, SecondMonitorSide()) << "runs in a two-monitor session (SCURRIK_SESSION)";
        monitors = Monitors();
        ASSERT_EQ(2u, monitors.size());
        KillAllCopies();
        ClearSettings();
    }
    void TearDown() override {
        program.Kill();
        KillAllCopies();
        ClearSettings();
    }
    const RECT& Primary() const { return monitors[0].rcMonitor; }
    const RECT& Second() const { return monitors[1].rcMonitor; }

    std::vector<MONITORINFO> monitors;
    Program program;
};

TEST_F(TwoMonitors, LieSideBySideWithThePrimaryAtTheOrigin) {
    const RECT primary = {0, 0, 640, 480};
    const int side = SecondMonitorSide();
    const RECT second = {side * 640, 0, side * 640 + 640, 480};
    EXPECT_TRUE(EqualRect(&primary, &Primary())) << Describe(Primary());
    EXPECT_TRUE(EqualRect(&second, &Second())) << Describe(Second());
    EXPECT_EQ(2, GetSystemMetrics(SM_CMONITORS));
    EXPECT_EQ(1280, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    std::printf("the desktop window covers %s\n", Describe(WindowRect(GetDesktopWindow())).c_str());
}

TEST_F(TwoMonitors, TheHerdRoamsOntoBothAndNeverLeavesThem) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 10);
    PutText("FeelHunger", "No");  // no steering to the bread: the herd spreads out
    PutText("ActiveBehindWnd", "Yes");
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitReady());
    EXPECT_TRUE(Inside(WindowRect(EggWindow()), Primary())) << "egg at " << Describe(WindowRect(EggWindow()));
    EXPECT_TRUE(Inside(WindowRect(BreadWindow()), Primary()))
        << "bread at " << Describe(WindowRect(BreadWindow()));

    // Creatures wholly on each monitor; the look after they have been seen on
    // both goes on a while, for more of them at the edges.
    std::set<int> onPrimary;
    std::set<int> onSecond;
    int looks = 0;
    DWORD bothSince = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 150000) {
        for (const int i : VisibleCreatures()) {
            const RECT r = WindowRect(CreatureWindow(i));
            ASSERT_TRUE(InsideUnion(r, monitors)) << "creature " << i << " at " << Describe(r);
            if (Inside(r, Primary())) onPrimary.insert(i);
            if (Inside(r, Second())) onSecond.insert(i);
        }
        ++looks;
        if (!onPrimary.empty() && !onSecond.empty()) {
            if (!bothSince) bothSince = GetTickCount();
            if (GetTickCount() - bothSince > 5000) break;
        }
        Pause(5);
    }
    EXPECT_FALSE(onPrimary.empty()) << "no creature seen on the primary monitor";
    EXPECT_FALSE(onSecond.empty()) << "no creature seen on the second monitor in two and a half minutes";
    std::printf("egg at %s, bread at %s; %d looks in %lu ms: %zu creatures seen on the primary monitor, %zu on "
                "the second\n",
                Describe(WindowRect(EggWindow())).c_str(), Describe(WindowRect(BreadWindow())).c_str(), looks,
                GetTickCount() - start, onPrimary.size(), onSecond.size());
}

}  // namespace
