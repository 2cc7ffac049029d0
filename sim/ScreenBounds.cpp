#include "sim/ScreenBounds.h"

#include "platform/SystemLibrary.h"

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

// The version as the system itself has it, from ntdll (in every process, so
// never loaded from elsewhere): GetVersionEx is deprecated, and answers no
// newer a system than the program's manifest names.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

int MonitorsSupported() {
    const auto getVersion =
        LookUpEntry<RtlGetVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!getVersion || getVersion(&version) != 0) return 0;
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
        // From the system folder only, as every library the program loads.
        library = LoadSystemLibrary(L"user32.dll");
        if (library) {
            monitorFromPoint = LookUpEntry<MonitorFromPointFunction>(library, "MonitorFromPoint");
            getMonitorInfo = LookUpEntry<GetMonitorInfoFunction>(library, "GetMonitorInfoA");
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
// bounded by the nearest one. Where the system answers no monitor and an
// empty desktop (Wine 8 was seen to, in a running process, after a change
// to a mode made with xrandr --newmode), the step is not taken: nothing is
// known to bound it by, and a creature stands still rather than walk off.
int ScreenBounds::ClampToMonitor(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                                 std::int32_t previousY, std::int32_t size) const {
    if (Stands(x, y, size)) return 1;
    RECT bounds = {};
    if (!BoundsFrom(POINT{previousX, previousY}, bounds)) {
        x = previousX;
        y = previousY;
        return 1;
    }
    BoundAxis(x, bounds.left, bounds.right, size);
    BoundAxis(y, bounds.top, bounds.bottom, size);
    return 1;
}

bool ScreenBounds::Stands(std::int32_t x, std::int32_t y, std::int32_t size) const {
    const HMONITOR first = monitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
    if (!first) return false;
    const HMONITOR last = monitorFromPoint(POINT{x + size, y + size}, MONITOR_DEFAULTTONULL);
    if (!last) return false;
    if (first == last) return true;
    return monitorFromPoint(POINT{x + size, y}, MONITOR_DEFAULTTONULL) &&
           monitorFromPoint(POINT{x, y + size}, MONITOR_DEFAULTTONULL);
}

bool ScreenBounds::BoundsFrom(POINT from, RECT& bounds) const {
    HMONITOR monitor = monitorFromPoint(from, MONITOR_DEFAULTTONULL);
    if (!monitor) monitor = monitorFromPoint(from, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor && getMonitorInfo(monitor, &info) && !IsRectEmpty(&info.rcMonitor)) {
        bounds = info.rcMonitor;
        return true;
    }
    bounds = DesktopWindowRect();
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
    if (Stands(x, y, size)) return false;
    RECT bounds = {};
    if (!BoundsFrom(POINT{oldX + size / 2, oldY + size / 2}, bounds)) return false;
    BoundAxis(x, bounds.left, bounds.right, size);
    BoundAxis(y, bounds.top, bounds.bottom, size);
    return x != oldX || y != oldY;
}

bool ScreenBounds::OnScreen(POINT p) const {
    if (!useMonitors) {
        const RECT desktop = desktopRect.Load();
        return PtInRect(&desktop, p) != FALSE;
    }
    const std::int32_t count = monitorCount;
    if (count <= 0 || count > MostMonitors) return monitorFromPoint(p, MONITOR_DEFAULTTONULL) != nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        const RECT monitor = monitorRects[i].Load();
        if (PtInRect(&monitor, p)) return true;
    }
    return false;
}

namespace {

struct MonitorList {
    RECT rects[ScreenBounds::MostMonitors + 1];
    int count;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    auto& list = *reinterpret_cast<MonitorList*>(data);
    if (list.count > ScreenBounds::MostMonitors) return FALSE;
    list.rects[list.count++] = *rect;
    return TRUE;
}

}  // namespace

// A worker that reads meanwhile may judge one point by a mix of the old and
// the new monitors; its next probe has the new ones.
void ScreenBounds::Remeasure() {
    if (!useMonitors) {
        const RECT desktop = DesktopWindowRect();
        if (!IsRectEmpty(&desktop)) desktopRect = desktop;
        return;
    }
    MonitorList list = {};
    if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list))) list.count = 0;
    if (list.count == 0 || list.count > MostMonitors) {
        monitorCount = 0;
        return;
    }
    monitorCount = 0;
    for (int i = 0; i < list.count; ++i) monitorRects[i] = list.rects[i];
    monitorCount = list.count;
}
