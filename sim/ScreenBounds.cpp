#include "sim/ScreenBounds.h"

ScreenBounds* screenBounds = nullptr;

namespace {

template <typename Function>
Function LookUp(HMODULE library, const char* name) {
    // Through a plain function pointer type: the entry point's real type is
    // the one named here, not FARPROC's.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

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
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return 0;
    return MonitorsSupportedFor(version.dwPlatformId, version.dwMajorVersion,
                                version.dwMinorVersion);
}

ScreenBounds::ScreenBounds()
    : useMonitors(MonitorsSupported()),
      desktopRect(),
      library(nullptr),
      monitorFromPoint(nullptr),
      getMonitorInfo(nullptr) {
    if (useMonitors) {
        library = LoadLibraryA("user32.DLL");
        if (library) {
            monitorFromPoint = LookUp<MonitorFromPointFunction>(library, "MonitorFromPoint");
            getMonitorInfo = LookUp<GetMonitorInfoFunction>(library, "GetMonitorInfoA");
        }
        // A system that claims the functions but lacks one gets the desktop
        // clamp rather than a call through null.
        if (!monitorFromPoint || !getMonitorInfo) {
            if (library) FreeLibrary(library);
            library = nullptr;
            monitorFromPoint = nullptr;
            getMonitorInfo = nullptr;
            useMonitors = 0;
        }
    }
    if (!useMonitors) desktopRect = DesktopWindowRect();
}

ScreenBounds::~ScreenBounds() {
    if (useMonitors && library) FreeLibrary(library);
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
// bounded by the nearest one.
int ScreenBounds::ClampToMonitor(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                                 std::int32_t previousY, std::int32_t size) const {
    const POINT topLeft = {x, y};
    const POINT pastBottomRight = {x + size, y + size};
    const HMONITOR first = monitorFromPoint(topLeft, MONITOR_DEFAULTTONULL);
    const HMONITOR last = first ? monitorFromPoint(pastBottomRight, MONITOR_DEFAULTTONULL) : nullptr;
    if (first && last) {
        if (first == last) return 1;
        const POINT topRight = {x + size, y};
        const POINT bottomLeft = {x, y + size};
        if (monitorFromPoint(topRight, MONITOR_DEFAULTTONULL) &&
            monitorFromPoint(bottomLeft, MONITOR_DEFAULTTONULL)) {
            return 1;
        }
    }
    const POINT previous = {previousX, previousY};
    HMONITOR monitor = monitorFromPoint(previous, MONITOR_DEFAULTTONULL);
    if (!monitor) monitor = monitorFromPoint(previous, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    RECT bounds = {};
    if (monitor && getMonitorInfo(monitor, &info)) {
        bounds = info.rcMonitor;
    } else {
        bounds = DesktopWindowRect();
    }
    BoundAxis(x, bounds.left, bounds.right, size);
    BoundAxis(y, bounds.top, bounds.bottom, size);
    return 1;
}

bool ScreenBounds::BringBack(std::int32_t& x, std::int32_t& y, std::int32_t size) const {
    const std::int32_t oldX = x;
    const std::int32_t oldY = y;
    Clamp(x, y, oldX + size / 2, oldY + size / 2, size);
    return x != oldX || y != oldY;
}

bool ScreenBounds::OnScreen(POINT p) const {
    if (useMonitors) return monitorFromPoint(p, MONITOR_DEFAULTTONULL) != nullptr;
    const RECT desktop = desktopRect.Load();
    return PtInRect(&desktop, p) != FALSE;
}

void ScreenBounds::Remeasure() {
    if (!useMonitors) desktopRect = DesktopWindowRect();
}
