// The desktop changes while the program runs: the two-monitor session's
// second monitor is switched off, switched on again and given a smaller
// mode with xrandr, as a laptop is undocked, a projector unplugged or a game
// changes the resolution. Everything the change leaves off the screen comes
// back onto it and stays, nothing is lost, and a monitor that comes back is
// used again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Driver.h"
#include "Layout.h"
#include "XTools.h"

namespace {

using namespace e2e;
using namespace layout;

constexpr int Herd = 20;

// The second monitor's smaller mode, one of the dummy driver's own. (A mode
// made with xrandr --newmode leaves the processes that Wine 8 already runs
// with no monitor at all and an empty desktop window until they end.)
const char SmallMode[] = "640x360";
constexpr LONG SmallWidth = 640;
constexpr LONG SmallHeight = 360;

std::string Side() {
    return SecondMonitorSide() > 0 ? "--right-of" : "--left-of";
}

std::string Xrandr(const std::string& arguments) {
    return x11::Run("xrandr " + arguments);
}

void SecondMonitorOff() {
    Xrandr("--output DUMMY1 --off");
}

void SecondMonitorOn(const char* mode = "640x480") {
    Xrandr(std::string("--output DUMMY1 --mode ") + mode + " " + Side() + " DUMMY0");
}

// Drags a prop by a point inside it so that its top-left corner lands at
// `to`; answers whether it did.
// A point of the prop that no creature lies over (creatures at the bread
// stay there to eat), where a press grabs the prop and strikes nobody;
// (-1, -1) when there is none.
POINT GrabPoint(HWND prop) {
    const RECT r = WindowRect(prop);
    for (int dy = 3; dy < r.bottom - r.top - 3; dy += 2) {
        for (int dx = 3; dx < r.right - r.left - 3; dx += 2) {
            if (WindowFromPoint(POINT{r.left + dx, r.top + dy}) == prop) return POINT{dx, dy};
        }
    }
    return POINT{-1, -1};
}

::testing::AssertionResult DragPropTo(HWND prop, POINT to) {
    const RECT r = WindowRect(prop);
    POINT offset = {};
    if (!WaitFor([&] { offset = GrabPoint(prop); return offset.x >= 0; }, 30000)) {
        return ::testing::AssertionFailure() << "creatures covered the prop at " << Describe(r);
    }
    const POINT grab = {r.left + offset.x, r.top + offset.y};
    // Under Wine a prop keeps the mouse only while the pointer is over it
    // (it is never the foreground window): the pointer moves in small steps,
    // each once the prop has followed the one before, so that a pointer
    // that ran ahead of a busy program does not leave the prop behind.
    const LONG distance = std::abs(to.x - r.left) + std::abs(to.y - r.top);
    const int steps = static_cast<int>(distance / 4 + 10);
    PressLeftAt(grab.x, grab.y);
    Pause(50);
    for (int i = 1; i <= steps; ++i) {
        const POINT corner = {r.left + (to.x - r.left) * i / steps, r.top + (to.y - r.top) * i / steps};
        MoveMouse(corner.x + offset.x, corner.y + offset.y);
        WaitFor([&] { const RECT now = WindowRect(prop); return now.left == corner.x && now.top == corner.y; }, 2000);
    }
    Pause(50);
    ReleaseLeft();
    Pause(100);
    if (WaitFor([&] { const RECT now = WindowRect(prop); return now.left == to.x && now.top == to.y; }, 5000)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "dragged from " << Describe(r) << " to (" << to.x << ", " << to.y
                                         << "), it stands at " << Describe(WindowRect(prop));
}

class ChangingMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, SecondMonitorSide()) << "runs in a two-monitor session (SCURRIK_SESSION)";
        ASSERT_EQ(2u, Monitors().size());
        KillAllCopies();
        ClearSettings();
        // No creature until the props are where the test wants them: a
        // creature hatched at the egg would take the press that drags it.
        // Hunger comes after some four minutes of life, later than any test
        // here lasts, so the herd spreads out instead of gathering.
        PutDword("NumberOfScurrik", 0);
        PutDword("Interval", 50);
        PutText("FeelHunger", "Yes");  // the settings dialog's OK shows the bread
    }
    void TearDown() override {
        program.Kill();
        KillAllCopies();
        ClearSettings();
        // The next test finds the session's layout again.
        SecondMonitorOn();
        EXPECT_TRUE(WaitFor(
            [] {
                const std::vector<MONITORINFO> now = Monitors();
                return now.size() == 2 && now[1].rcMonitor.bottom == 480 &&
                       (now[1].rcMonitor.left < 0) == (SecondMonitorSide() < 0);
            },
            20000));
    }

    void StartTheProgram() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitLoop());
        const std::vector<MONITORINFO> two = Monitors();
        ASSERT_EQ(2u, two.size());
        primary = two[0].rcMonitor;
        second = two[1].rcMonitor;
    }

    // The whole herd, from the settings dialog: it hatches at the egg.
    void StartTheHerd() { ASSERT_TRUE(ChangeCount(program.ProcessId(), Herd)); }


    // Creatures wholly on the second monitor below `fromY` (its top by
    // default); waits until at least `count` are there, with the whole herd
    // hatched.
    bool CreaturesOnSecond(int count, LONG fromY, DWORD timeoutMs) {
        RECT region = second;
        region.top = fromY;
        return WaitFor(
            [&] {
                const std::vector<int> shown = VisibleCreatures();
                if (static_cast<int>(shown.size()) != Herd) return false;
                int there = 0;
                for (const int i : shown) {
                    if (Inside(WindowRect(CreatureWindow(i)), region)) ++there;
                }
                return there >= count;
            },
            timeoutMs);
    }

    // Every creature, the egg and the bread wholly on the monitors as they
    // are now, with the whole herd shown; what is not, in `off`.
    bool AllOnScreen(std::string& off) {
        const std::vector<MONITORINFO> now = Monitors();
        off.clear();
        const std::vector<int> shown = VisibleCreatures();
        if (static_cast<int>(shown.size()) != Herd) off += std::to_string(shown.size()) + " creatures shown; ";
        for (const int i : shown) {
            const RECT r = WindowRect(CreatureWindow(i));
            if (!InsideUnion(r, now)) off += "creature " + std::to_string(i) + " at " + Describe(r) + "; ";
        }
        const RECT egg = WindowRect(EggWindow());
        const RECT bread = WindowRect(BreadWindow());
        if (!InsideUnion(egg, now)) off += "egg at " + Describe(egg) + "; ";
        if (!InsideUnion(bread, now)) off += "bread at " + Describe(bread) + "; ";
        return off.empty();
    }

    // Everything comes back within a bound and stays for five seconds.
    void ExpectEverythingBackAndStaying(const char* after) {
        std::string off;
        const DWORD start = GetTickCount();
        const bool back = WaitFor([&] { return AllOnScreen(off); }, 30000);
        EXPECT_TRUE(back) << "30 s after " << after << ": " << off;
        if (!back) return;
        std::printf("after %s everything was on the screen within %lu ms\n", after, GetTickCount() - start);
        EXPECT_TRUE(HoldsSteadily([&] { return AllOnScreen(off); }, 5000, 20000))
            << "did not stay on the screen after " << after << ": " << off;
    }

    void SaveScreenshot(const char* name) {
        char build[MAX_PATH] = {};
        if (!GetEnvironmentVariableA("SCURRIK_BUILD", build, MAX_PATH)) lstrcpyA(build, "/tmp");
        const std::string folder = std::string(build) + "/test-output";
        x11::Run("mkdir -p '" + folder + "'");
        x11::Screenshot(folder + "/" + name);
    }

    Program program;
    RECT primary = {};
    RECT second = {};
};

