/*
 * Turns a dpi into a pixel size and loads icons and cursors at that size. Both loaders get it from
 * SystemMetricForDpi, the cursor one through WholeCursorSize, which rounds it to a multiple of the
 * drawn size.
 */
#include "platform/SystemMetrics.h"

#include "platform/DisplayScale.h"
#include "platform/SystemLibrary.h"

namespace {

using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

// user32 is loaded in every process with windows; its newer entry point is
// looked up once, on whichever thread asks first.
HMODULE User32() {
    return GetModuleHandleW(L"user32.dll");
}

GetSystemMetricsForDpiFunction MetricsForDpi() {
    // A null result is kept too, so on a system without the entry point each call goes straight to
    // GetSystemMetrics.
    static const GetSystemMetricsForDpiFunction query =
        LookUpEntry<GetSystemMetricsForDpiFunction>(User32(), "GetSystemMetricsForDpi");
    return query;
}

}  // namespace

UINT PrimaryMonitorDpi() {
    return MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

int SystemMetricForDpi(int index, UINT dpi) {
    if (const GetSystemMetricsForDpiFunction query = MetricsForDpi()) {
        const int value = query(index, dpi);
        if (value > 0) return value;
    }
    return GetSystemMetrics(index);
}

int WholeCursorSize(UINT dpi, int drawn) {
    const int size = SystemMetricForDpi(SM_CXCURSOR, dpi);
    // Adding half of drawn rounds to the nearest multiple: with drawn 32, a size of 48 gives 80 /
    // 32... that is (48 + 16) / 32 = 2, so 64 pixels, while 47 gives 1, so 32.
    const int factor = drawn > 0 ? (size + drawn / 2) / drawn : 1;
    return drawn * (factor < 1 ? 1 : factor);
}

HICON LoadIconForDpi(HINSTANCE module, int id, int metric, UINT dpi) {
    const int size = SystemMetricForDpi(metric, dpi);
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size,
                                         LR_DEFAULTCOLOR));
}

HCURSOR LoadCursorForDpi(HINSTANCE module, int id, UINT dpi, int drawn) {
    const int size = WholeCursorSize(dpi, drawn);
    return static_cast<HCURSOR>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_CURSOR, size, size,
                                           LR_DEFAULTCOLOR));
}
