#include "ui/ScaledCursors.h"

#include "app/Shell.h"
#include "platform/DisplayScale.h"
#include "platform/SystemMetrics.h"
#include "res/resource.h"
#include "sim/World.h"

HCURSOR HandCursor = nullptr;
UINT CursorsDpi = BaseDpi;

namespace {

// The pixel size the cursors are drawn at.
constexpr int DrawnSize = 32;
// Factors beyond this share the largest one's cursors.
constexpr int MostFactor = 8;

struct Kind {
    HCURSOR* primary;  // the start-up's handle, at the primary's scale
    int id;
};

const Kind kinds[] = {
    {&SprayCursor, IDC_SPRAY_CURSOR},
    {&SprayingCursor, IDC_SPRAYING_CURSOR},
    {&SlipperCursor, IDC_SLIPPER_CURSOR},
    {&HandCursor, IDC_HAND_CURSOR},
};
constexpr int KindCount = sizeof kinds / sizeof kinds[0];

// Loaded on the first use at a factor; main thread only.
HCURSOR cache[KindCount][MostFactor + 1] = {};

}  // namespace

HCURSOR ScaledCursor(HCURSOR primary) {
    POINT pointer = {};
    if (!primary || !GetCursorPos(&pointer)) return primary;
    const HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = MonitorDpi(monitor);
    int factor = PixelFactorForDpi(dpi);
    if (factor == PixelFactorForDpi(CursorsDpi)) return primary;
    if (factor > MostFactor) factor = MostFactor;
    for (int k = 0; k < KindCount; ++k) {
        if (*kinds[k].primary != primary) continue;
        HCURSOR& cached = cache[k][factor];
        if (!cached) cached = LoadCursorForDpi(Instance, kinds[k].id, dpi, DrawnSize);
        return cached ? cached : primary;
    }
    return primary;
}

bool SetScaledCursor(HWND window, LPARAM hitTest) {
    if (LOWORD(hitTest) != HTCLIENT) return false;
    const HCURSOR own = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
    if (!own) return false;
    SetCursor(ScaledCursor(own));
    return true;
}
