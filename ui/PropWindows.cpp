#include "ui/PropWindows.h"

#include "app/Shell.h"
#include "platform/Random.h"
#include "res/resource.h"
#include "sim/World.h"
#include "ui/Transparency.h"

PropState BreadState = {};
PropState EggState = {};

namespace {

// What tells the two props apart.
struct Prop {
    PropState& state;
    WORD iconId;
    int size;
    SharedPoint& position;
};

Prop Bread() {
    return {BreadState, IDI_BREAD, BreadSize, BreadPos};
}

Prop Egg() {
    return {EggState, IDI_EGG, EggSize, EggPos};
}

// The top-left corner that keeps the grabbed point under the cursor.
void FollowCursor(const Prop& prop) {
    POINT cursor = {};
    GetCursorPos(&cursor);
    prop.position.x = cursor.x - prop.state.grabX;
    prop.position.y = cursor.y - prop.state.grabY;
}

bool OnCreate(const Prop& prop) {
    if (!prop.state.icon) prop.state.icon = LoadIconA(Instance, MAKEINTRESOURCEA(prop.iconId));
    return true;
}

bool OnPaint(HWND window, const Prop& prop) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    FillWithKey(window, dc);
    if (prop.state.icon) DrawIcon(dc, 0, 0, prop.state.icon);
    EndPaint(window, &paint);
    return true;
}

bool OnLButtonDown(HWND window, const Prop& prop, LPARAM lParam) {
    SetCapture(window);
    prop.state.grabX = LOWORD(lParam);
    prop.state.grabY = HIWORD(lParam);
    prop.state.dragging = 1;
    return false;
}

// While dragged, the prop carries its pixels along and stays under every
// application window; hungry creatures read the moving position.
bool OnMouseMove(HWND window, const Prop& prop) {
    if (prop.state.dragging != 1) return false;
    FollowCursor(prop);
    SetWindowPos(window, HWND_BOTTOM, prop.position.x, prop.position.y, prop.size, prop.size,
                 SWP_NOACTIVATE);
    return false;
}

// The drop shrinks the window to nothing and gives it back its size at the
// final place without its old pixels, so that it and the screen under it are
// drawn afresh.
bool OnLButtonUp(HWND window, const Prop& prop) {
    if (prop.state.dragging != 1) return false;
    ReleaseCapture();
    prop.state.dragging = 0;
    FollowCursor(prop);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOMOVE);
    SetWindowPos(window, HWND_BOTTOM, prop.position.x, prop.position.y, prop.size, prop.size,
                 SWP_NOCOPYBITS | SWP_NOACTIVATE);
    return false;
}

// One repaint 500 ms after the last system-wide settings change.
bool OnSettingChange(HWND window, const Prop& prop) {
    prop.state.timerId = SetTimer(window, 1, 500, nullptr);
    return false;
}

bool OnTimer(HWND window, const Prop& prop) {
    InvalidateRect(window, nullptr, FALSE);
    KillTimer(window, prop.state.timerId);
    return false;
}

LRESULT PropWndProc(const Prop& prop, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    switch (message) {
    case WM_CREATE: handled = OnCreate(prop); break;
    case WM_PAINT: handled = OnPaint(window, prop); break;
    case WM_LBUTTONDOWN: handled = OnLButtonDown(window, prop, lParam); break;
    case WM_MOUSEMOVE: handled = OnMouseMove(window, prop); break;
    case WM_LBUTTONUP: handled = OnLButtonUp(window, prop); break;
    case WM_WININICHANGE: handled = OnSettingChange(window, prop); break;
    case WM_TIMER: handled = OnTimer(window, prop); break;
    default: break;
    }
    return handled ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// A random point in the middle three quarters of a span of `extent` pixels.
std::int32_t MiddlePoint(LONG extent) {
    const LONG range = extent * 6 / 8;
    return Random() % (range > 0 ? range : 1) + extent / 8;
}

}  // namespace

LRESULT CALLBACK BreadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropWndProc(Bread(), window, message, wParam, lParam);
}

LRESULT CALLBACK EggWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropWndProc(Egg(), window, message, wParam, lParam);
}

void PlaceBreadAndEgg() {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EggPos.x = MiddlePoint(desktop.right);
    EggPos.y = MiddlePoint(desktop.bottom);
    SetWindowPos(EggWindow, HWND_BOTTOM, EggPos.x, EggPos.y, EggSize, EggSize,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    BreadPos.x = MiddlePoint(desktop.right);
    BreadPos.y = MiddlePoint(desktop.bottom);
    SetWindowPos(BreadWindow, HWND_BOTTOM, BreadPos.x, BreadPos.y, BreadSize, BreadSize,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}
