#include "ui/PropWindows.h"

#include "app/DesktopChange.h"
#include "app/Shell.h"
#include "platform/Clock.h"
#include "platform/DisplayScale.h"
#include "platform/NativeWindows.h"
#include "platform/Random.h"
#include "res/resource.h"
#include "sim/Lengths.h"
#include "sim/RaisedDesktop.h"
#include "sim/World.h"
#include "ui/DragStep.h"
#include "ui/GuestWindow.h"
#include "ui/PixelArt.h"
#include "ui/ScaledCursors.h"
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

// The prop's side in pixels on its monitor.
int Side(const Prop& prop) {
    return ToPixels(prop.size, prop.state.factor);
}

// Takes the factor of the monitor that holds the prop's centre; a new factor
// gives it the size of that monitor about the same centre. Returns whether
// the size changed.
bool TakeMonitorScale(const Prop& prop) {
    const int side = Side(prop);
    const POINT centre = {prop.position.x + side / 2, prop.position.y + side / 2};
    prop.state.factor = PixelFactorAt(centre);
    const int newSide = Side(prop);
    if (newSide == side) return false;
    prop.position.x = centre.x - newSide / 2;
    prop.position.y = centre.y - newSide / 2;
    return true;
}

// The top-left corner that keeps the grabbed point under the cursor.
void FollowCursor(const Prop& prop, POINT cursor) {
    prop.position.x = cursor.x - prop.state.grabX;
    prop.position.y = cursor.y - prop.state.grabY;
}

bool OnCreate(const Prop& prop) {
    if (!prop.state.icon) prop.state.icon = LoadArt(Instance, prop.iconId);
    return true;
}

// The key colour and the prop's image, at the factor of its monitor. Under
// Wine the parts that a native window of the Linux desktop covers are the
// key colour too: the prop lies under every window, and the window manager
// draws it over the native ones (NativeWindows.h).
bool OnPaint(HWND window, const Prop& prop) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    PaintWindowArt(window, dc, prop.state.icon, 0, 0, EffectiveFactor(prop.state.factor));
    RECT area = {};
    GetWindowRect(window, &area);
    RECT covers[NativeWindowsMax];
    const int count = NativeWindowsOver(area, covers, NativeWindowsMax);
    for (int i = 0; i < count; ++i) {
        OffsetRect(&covers[i], -area.left, -area.top);
        FillRectWithKey(dc, covers[i]);
    }
    EndPaint(window, &paint);
    return true;
}

constexpr UINT_PTR RepaintTimer = 1;
constexpr UINT_PTR DragTimer = 2;
constexpr UINT DragPeriod = 15;  // ms

// A press starts the drag. The prop takes the mouse so that its moves and
// its release come here even when the pointer leaves it; but the window is
// never activated, and a capture of a window that is not the foreground
// window is honoured only while the pointer is over it under Wine (Windows
// keeps it while the button is held). So a press of the real button (the
// thread's key state says it is down) also sets a short timer that follows
// the pointer and sees the release wherever it happens.
bool OnLButtonDown(HWND window, const Prop& prop, LPARAM lParam) {
    SetCapture(window);
    prop.state.grabX = LOWORD(lParam);
    prop.state.grabY = HIWORD(lParam);
    prop.state.dragging = 1;
    prop.state.unreadable = 0;
    prop.state.following = GetKeyState(VK_LBUTTON) < 0 ? 1 : 0;
    if (prop.state.following) SetTimer(window, DragTimer, DragPeriod, nullptr);
    return false;
}

// The drop shrinks the window to nothing and gives it back its size at its
// place without its old pixels, so that it and the screen under it are drawn
// afresh; dropped on a monitor of another scale, it takes the size there.
void Drop(HWND window, const Prop& prop) {
    prop.state.dragging = 0;
    prop.state.following = 0;
    KillTimer(window, DragTimer);
    TakeMonitorScale(prop);
    SetWindowPos(window, DesktopLevel(window), 0, 0, 0, 0, SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOMOVE);
    SetWindowPos(window, DesktopLevel(window), prop.position.x, prop.position.y, Side(prop), Side(prop),
                 SWP_NOCOPYBITS | SWP_NOACTIVATE);
    NotePropPlaced(window);
}

