// The monitor memory's decisions over layouts: a window on a monitor that
// goes is remembered by the monitor's name and returns to its place there
// when the same monitor comes back, fitted into the work area it has then;
// a window the user moved meanwhile, one on a monitor that stayed and one
// whose monitor never comes back stay where they are.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/MonitorMemory.h"
#include "unit/DesktopLayouts.h"

namespace {

using layouts::Layout;

const RECT Primary = {0, 0, 1024, 768};
const RECT Right = {1024, 0, 1664, 480};

HWND Window(int n) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1000 + n));
}

RECT At(LONG x, LONG y, LONG side = 23) {
    return RECT{x, y, x + side, y + side};
}

TEST(MonitorMemory, WhatStoodOnAMonitorReturnsWhenItComesBack) {
    const DesktopLayout two = Layout({{Primary}, {Right, 1, 40}});
    const DesktopLayout one = Layout({{Primary}});
    const struct {
        const char* label;
        RECT seen;            // where it stood before the monitor went
        POINT putTo;          // where the change put it on the primary
        POINT movedTo;        // where it stands when the monitor comes back
        DesktopLayout back;   // the desktop then
        bool returns;
        POINT expected;
    } cases[] = {
        {"back where it stood", At(1424, 300), {1001, 300}, {1001, 300}, two, true, {1424, 300}},
        {"back on a smaller monitor, into its work area", At(1624, 420), {1001, 420}, {1001, 420},
         Layout({{Primary}, {{1024, 0, 1664, 360}, 1, 20}}), true, {1624, 317}},
        {"moved by the user meanwhile", At(1424, 300), {1001, 300}, {200, 100}, two, false, {}},
        {"moved by the user only up or down", At(1424, 300), {1001, 300}, {1001, 120}, two, false, {}},
        {"moved by the user only sideways", At(1424, 300), {1001, 300}, {640, 300}, two, false, {}},
        {"another monitor came instead", At(1424, 300), {1001, 300}, {1001, 300},
         [] {
             DesktopLayout other = Layout({{Primary}, {Right}});
             lstrcpyA(other.monitors[1].device, "\\\\.\\DISPLAY7");
             return other;
         }(),
         false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        MonitorMemory memory = {};
        RememberIfItsMonitorWent(memory, two, one, Window(1), c.seen);
        NotePlaced(memory, Window(1), c.putTo);
        POINT to = {};
        const RECT now = At(c.movedTo.x, c.movedTo.y);
        EXPECT_EQ(c.returns, WhereItReturns(memory, c.back, Window(1), now, to));
        if (c.returns) {
            EXPECT_EQ(c.expected.x, to.x);
            EXPECT_EQ(c.expected.y, to.y);
            EXPECT_FALSE(WhereItReturns(memory, c.back, Window(1), now, to)) << "it returns once";
        }
    }
}

TEST(MonitorMemory, OnlyWhatStoodOnTheMonitorThatWentIsRemembered) {
    const DesktopLayout two = Layout({{Primary}, {Right}});
    const DesktopLayout one = Layout({{Primary}});
    MonitorMemory memory = {};
    RememberIfItsMonitorWent(memory, two, one, Window(1), At(500, 300));   // on the primary
    RememberIfItsMonitorWent(memory, two, one, Window(2), At(1015, 300));  // its centre on the one that went
    RememberIfItsMonitorWent(memory, two, two, Window(3), At(1400, 300));  // nothing went
    POINT to = {};
    EXPECT_FALSE(WhereItReturns(memory, two, Window(1), At(500, 300), to));
    EXPECT_TRUE(WhereItReturns(memory, two, Window(2), At(1001, 300), to));
    EXPECT_EQ(1015, to.x) << "across the seam, as it stood";
    EXPECT_FALSE(WhereItReturns(memory, two, Window(3), At(1400, 300), to));
    // Still gone: remembered further, and returns once it is back.
    RememberIfItsMonitorWent(memory, two, one, Window(4), At(1400, 300));
    EXPECT_FALSE(WhereItReturns(memory, one, Window(4), At(1001, 300), to));
    EXPECT_TRUE(WhereItReturns(memory, two, Window(4), At(1001, 300), to));
    EXPECT_EQ(1400, to.x);
}

}  // namespace
