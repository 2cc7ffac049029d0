#include "sim/ScreenBounds.h"

#include "platform/DesktopModel.h"
#include "platform/SystemVersion.h"

ScreenBounds* screenBounds = nullptr;

namespace {

void BoundAxis(std::int32_t& value, std::int32_t low, std::int32_t high, std::int32_t size) {
    if (value < low) {
        value = low;
    } else if (value > high - size - 1) {
        value = high - size - 1;
    }
}

RECT DesktopWindowRect() {
    RECT r = {};
    GetWindowRect(GetDesktopWindow(), &r);
    return r;
}

}  // namespace

SharedRect& SharedRect::operator=(const RECT& r) noexcept {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    return *this;
}

RECT SharedRect::Load() const noexcept {
    return RECT{left, top, right, bottom};
}

int MonitorsSupportedFor(DWORD platformId, DWORD majorVersion, DWORD minorVersion) {
    if (platformId == VER_PLATFORM_WIN32_WINDOWS) return minorVersion != 0 ? 1 : 0;
    if (platformId == VER_PLATFORM_WIN32_NT) return majorVersion >= 5 ? 1 : 0;
    return 0;
}

int MonitorsSupported() {
    OSVERSIONINFOW version;
    if (!ReadSystemVersion(version)) return 0;
    return MonitorsSupportedFor(version.dwPlatformId, version.dwMajorVersion,
                                version.dwMinorVersion);
}

ScreenBounds::ScreenBounds() : useMonitors(MonitorsSupported()), desktopRect() {
    if (!useMonitors) desktopRect = DesktopWindowRect();
}

int ScreenBounds::Clamp(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                        std::int32_t previousY, std::int32_t size) const {
    if (useMonitors) return ClampToMonitor(x, y, previousX, previousY, size);
    return ClampToDesktop(x, y, size);
}

// The desktop rectangle starts at (0, 0). The upper bound is right - size - 1:
// the screen's last column and row never hold part of a creature.
int ScreenBounds::ClampToDesktop(std::int32_t& x, std::int32_t& y, std::int32_t size) const {
    const RECT desktop = desktopRect.Load();
    BoundAxis(x, 0, desktop.right, size);
    BoundAxis(y, 0, desktop.bottom, size);
    return 1;
}

// A position stands while its top-left pixel and the point one past its
// bottom-right pixel lie on one monitor, or on two different ones and the
// other two corners lie on monitors too, so a creature may cross from
// monitor to monitor; the two more corners keep it off the gap beside a
// smaller monitor, and cost nothing while the creature is on one monitor.
// Otherwise it is bounded by the whole rectangle of the monitor it came from
// (taskbar included), on all four sides; a start off every monitor is
// bounded by the nearest one. Where the desktop has no monitor and an empty
// virtual screen (Wine 8 was seen to answer so, in a running process, after
// a change to a mode made with xrandr --newmode), the step is not taken:
// nothing is known to bound it by, and a creature stands still rather than
// walk off. The monitors are the desktop model's, read once for the step.
int ScreenBounds::ClampToMonitor(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                                 std::int32_t previousY, std::int32_t size) const {
    DesktopLayout desktop;
    ReadDesktop(desktop);
    if (Stands(desktop, x, y, size)) return 1;
    RECT bounds = {};
    if (!BoundsFrom(desktop, POINT{previousX, previousY}, bounds)) {
        x = previousX;
        y = previousY;
        return 1;
    }
    BoundAxis(x, bounds.left, bounds.right, size);
    BoundAxis(y, bounds.top, bounds.bottom, size);
    return 1;
}

bool ScreenBounds::Stands(const DesktopLayout& desktop, std::int32_t x, std::int32_t y, std::int32_t size) {
    const int first = MonitorHolding(desktop, POINT{x, y});
    if (first < 0) return false;
    const int last = MonitorHolding(desktop, POINT{x + size, y + size});
    if (last < 0) return false;
    if (first == last) return true;
    return MonitorHolding(desktop, POINT{x + size, y}) >= 0 && MonitorHolding(desktop, POINT{x, y + size}) >= 0;
}

bool ScreenBounds::BoundsFrom(const DesktopLayout& desktop, POINT from, RECT& bounds) {
    const int monitor = MonitorNearest(desktop, from);
    if (monitor >= 0 && !IsRectEmpty(&desktop.monitors[monitor].monitor)) {
        bounds = desktop.monitors[monitor].monitor;
        return true;
    }
    bounds = desktop.virtualScreen;
    return !IsRectEmpty(&bounds);
}

// The clamp as the step would apply it, from the window's centre, so that
// a window that stands half on the monitor it has left goes to the nearest.
bool ScreenBounds::BringBack(std::int32_t& x, std::int32_t& y, std::int32_t size) const {
    const std::int32_t oldX = x;
    const std::int32_t oldY = y;
    if (!useMonitors) {
        ClampToDesktop(x, y, size);
        return x != oldX || y != oldY;
    }
    DesktopLayout desktop;
    ReadDesktop(desktop);
    if (Stands(desktop, x, y, size)) return false;
    RECT bounds = {};
    if (!BoundsFrom(desktop, POINT{oldX + size / 2, oldY + size / 2}, bounds)) return false;
    BoundAxis(x, bounds.left, bounds.right, size);
    BoundAxis(y, bounds.top, bounds.bottom, size);
    return x != oldX || y != oldY;
}

bool ScreenBounds::OnScreen(POINT p) const {
    if (!useMonitors) {
        const RECT desktop = desktopRect.Load();
        return PtInRect(&desktop, p) != FALSE;
    }
    DesktopLayout desktop;
    ReadDesktop(desktop);
    return MonitorHolding(desktop, p) >= 0;
}

void ScreenBounds::Remeasure() {
    if (useMonitors) return;
    const RECT desktop = DesktopWindowRect();
    if (!IsRectEmpty(&desktop)) desktopRect = desktop;
}
