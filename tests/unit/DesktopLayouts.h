// Desktop layouts that no test display has, for the desktop model: monitors
// given by their rectangles (the first is the primary), each with its work
// area, factor and a device name of its own.
#pragma once

#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "platform/DesktopModel.h"

namespace layouts {

struct TestMonitor {
    RECT monitor;
    int factor = 1;
    LONG taskbar = 0;   // the work area leaves this many rows at the bottom
    bool primary = false;
};

// The layout of the monitors in order; the first one is the primary unless
// another says it is.
inline DesktopLayout Layout(std::initializer_list<TestMonitor> monitors) {
    DesktopLayout layout = {};
    bool anyPrimary = false;
    for (const TestMonitor& s : monitors) anyPrimary = anyPrimary || s.primary;
    for (const TestMonitor& s : monitors) {
        if (layout.count >= DesktopLayout::MostMonitors) break;
        DesktopMonitor& m = layout.monitors[layout.count];
        m.monitor = s.monitor;
        m.work = s.monitor;
        m.work.bottom -= s.taskbar;
        m.factor = s.factor;
        m.primary = (s.primary || (!anyPrimary && layout.count == 0)) ? 1 : 0;
        std::snprintf(m.device, sizeof m.device, "\\\\.\\DISPLAY%d", layout.count + 1);
        UnionRect(&layout.virtualScreen, &layout.virtualScreen, &s.monitor);
        ++layout.count;
    }
    layout.desktopWindow = layout.virtualScreen;
    return layout;
}

// Publishes the layout of plain monitors (factor 1, no taskbar).
inline void PublishMonitors(std::initializer_list<RECT> rects) {
    DesktopLayout layout = {};
    for (const RECT& r : rects) {
        DesktopLayout one = Layout({TestMonitor{r}});
        layout.monitors[layout.count] = one.monitors[0];
        layout.monitors[layout.count].primary = layout.count == 0 ? 1 : 0;
        std::snprintf(layout.monitors[layout.count].device, sizeof layout.monitors[0].device,
                      "\\\\.\\DISPLAY%d", layout.count + 1);
        UnionRect(&layout.virtualScreen, &layout.virtualScreen, &r);
        ++layout.count;
    }
    layout.desktopWindow = layout.virtualScreen;
    PublishDesktop(layout);
}

// The test display's own desktop again.
inline void PublishTheRealDesktop() {
    DesktopLayout real;
    MeasureDesktop(real);
    PublishDesktop(real);
}

}  // namespace layouts
