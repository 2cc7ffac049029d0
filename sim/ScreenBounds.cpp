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

}  // namespace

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
    if (!useMonitors) GetWindowRect(GetDesktopWindow(), &desktopRect);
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
    BoundAxis(x, 0, desktopRect.right, size);
    BoundAxis(y, 0, desktopRect.bottom, size);
    return 1;
}

// A position stands while its top-left pixel and the point one past its
// bottom-right pixel each lie on some monitor, even two different ones, so a
// creature may cross from monitor to monitor. Otherwise it is bounded by the
// whole rectangle of the monitor it came from (taskbar included), on all four
// sides; a start off every monitor is bounded by the nearest one.
int ScreenBounds::ClampToMonitor(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                                 std::int32_t previousY, std::int32_t size) const {
    const POINT topLeft = {x, y};
    const POINT pastBottomRight = {x + size, y + size};
    if (monitorFromPoint(topLeft, MONITOR_DEFAULTTONULL) &&
        monitorFromPoint(pastBottomRight, MONITOR_DEFAULTTONULL)) {
        return 1;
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
        GetWindowRect(GetDesktopWindow(), &bounds);
    }
    BoundAxis(x, bounds.left, bounds.right, size);
    BoundAxis(y, bounds.top, bounds.bottom, size);
    return 1;
}
