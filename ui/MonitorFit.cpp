// WhereItGoesBack and the monitors it decides over.
#include "ui/MonitorFit.h"

#include <cstdint>

#include "platform/DesktopModel.h"

namespace {

// Right and bottom edges are outside, so side-by-side monitors never share a pixel: of 0..1920 and
// 1920..3840, only the second holds x = 1920.
bool Holds(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool OnSome(const MonitorList& monitors, LONG x, LONG y) {
    for (const MonitorArea& m : monitors) {
        if (Holds(m.monitor, x, y)) return true;
    }
    return false;
}

std::int64_t OverlapArea(const RECT& a, const RECT& b) {
    // Widened before subtracting, so far-apart coordinates cannot overflow a LONG; negative when
    // the spans lie apart.
    const std::int64_t width = static_cast<std::int64_t>(a.right < b.right ? a.right : b.right) -
                               (a.left > b.left ? a.left : b.left);
    const std::int64_t height = static_cast<std::int64_t>(a.bottom < b.bottom ? a.bottom : b.bottom) -
                                (a.top > b.top ? a.top : b.top);
    // Both signs are checked because two negative extents would multiply to a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

// The gap between two spans, 0 where they meet or overlap.
std::int64_t Gap(LONG lowA, LONG highA, LONG lowB, LONG highB) {
    if (highA <= lowB) return static_cast<std::int64_t>(lowB) - highA;
    if (highB <= lowA) return static_cast<std::int64_t>(lowA) - highB;
    return 0;
}

// Left without a root, as distances are only compared: gaps of 30 and 40 give 2500.
std::int64_t SquaredGap(const RECT& a, const RECT& b) {
    const std::int64_t dx = Gap(a.left, a.right, b.left, b.right);
    const std::int64_t dy = Gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

// The start of a span of `size` at `start`, moved into [low, high) as little
// as it takes; a span too long for it starts at low.
LONG Into(LONG start, std::int64_t size, LONG low, LONG high) {
    // The sum is 64-bit through size. For 200 pixels at 1800 in [0, 1920), 2000 is past the end
    // and the start becomes 1720.
    if (start + size > high) start = static_cast<LONG>(high - size);
    // Must come last, so that low wins for a span too long: 2500 pixels at 100 in [0, 1920) go to
    // -580 above, then to 0 here.
    if (start < low) start = low;
    return start;
}

// The monitor that the window goes back to: most of it, else nearest, the
// primary winning a tie.
const MonitorArea& Destination(const RECT& window, const MonitorList& monitors) {
    // Needs a list that is not empty; WhereItGoesBack returns before this call when it is.
    const MonitorArea* best = &monitors.front();
    std::int64_t bestOverlap = -1;
    for (const MonitorArea& m : monitors) {
        const std::int64_t overlap = OverlapArea(window, m.monitor);
        if (overlap > bestOverlap || (overlap == bestOverlap && m.primary)) {
            best = &m;
            bestOverlap = overlap;
        }
    }
    // With no overlap anywhere, the choice starts again by distance; the negative bestGap makes
    // the first monitor replace best.
    if (bestOverlap > 0) return *best;
    std::int64_t bestGap = -1;
    for (const MonitorArea& m : monitors) {
        const std::int64_t gap = SquaredGap(window, m.monitor);
        if (bestGap < 0 || gap < bestGap || (gap == bestGap && m.primary)) {
            best = &m;
            bestGap = gap;
        }
    }
    return *best;
}

}  // namespace

bool operator==(const MonitorArea& a, const MonitorArea& b) {
    return EqualRect(&a.monitor, &b.monitor) && EqualRect(&a.work, &b.work) && a.primary == b.primary;
}

MonitorList::MonitorList(std::initializer_list<MonitorArea> monitors) {
    for (const MonitorArea& monitor : monitors) Add(monitor);
}

void MonitorList::Add(const MonitorArea& monitor) {
    // A monitor past the capacity is dropped silently, and count never exceeds the array.
    if (count < MostMonitors) area[count++] = monitor;
}

// Compares in order, so the same monitors listed in another order count as different.
bool operator==(const MonitorList& a, const MonitorList& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        if (!(a.area[i] == b.area[i])) return false;
    }
    return true;
}

bool operator!=(const MonitorList& a, const MonitorList& b) {
    return !(a == b);
}

MonitorList MonitorsOf(const DesktopLayout& desktop) {
    MonitorList monitors;
    for (int i = 0; i < desktop.count; ++i) {
        const DesktopMonitor& m = desktop.monitors[i];
        monitors.Add(MonitorArea{m.monitor, m.work, m.primary != 0});
    }
    return monitors;
}

MonitorList CurrentMonitors() {
    DesktopLayout desktop;
    ReadDesktop(desktop);
    return MonitorsOf(desktop);
}

bool WhollyOnMonitors(const RECT& window, const MonitorList& monitors) {
    // An empty or inverted window has no last pixel at right - 1 or bottom - 1, so its top-left
    // point alone decides.
    if (window.right <= window.left || window.bottom <= window.top) {
        return OnSome(monitors, window.left, window.top);
    }
    return OnSome(monitors, window.left, window.top) && OnSome(monitors, window.right - 1, window.top) &&
           OnSome(monitors, window.left, window.bottom - 1) &&
           OnSome(monitors, window.right - 1, window.bottom - 1);
}

POINT WhereItGoesBack(const RECT& window, const MonitorList& monitors) {
    const POINT here = {window.left, window.top};
    if (monitors.empty() || WhollyOnMonitors(window, monitors)) return here;
    // The monitor is chosen by its whole area, but the window is placed inside its work area,
    // clear of docked bars.
    const RECT& area = Destination(window, monitors).work;
    const std::int64_t width = static_cast<std::int64_t>(window.right) - window.left;
    const std::int64_t height = static_cast<std::int64_t>(window.bottom) - window.top;
    return POINT{Into(window.left, width, area.left, area.right),
                 Into(window.top, height, area.top, area.bottom)};
}
