#include "ui/Transparency.h"

namespace {

HBRUSH KeyBrush() {
    // Made once on the main thread, which does all painting; kept for the run.
    static const HBRUSH brush = CreateSolidBrush(TransparentKey);
    return brush;
}

}  // namespace

void MakeSeeThrough(HWND window) {
    SetLayeredWindowAttributes(window, TransparentKey, 255, LWA_COLORKEY);
}

void FillWithKey(HWND window, HDC dc) {
    RECT client = {};
    GetClientRect(window, &client);
    FillRectWithKey(dc, client);
}

void FillRectWithKey(HDC dc, const RECT& area) {
    FillRect(dc, &area, KeyBrush());
}
