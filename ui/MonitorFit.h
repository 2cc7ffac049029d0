// Where a window that is not wholly on the monitors goes back to: a decision
// over monitor rectangles alone, taken for the props and the dialogs after
// the desktop has changed under them.
#pragma once

#include <windows.h>

#include <initializer_list>

struct MonitorArea {
    RECT monitor;  // the whole monitor
    RECT work;     // the monitor without the taskbar and other docked bars
    bool primary;
};

bool operator==(const MonitorArea& a, const MonitorArea& b);

// A few monitors, held in place: no allocation, so nothing of the library's
// exception machinery comes into the program for it. Monitors beyond the
// first MostMonitors are left out.
struct MonitorList {
    static constexpr int MostMonitors = 16;

    MonitorList() = default;
    MonitorList(std::initializer_list<MonitorArea> monitors);

    void Add(const MonitorArea& monitor);
    bool empty() const { return count == 0; }
    const MonitorArea* begin() const { return area; }
    const MonitorArea* end() const { return area + count; }
    const MonitorArea& front() const { return area[0]; }

    MonitorArea area[MostMonitors] = {};
    int count = 0;
};

bool operator==(const MonitorList& a, const MonitorList& b);
bool operator!=(const MonitorList& a, const MonitorList& b);

struct DesktopLayout;

// The monitors of a layout of the desktop model, in its order.
MonitorList MonitorsOf(const DesktopLayout& desktop);
// The monitors as the desktop model last published them.
MonitorList CurrentMonitors();

// Whether each corner pixel of the window lies on some monitor: for monitors
// that lie side by side or one above the other, the window is then wholly on
// the screen, though it may straddle two of them.
bool WhollyOnMonitors(const RECT& window, const MonitorList& monitors);

// The top-left corner that the window goes to. One that is wholly on the
// monitors stays where it is, as it does when there are none to go to.
// Otherwise it goes to the monitor that holds the largest part of it or,
// with no part on any, to the nearest one (the primary among equals): into
// that monitor's work area, moved as little as the area allows, so that it
// can be seen and reached again. A window larger than the work area keeps
// its top-left corner in the area.
POINT WhereItGoesBack(const RECT& window, const MonitorList& monitors);
