#include "platform/DisplayScale.h"

#include <atomic>

#include "platform/SystemLibrary.h"

namespace {

// MDT_EFFECTIVE_DPI of the shell's per-monitor query.
constexpr int EffectiveDpi = 0;
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// Looked up once, on whichever thread asks first; the library stays loaded
// for the run.
GetDpiForMonitorFunction PerMonitorQuery() {
    static const GetDpiForMonitorFunction query =
        LookUpEntry<GetDpiForMonitorFunction>(LoadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
    return query;
}

// The system's dpi: what every monitor has where the system knows only one.
UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    if (!screen) return BaseDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : BaseDpi;
}

UINT SystemMonitorDpi(HMONITOR monitor) {
    const GetDpiForMonitorFunction query = PerMonitorQuery();
    UINT x = 0;
    UINT y = 0;
    if (monitor && query && SUCCEEDED(query(monitor, EffectiveDpi, &x, &y)) && x > 0) return x;
    return SystemDpi();
}

// Written by tests before the threads that read it start.
std::atomic<MonitorDpiSource> dpiSource{&SystemMonitorDpi};

}  // namespace

int PixelFactorForDpi(UINT dpi) {
    const unsigned long long percent = static_cast<unsigned long long>(dpi) * 100u / BaseDpi;
    const unsigned long long factor = (percent + 50u) / 100u;
    if (factor < 1u) return 1;
    return factor > 64u ? 64 : static_cast<int>(factor);
}

UINT MonitorDpi(HMONITOR monitor) {
    return dpiSource.load(std::memory_order_relaxed)(monitor);
}

int PixelFactorAt(POINT point) {
    return PixelFactorForDpi(MonitorDpi(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)));
}

void SetMonitorDpiSource(MonitorDpiSource source) {
    dpiSource.store(source ? source : &SystemMonitorDpi, std::memory_order_relaxed);
}