TEST_F(ChangingMonitors, TheSecondMonitorGoesWithCreaturesAndPropsOnItAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    // The props onto the second monitor with the real button; the creatures
    // hatch at the egg, so the herd starts there.
    ASSERT_TRUE(DragPropTo(EggWindow(), POINT{second.left + 300, 200}));
    ASSERT_TRUE(DragPropTo(BreadWindow(), POINT{second.left + 400, 300}));
    ASSERT_NO_FATAL_FAILURE(StartTheHerd());
    ASSERT_TRUE(CreaturesOnSecond(3, second.top, 150000)) << "the herd never reached the second monitor";

    std::printf("before the monitor went: egg at %s, bread at %s\n", Describe(WindowRect(EggWindow())).c_str(),
                Describe(WindowRect(BreadWindow())).c_str());
    SecondMonitorOff();
    ASSERT_TRUE(WaitFor([] { return Monitors().size() == 1; }, 20000)) << "the monitor did not go";
    ExpectEverythingBackAndStaying("the second monitor went");
    std::printf("after it went: egg at %s, bread at %s\n", Describe(WindowRect(EggWindow())).c_str(),
                Describe(WindowRect(BreadWindow())).c_str());
    EXPECT_TRUE(Inside(WindowRect(EggWindow()), primary)) << Describe(WindowRect(EggWindow()));
    EXPECT_TRUE(Inside(WindowRect(BreadWindow()), primary)) << Describe(WindowRect(BreadWindow()));
    SaveScreenshot("monitors-one-left.png");

    // The bread can be seen and taken by the pointer where it came back to:
    // the system answers the bread at a point of it. (A drag there is not
    // made: creatures eat at the bread, lie over the prop, which is at the
    // bottom of the z-order, and under Wine a creature that comes under the
    // pointer takes the mouse and ends the drag, the prop being never the
    // foreground window. The drag itself is tested where no creature runs.)
    EXPECT_TRUE(Visible(BreadWindow()));
    EXPECT_TRUE(WaitFor([] { return GrabPoint(BreadWindow()).x >= 0; }, 30000))
        << "creatures covered the bread at " << Describe(WindowRect(BreadWindow())) << " for 30 s";

    SecondMonitorOn();
    ASSERT_TRUE(WaitFor([] { return Monitors().size() == 2; }, 20000)) << "the monitor did not come back";
    // The egg and the bread, not moved since, go back to where they stood.
    const auto standsAt = [](HWND prop, LONG x, LONG y) {
        return WaitFor([&] { const RECT r = WindowRect(prop); return r.left == x && r.top == y; }, 10000);
    };
    EXPECT_TRUE(standsAt(BreadWindow(), second.left + 400, 300)) << "bread at " << Describe(WindowRect(BreadWindow()));
    EXPECT_TRUE(standsAt(EggWindow(), second.left + 300, 200)) << "egg at " << Describe(WindowRect(EggWindow()));
    SaveScreenshot("monitors-back.png");
    EXPECT_TRUE(CreaturesOnSecond(1, second.top, 150000)) << "no creature went onto the monitor that came back";
    std::string off;
    EXPECT_TRUE(AllOnScreen(off)) << off;
}