// The end of a drag by a release: the prop lands with its grabbed point at
// `at`, or, without a point, where it was last placed. The drag is over
// before the capture is let go, so that the capture's end is no lost drag.
void EndDrag(HWND window, const Prop& prop, const POINT* at) {
    prop.state.dragging = 0;
    ReleaseCapture();
    if (at) FollowCursor(prop, *at);
    Drop(window, prop);
}

// The drop at the cursor. A cursor that cannot be read (the input desktop is
// another one) leaves the prop where it was last placed, rather than at
// minus its grab point.
bool OnLButtonUp(HWND window, const Prop& prop) {
    if (prop.state.dragging != 1) return false;
    POINT cursor = {};
    const bool cursorRead = DragInputs.cursor(&cursor) != FALSE;
    EndDrag(window, prop, cursorRead ? &cursor : nullptr);
    return false;
}

// The prop's corner keeps the grabbed point under the pointer; it is moved
// only when the pointer has moved.
void Follow(HWND window, const Prop& prop, POINT cursor) {
    const std::int32_t x = prop.position.x;
    const std::int32_t y = prop.position.y;
    FollowCursor(prop, cursor);
    if (prop.position.x == x && prop.position.y == y) return;
    SetWindowPos(window, DesktopLevel(window), prop.position.x, prop.position.y, Side(prop), Side(prop),
                 SWP_NOACTIVATE);
}

// While dragged, the prop carries its pixels along and stays under every
// application window; hungry creatures read the moving position. A move
// without the left button means the release went elsewhere: the drag ends,
// with the prop where it was last placed. Only after a press of the real
// button that the drag timer follows is the release the user's own, which
// lands the prop at the pointer, as a release that comes here does.
bool OnMouseMove(HWND window, const Prop& prop, WPARAM wParam) {
    if (prop.state.dragging != 1) return false;
    if (!(wParam & MK_LBUTTON)) {
        if (prop.state.following && DragInputs.button() != ButtonState::Down) {
            return OnLButtonUp(window, prop);
        }
        Drop(window, prop);
        ReleaseCapture();
        return false;
    }
    POINT cursor = {};
    if (DragInputs.cursor(&cursor)) Follow(window, prop, cursor);
    return false;
}

// Whether the prop's capture brings it the mouse at the pointer. The system
// honours the capture of a window whose thread is not the foreground thread
// only over the window itself; Windows also elsewhere while the button
// pressed over it is held, Wine not. Where it is not honoured, a release
// goes to the window under the pointer and never comes here; and where the
// pointer cannot be read, neither can it be told.
bool CaptureHeld(HWND window, bool cursorRead, POINT cursor) {
    if (GetCapture() != window || !cursorRead) return false;
    if (WindowFromPoint(cursor) == window) return true;
    const HWND foreground = GetForegroundWindow();
    return foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId();
}

// The drag's own look at the pointer (DecideDragStep). While the capture
// holds, the messages end the drag and the button is not read: its key
// state reads as up whenever the system hides the input, as it does while
// the foreground window belongs to an elevated program, and a drag beside
// one would otherwise end at the first look. Once the capture no longer
// reaches the pointer, a button that is up again is the release, wherever
// it happened; one that cannot be read for DragGiveUpMs ends the drag in
// place.
bool OnDragTimer(HWND window, const Prop& prop) {
    if (prop.state.dragging != 1) {
        KillTimer(window, DragTimer);
        return true;
    }
    POINT cursor = {};
    const bool cursorRead = DragInputs.cursor(&cursor) != FALSE;
    const bool captureHeld = CaptureHeld(window, cursorRead, cursor);
    const ButtonState button = captureHeld ? ButtonState::Unreadable : DragInputs.button();
    std::uint32_t unreadableMs = 0;
    if (captureHeld || button != ButtonState::Unreadable) {
        prop.state.unreadable = 0;
    } else if (prop.state.unreadable) {
        unreadableMs = TickNow() - prop.state.unreadableSince;
    } else {
        prop.state.unreadable = 1;
        prop.state.unreadableSince = TickNow();
    }
    switch (DecideDragStep(captureHeld, button, cursorRead, unreadableMs)) {
    case DragStep::Follow: Follow(window, prop, cursor); break;
    case DragStep::Wait: break;
    case DragStep::DropAtPointer: EndDrag(window, prop, &cursor); break;
    case DragStep::DropInPlace: EndDrag(window, prop, nullptr); break;
    }
    return true;
}

