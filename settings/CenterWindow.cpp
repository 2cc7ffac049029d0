// CenterWindow: a window centred on another, kept on the screen.
#include "settings/CenterWindow.h"

namespace {

// The start of a span of `size` centred on the reference span, moved back
// onto the screen [0, screen) where it would stick out. A span larger than
// the screen starts at screen - size, as the right or bottom edge wins.
int CenteredStart(int referenceStart, int referenceSize, int size, int screen) {
    int start = (referenceSize - size) / 2 + referenceStart;
    if (start < 0) {
        start = 0;
    } else if (start + size > screen) {
        start = screen - size;
    }
    return start;
}

}  // namespace

void CenterWindow(HWND window, HWND reference) {
    RECT own = {};
    RECT ref = {};
    GetWindowRect(window, &own);
    GetWindowRect(reference, &ref);

    HDC dc = GetDC(window);
    const int screenWidth = GetDeviceCaps(dc, HORZRES);
    const int screenHeight = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(window, dc);

    const int x = CenteredStart(ref.left, ref.right - ref.left, own.right - own.left, screenWidth);
    const int y = CenteredStart(ref.top, ref.bottom - ref.top, own.bottom - own.top, screenHeight);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
