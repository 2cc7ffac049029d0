// The herd on two monitors side by side, as the test session lays them out
// (SCURRIK_SESSION monitors-right or monitors-left: two 640x480 monitors, the
// second right or left of the primary): the creatures roam onto both and
// never leave them, and the egg and the bread start on the primary monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Driver.h"

namespace {

using namespace e2e;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
    return TRUE;
}

std::vector<MONITORINFO> Monitors() {
    std::vector<MONITORINFO> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// Where the session puts the second monitor: +1 right of the primary, -1
// left of it, 0 when this is no two-monitor session.
int SecondMonitorSide() {
    const char* kind = std::getenv("SCURRIK_SESSION");
    if (kind && std::strcmp(kind, "monitors-right") == 0) return 1;
    if (kind && std::strcmp(kind, "monitors-left") == 0) return -1;
    return 0;
}

long Overlap(const RECT& a, const RECT& b) {
    RECT both = {};
    if (!IntersectRect(&both, &a, &b)) return 0;
    return (both.right - both.left) * (both.bottom - both.top);
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Monitors never overlap, so a rectangle lies inside their union exactly
// when its parts on each of them add up to the whole of it.
bool InsideUnion(const RECT& r, const std::vector<MONITORINFO>& monitors) {
    long covered = 0;
    for (const MONITORINFO& m : monitors) covered += Overlap(r, m.rcMonitor);
    return covered == (r.right - r.left) * (r.bottom - r.top);
}

std::string Describe(const RECT& r) {
    std::ostringstream text;
    text << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return text.str();
}

class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, SecondMonitorSide()) << "runs in a two-monitor session (SCURRIK_SESSION)";
        monitors = Monitors();
        ASSERT_EQ(2u, monitors.size());
        if (!(monitors[0].dwFlags & MONITORINFOF_PRIMARY)) std::swap(monitors[0], monitors[1]);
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
