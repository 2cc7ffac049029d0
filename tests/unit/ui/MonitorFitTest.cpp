// Where a prop or a dialog goes back to after the desktop changed under it:
// a table of monitor layouts and windows, and the monitors as Wine has them.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/MonitorFit.h"

namespace {

// The work area equals the whole monitor, as with no taskbar.
MonitorArea Monitor(RECT monitor, bool primary = false) {
    return MonitorArea{monitor, monitor, primary};
}

// A monitor whose work area leaves out a taskbar 30 pixels high at the bottom.
MonitorArea WithTaskbar(RECT monitor, bool primary = false) {
    // Only the work area shrinks: a monitor 480 high keeps that height but has work down to 450.
    RECT work = monitor;
    work.bottom -= 30;
    return MonitorArea{monitor, work, primary};
}

// Right and bottom are exclusive: Box(100, 100, 23) covers pixels 100 to 122.
RECT Box(LONG x, LONG y, LONG size) {
    return RECT{x, y, x + size, y + size};
}

struct FitCase {
    const char* name;
    MonitorList monitors;
    RECT window;
    // The top-left corner alone, since a window is moved but not resized.
    POINT expected;
};

TEST(WhereItGoesBack, ByLayout) {
    const RECT primary = {0, 0, 640, 480};
    const RECT right = {640, 0, 1280, 480};
    const RECT left = {-640, 0, 0, 480};
    // 180 pixels shorter than the primary, which leaves a gap below it from y = 300 to 480.
    const RECT smallRight = {640, 0, 1040, 300};
    // A window moves just far enough to fit. Box(630, 200, 23) ends at 653, 13 past 640, so x
    // becomes 617. Above a taskbar the bottom limit is 450, so y becomes 450 - 23 = 427. Across
    // the gap, Box(630, 290, 23) has 10 * 23 = 230 pixels on the primary and 13 * 10 = 130 on the
    // smaller monitor, so the primary takes it.
    const FitCase cases[] = {
        {"wholly on the primary: stays", {Monitor(primary, true)}, Box(100, 100, 23), {100, 100}},
        {"straddling two monitors side by side: stays",
         {Monitor(primary, true), Monitor(right)}, Box(630, 100, 23), {630, 100}},
        {"on the monitor that went: to the nearest edge of the one left",
         {Monitor(primary, true)}, Box(992, 292, 16), {624, 292}},
        {"half off the right edge: moved in as little as it takes",
         {Monitor(primary, true)}, Box(630, 200, 23), {617, 200}},
        {"on a monitor left of the primary that went: to the primary's left edge",
         {Monitor(primary, true)}, Box(-300, 50, 23), {0, 50}},
        {"below a monitor made smaller: onto it, the nearest",
         {Monitor(primary, true), Monitor(smallRight)}, Box(900, 400, 23), {900, 277}},
        {"across the gap beside a smaller monitor: onto the one holding more of it",
         {Monitor(primary, true), Monitor(smallRight)}, Box(630, 290, 23), {617, 290}},
        {"nearer the second monitor than the primary",
         {Monitor(primary, true), Monitor(right)}, Box(1400, 100, 23), {1257, 100}},
        {"as near to two: the primary", {Monitor(left), Monitor(primary, true)}, Box(-10, -100, 20), {0, 0}},
        {"under the taskbar of the monitor it goes back to: above it",
         {WithTaskbar(primary, true)}, Box(700, 470, 23), {617, 427}},
        {"wholly on a monitor, under its taskbar: stays, as the user left it",
         {WithTaskbar(primary, true)}, Box(100, 455, 23), {100, 455}},
        {"larger than the work area: its top-left corner in the area",
         {Monitor(RECT{0, 0, 200, 150}, true)}, RECT{50, 40, 350, 240}, {0, 0}},
        {"no monitors: stays", {}, Box(5000, 5000, 23), {5000, 5000}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT p = WhereItGoesBack(c.window, c.monitors);
        EXPECT_EQ(c.expected.x, p.x);
        EXPECT_EQ(c.expected.y, p.y);
        // Wherever it went, it is wholly on the monitors now.
        if (!c.monitors.empty()) {
            const LONG w = c.window.right - c.window.left;
            const LONG h = c.window.bottom - c.window.top;
            const RECT moved = {p.x, p.y, p.x + w, p.y + h};
            // Leaves out the window 300 wide, which cannot fit on its monitor 200 wide.
            if (w <= 200) {
                EXPECT_TRUE(WhollyOnMonitors(moved, c.monitors));
            }
        }
    }
}

TEST(WhollyOnMonitors, EveryCornerOnSomeMonitor) {
    const MonitorList layout = {Monitor(RECT{0, 0, 640, 480}, true),
                                Monitor(RECT{640, 0, 1040, 300})};
    EXPECT_TRUE(WhollyOnMonitors(Box(620, 100, 25), layout)) << "across the seam";
    // The box ends at (645, 315), so its lower right corner is beside the primary and below the
    // smaller monitor's 300.
    EXPECT_FALSE(WhollyOnMonitors(Box(620, 290, 25), layout)) << "a corner in the gap below the smaller";
    // 615 + 25 = 640 and 455 + 25 = 480: the exclusive edges meet the monitor's exactly, which
    // still counts as on it.
    EXPECT_TRUE(WhollyOnMonitors(Box(615, 455, 25), layout)) << "the last pixels of the primary";
    EXPECT_FALSE(WhollyOnMonitors(Box(616, 456, 25), layout)) << "one past them";
}

TEST(CurrentMonitors, TheTestDisplayIsOnePrimaryMonitorAtTheOrigin) {
    const MonitorList monitors = CurrentMonitors();
    // Fatal, so that the first area is not read when the list is empty.
    ASSERT_EQ(1, monitors.count);
    EXPECT_TRUE(monitors.area[0].primary);
    EXPECT_EQ(0, monitors.area[0].monitor.left);
    EXPECT_EQ(0, monitors.area[0].monitor.top);
    // With the left edge at 0, the right edge equals the primary's width.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), monitors.area[0].monitor.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), monitors.area[0].monitor.bottom);
}

}  // namespace
