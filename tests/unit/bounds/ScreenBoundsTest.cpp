// The two clamps of ScreenBounds: the desktop rectangle measured once, and
// the monitors of the desktop model, fed layouts that no test display has
// (two monitors, one left of the primary, none at all).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "unit/DesktopLayouts.h"
#include "platform/DesktopModel.h"
#include "sim/ScreenBounds.h"

namespace {

struct Point {
    std::int32_t x;
    std::int32_t y;
};

bool operator==(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

// The layout the clamp sees: assigning monitors publishes them.
struct Monitors {
    Monitors& operator=(std::initializer_list<RECT> rects) {
        layouts::PublishMonitors(rects);
        return *this;
    }
    void clear() {
        DesktopLayout none = {};
        GetWindowRect(GetDesktopWindow(), &none.virtualScreen);
        none.desktopWindow = none.virtualScreen;
        PublishDesktop(none);
    }
};

Monitors monitors;

class MonitorClamp : public ::testing::Test {
protected:
    void SetUp() override { bounds.useMonitors = 1; }
    void TearDown() override {
        bounds.useMonitors = saved;
        layouts::PublishTheRealDesktop();
    }
    Point Clamp(Point p, Point previous, std::int32_t size) {
        EXPECT_EQ(1, bounds.Clamp(p.x, p.y, previous.x, previous.y, size));
        return p;
    }

    ScreenBounds bounds;
    std::int32_t saved = bounds.useMonitors;
};

struct ClampCase {
    const char* label;
    Point position;
    Point previous;
    std::int32_t size;
    Point expected;
};

TEST(DesktopClamp, KeepsTheCreatureOffTheLastColumnAndRow) {
    ScreenBounds bounds;
    const std::int32_t saved = bounds.useMonitors;
    bounds.useMonitors = 0;
    const ClampCase cases[] = {
        {"adult left of the screen", {-3, 100}, {2, 100}, 25, {0, 100}},
        {"adult one past the last x", {999, 100}, {992, 100}, 25, {998, 100}},
        {"adult at the last x", {998, 100}, {991, 100}, 25, {998, 100}},
        {"adult one past the last y", {100, 743}, {100, 736}, 25, {100, 742}},
        {"adult at the last y", {100, 742}, {100, 735}, 25, {100, 742}},
        {"above and left", {-10, -10}, {0, 0}, 25, {0, 0}},
        {"young bottom-right corner", {1020, 760}, {1010, 750}, 16, {1007, 751}},
    };
    bounds.desktopRect = {0, 0, 1024, 768};
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.label);
        Point p = c.position;
        EXPECT_EQ(1, bounds.Clamp(p.x, p.y, c.previous.x, c.previous.y, c.size));
        EXPECT_EQ(c.expected, p);
    }
    bounds.desktopRect = {0, 0, 640, 480};
    Point young = {700, 500};
    bounds.Clamp(young.x, young.y, 600, 400, 16);
    EXPECT_EQ((Point{623, 463}), young);
    bounds.useMonitors = saved;
}

TEST_F(MonitorClamp, OneMonitorGivesTheDesktopBounds) {
    monitors = {{0, 0, 1024, 768}};
    const ClampCase cases[] = {
        {"left edge", {-7, 300}, {500, 300}, 25, {0, 300}},
        {"right edge", {1000, 300}, {500, 300}, 25, {998, 300}},
        {"last x stands", {998, 300}, {991, 300}, 25, {998, 300}},
        {"bottom edge", {500, 760}, {500, 740}, 25, {500, 742}},
        {"inside stands", {500, 300}, {495, 300}, 25, {500, 300}},
        {"young right edge", {1010, 300}, {1000, 300}, 16, {1007, 300}},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.expected, Clamp(c.position, c.previous, c.size));
    }
}

TEST_F(MonitorClamp, CreaturesCrossBetweenMonitorsSideBySide) {
    monitors = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
    // Top-left on the first monitor, bottom-right on the second: it stands.
    EXPECT_EQ((Point{1010, 300}), Clamp({1010, 300}, {1003, 300}, 25));
    // Wholly on the second monitor.
    EXPECT_EQ((Point{1500, 300}), Clamp({1500, 300}, {1493, 300}, 25));
    // Off the far edge of the second monitor: bounded by the second.
    EXPECT_EQ((Point{2022, 300}), Clamp({2030, 300}, {2020, 300}, 25));
    // Off the top of the second monitor: its top, not the first monitor's.
    EXPECT_EQ((Point{1500, 0}), Clamp({1500, -5}, {1500, 2}, 25));
}

TEST_F(MonitorClamp, MonitorLeftOfThePrimaryBoundsByItsOwnEdges) {
    monitors = {{0, 0, 1024, 768}, {-1280, -200, 0, 824}};
    // Inside the left monitor a negative position stands.
    EXPECT_EQ((Point{-600, -100}), Clamp({-600, -100}, {-593, -100}, 25));
    // At its left edge the creature stays on it instead of jumping to x 0.
    EXPECT_EQ((Point{-1280, 300}), Clamp({-1287, 300}, {-1278, 300}, 25));
    // At its top edge likewise.
    EXPECT_EQ((Point{-600, -200}), Clamp({-600, -207}, {-600, -198}, 25));
}

TEST_F(MonitorClamp, StartOffEveryMonitorIsBoundedByTheNearest) {
    monitors = {{0, 0, 1024, 768}, {1024, 0, 2048, 600}};
    // The previous position lies in the gap below the smaller monitor.
    EXPECT_EQ((Point{1500, 574}), Clamp({1500, 700}, {1500, 690}, 25));
}