// Another window took the mouse (a menu, a dialog, another program) in the
// middle of a drag: the drag ends with the prop where it was last placed,
// instead of following a pointer whose button is no longer held.
bool OnCaptureChanged(HWND window, const Prop& prop) {
    if (prop.state.dragging == 1) Drop(window, prop);
    return false;
}

// One repaint 500 ms after the last system-wide settings change.
bool OnSettingChange(HWND window, const Prop& prop) {
    prop.state.timerId = SetTimer(window, RepaintTimer, 500, nullptr);
    return false;
}

// The scale of the prop's monitor changed, or the prop was moved onto a
// monitor of another scale (a per-monitor-aware program is told so, inside
// the move): it takes the size there about the centre of where its window
// stands now, which the move or the system chose, and its position variable
// follows the window. While it is dragged, the drop does this. The
// suggested rectangle is not read: a stray message may carry any lParam.
bool OnDpiChanged(HWND window, const Prop& prop) {
    RECT r = {};
    if (prop.state.dragging == 1 || !GetWindowRect(window, &r)) return true;
    const int side = Side(prop);
    prop.position.x = r.left + (r.right - r.left) / 2 - side / 2;
    prop.position.y = r.top + (r.bottom - r.top) / 2 - side / 2;
    const bool resized = TakeMonitorScale(prop);
    if (!resized && prop.position.x == r.left && prop.position.y == r.top) return true;
    SetWindowPos(window, DesktopLevel(window), prop.position.x, prop.position.y, Side(prop), Side(prop),
                 SWP_NOCOPYBITS | SWP_NOACTIVATE);
    NotePropPlaced(window);
    return true;
}

bool OnTimer(HWND window, const Prop& prop, WPARAM id) {
    if (id == DragTimer) return OnDragTimer(window, prop);
    InvalidateRect(window, nullptr, FALSE);
    KillTimer(window, prop.state.timerId);
    return false;
}

LRESULT PropWndProc(const Prop& prop, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    switch (message) {
    case WM_CREATE: handled = OnCreate(prop); break;
    case WM_PAINT: handled = OnPaint(window, prop); break;
    case WM_NCPAINT: handled = NoFrameToPaint(); break;
    case WM_MOUSEACTIVATE: return RefuseActivation();  // the prop stays under the user's window
    case WM_SETCURSOR:
        if (SetScaledCursor(window, lParam)) return TRUE;
        break;
    case WM_LBUTTONDOWN: handled = OnLButtonDown(window, prop, lParam); break;
    case WM_MOUSEMOVE: handled = OnMouseMove(window, prop, wParam); break;
    case WM_LBUTTONUP: handled = OnLButtonUp(window, prop); break;
    case WM_CAPTURECHANGED: handled = OnCaptureChanged(window, prop); break;
    case WM_WININICHANGE: handled = OnSettingChange(window, prop); break;
    case WM_TIMER: handled = OnTimer(window, prop, wParam); break;
    case WM_DPICHANGED: handled = OnDpiChanged(window, prop); break;
    case WM_CLOSE: handled = CloseProgram(); break;
    case WM_SYSCOMMAND: handled = GuestSysCommand(wParam); break;
    default: break;
    }
    return handled ? 0 : GuestDefault(window, message, wParam, lParam);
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

namespace {

// A prop's random place, its corner; it takes the factor of the monitor there.
void PlaceProp(HWND window, const Prop& prop, const RECT& desktop) {
    prop.position.x = MiddlePoint(desktop.right);
    prop.position.y = MiddlePoint(desktop.bottom);
    prop.state.factor = PixelFactorAt(
        POINT{prop.position.x + prop.size / 2, prop.position.y + prop.size / 2});
    SetWindowPos(window, DesktopLevel(window), prop.position.x, prop.position.y, Side(prop), Side(prop),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

}  // namespace

void ShowBread(bool shown) {
    if (!shown) {
        SetWindowPos(BreadWindow, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    const Prop bread = Bread();
    SetWindowPos(BreadWindow, DesktopLevel(BreadWindow), bread.position.x, bread.position.y, Side(bread),
                 Side(bread), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void PlaceBreadAndEgg() {
    RECT desktop = {};
    GetWindowRect(GetDesktopWindow(), &desktop);
    PlaceProp(EggWindow, Egg(), desktop);
    PlaceProp(BreadWindow, Bread(), desktop);
}