TEST_F(ChangingMonitors, TheSecondMonitorMadeSmallerLeavesNothingOffIt) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    // The props onto the part of the second monitor that the smaller mode
    // takes away: below its new bottom edge.
    ASSERT_TRUE(DragPropTo(EggWindow(), POINT{second.left + 300, 380}));
    ASSERT_TRUE(DragPropTo(BreadWindow(), POINT{second.left + 200, 420}));
    ASSERT_NO_FATAL_FAILURE(StartTheHerd());
    ASSERT_TRUE(CreaturesOnSecond(3, SmallHeight, 150000)) << "the herd never reached the part that goes";

    SecondMonitorOn(SmallMode);
    ASSERT_TRUE(WaitFor(
        [] {
            const std::vector<MONITORINFO> now = Monitors();
            return now.size() == 2 && now[1].rcMonitor.bottom == SmallHeight &&
                   now[1].rcMonitor.right - now[1].rcMonitor.left == SmallWidth;
        },
        20000))
        << "the smaller mode did not take: " << [] { std::string t; for (const MONITORINFO& m : Monitors()) t += Describe(m.rcMonitor) + " "; return t; }();
    for (const MONITORINFO& m : Monitors()) {
        std::printf("after the change: monitor %s, work area %s\n", Describe(m.rcMonitor).c_str(),
                    Describe(m.rcWork).c_str());
    }
    ExpectEverythingBackAndStaying("the second monitor was made smaller");
    SaveScreenshot("monitors-smaller.png");
}

// The second monitor dragged to the other side of the primary in the
// display settings: the props that stood on it are then off every monitor
// and come back, with no message needed to tell of it.
TEST_F(ChangingMonitors, TheSecondMonitorMovedToTheOtherSideLeavesNothingOffIt) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    ASSERT_TRUE(DragPropTo(EggWindow(), POINT{second.left + 300, 200}));
    ASSERT_TRUE(DragPropTo(BreadWindow(), POINT{second.left + 400, 300}));
    ASSERT_NO_FATAL_FAILURE(StartTheHerd());
    ASSERT_TRUE(WaitFor([] { return static_cast<int>(VisibleCreatures().size()) == Herd; }, 60000));

    const bool toTheLeft = SecondMonitorSide() > 0;
    Xrandr(std::string("--output DUMMY1 --mode 640x480 ") + (toTheLeft ? "--left-of" : "--right-of") + " DUMMY0");
    const LONG newLeft = toTheLeft ? primary.left - 640 : primary.right;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<MONITORINFO> now = Monitors();
            return now.size() == 2 && now[1].rcMonitor.left == newLeft;
        },
        20000))
        << "the monitor did not move";
    ExpectEverythingBackAndStaying("the second monitor was moved to the other side");
}

}  // namespace