TEST_F(MonitorClamp, NoMonitorAtAllFallsBackToTheVirtualScreen) {
    monitors.clear();
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const Point p = Clamp({-50, 100000}, {10, 10}, 25);
    EXPECT_EQ((Point{desktop.left, desktop.bottom - 26}), p);
}

TEST(MonitorsSupported, ByPlatformAndVersion) {
    struct Case {
        DWORD platform, major, minor;
        int expected;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0},   // Windows 95
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1},  // Windows 98
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 1},  // Windows Me
        {VER_PLATFORM_WIN32_NT, 4, 0, 0},        // NT 4
        {VER_PLATFORM_WIN32_NT, 5, 0, 1},        // 2000
        {VER_PLATFORM_WIN32_NT, 10, 0, 1},
        {VER_PLATFORM_WIN32s, 3, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, MonitorsSupportedFor(c.platform, c.major, c.minor))
            << c.platform << " " << c.major << "." << c.minor;
    }
    EXPECT_EQ(1, MonitorsSupported());  // Wine reports an NT version
}

TEST(RealScreen, TheMeasuredMonitorsKeepCreaturesOnTheTestDisplay) {
    ScreenBounds bounds;
    ASSERT_EQ(1, bounds.useMonitors);
    RemeasureDesktop();
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    std::int32_t x = desktop.right + 20;
    std::int32_t y = -9;
    bounds.Clamp(x, y, desktop.right / 2, 5, 25);
    EXPECT_EQ(desktop.right - 26, x);
    EXPECT_EQ(0, y);
}

}  // namespace

namespace {

TEST_F(MonitorClamp, ACreatureAcrossTwoMonitorsKeepsOffTheGapBesideTheSmallerOne) {
    monitors = {{0, 0, 640, 480}, {-400, 0, 0, 300}};
    // Top-left on the smaller monitor, the point past the bottom-right on
    // the primary, the bottom-left corner in the gap below the smaller one:
    // bounded by the monitor it came from.
    EXPECT_EQ((Point{-26, 274}), Clamp({-10, 290}, {-3, 290}, 25));
    // Across the seam where both monitors are there, it stands.
    EXPECT_EQ((Point{-10, 100}), Clamp({-10, 100}, {-3, 100}, 25));
}

TEST_F(MonitorClamp, BringBackPutsACreatureLeftOffTheScreenOnTheNearestMonitor) {
    monitors = {{0, 0, 640, 480}};
    struct {
        const char* label;
        Point position;
        Point expected;
        bool moved;
    } const cases[] = {
        {"on the monitor that went", {944, 204}, {614, 204}, true},
        {"half off the right edge", {630, 100}, {614, 100}, true},
        {"left of the primary", {-300, -40}, {0, 0}, true},
        {"on the screen", {300, 200}, {300, 200}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Point p = c.position;
        EXPECT_EQ(c.moved, bounds.BringBack(p.x, p.y, 25));
        EXPECT_EQ(c.expected, p);
    }
}

TEST_F(MonitorClamp, APointIsOnTheScreenOnAMonitorOnly) {
    monitors = {{0, 0, 640, 480}, {640, 0, 1040, 300}};
    EXPECT_TRUE(bounds.OnScreen(POINT{639, 479}));
    EXPECT_TRUE(bounds.OnScreen(POINT{1039, 299}));
    EXPECT_FALSE(bounds.OnScreen(POINT{700, 300}));
    EXPECT_FALSE(bounds.OnScreen(POINT{-1, 10}));
}

TEST(DesktopClamp, TheDesktopIsMeasuredAgainAfterAChange) {
    ScreenBounds bounds;
    const std::int32_t saved = bounds.useMonitors;
    bounds.useMonitors = 0;
    bounds.desktopRect = {0, 0, 2048, 1536};  // the desktop before it changed
    bounds.Remeasure();
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    Point p = {desktop.right + 100, desktop.bottom + 100};
    bounds.Clamp(p.x, p.y, 10, 10, 25);
    EXPECT_EQ((Point{desktop.right - 26, desktop.bottom - 26}), p);
    EXPECT_FALSE(bounds.OnScreen(POINT{desktop.right, 0}));
    bounds.useMonitors = saved;
}

}  // namespace

namespace {

// The probe's question is answered from the published layout, without
// asking the system (which has one monitor here, at the origin).
TEST_F(MonitorClamp, APointOnTheScreenIsAnsweredFromThePublishedLayout) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    monitors = {RECT{0, 0, width, 480}, RECT{width, 0, width + 400, 300}};
    EXPECT_TRUE(bounds.OnScreen(POINT{width + 60, 100}));
    EXPECT_FALSE(bounds.OnScreen(POINT{width + 60, 300}));
    layouts::PublishTheRealDesktop();
    EXPECT_FALSE(bounds.OnScreen(POINT{width + 60, 100})) << "measured again: one monitor";
}

TEST(RealScreen, RemeasureFindsTheTestDisplaysMonitor) {
    ScreenBounds bounds;
    ASSERT_EQ(1, bounds.useMonitors);
    RemeasureDesktop();
    DesktopLayout desktop;
    ReadDesktop(desktop);
    ASSERT_EQ(1, desktop.count);
    const RECT monitor = desktop.monitors[0].monitor;
    EXPECT_EQ(0, monitor.left);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), monitor.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), monitor.bottom);
    EXPECT_TRUE(bounds.OnScreen(POINT{monitor.right - 1, 0}));
    EXPECT_FALSE(bounds.OnScreen(POINT{monitor.right, 0}));
}

}  // namespace
