// The About box: centred on the screen, laid out for its monitor's scale,
// closed by OK, Escape or the close box.
#include "settings/AboutDialog.h"

#include "res/resource.h"
#include "settings/CenterWindow.h"
#include "settings/DialogScale.h"

namespace {

// Shown here: the template is not visible, and the dialog manager would
// show it only once the main thread's queue runs empty, which it never does
// while twenty creatures move at a short interval. The template's layout is
// kept before the centring can move the box onto a monitor of another
// scale; then laid out for the scale of the monitor it is centred on,
// centred again at the size it has then (a change of scale inside the
// first centring may have resized it too), and kept in that monitor's work
// area.
INT_PTR OnInitDialog(HWND window) {
    RecordDialogLayout(window, IDI_APP);
    CenterWindow(window, GetDesktopWindow());
    FitDialogToMonitor(window, IDI_APP);
    CenterWindow(window, GetDesktopWindow());
    KeepDialogInWorkArea(window);
    ShowWindow(window, SW_SHOW);
    return TRUE;
}

// Moved to a monitor of another scale: the system's rectangle, the font and
// the layout of the new scale, the icon at its size.
INT_PTR OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    // The system's message has a rectangle and a scale; a stray one without
    // either is ignored, and not handed to the dialog manager either.
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (!suggested || LOWORD(wParam) == 0) return TRUE;
    OnDialogDpiChanged(window, LOWORD(wParam), *suggested);
    return TRUE;
}

// The user's move of the dialog begins or ends: a change of scale meanwhile
// leaves it under the pointer, the end brings it into the work area.
INT_PTR OnMoveLoop(HWND window, bool entering) {
    OnDialogMoveLoop(window, entering);
    return FALSE;
}

// About to move to a monitor of another scale: the size of the layout there.
INT_PTR OnGetDpiScaledSize(HWND window, WPARAM wParam, LPARAM lParam) {
    return AnswerDpiScaledSize(window, wParam, lParam);
}

// The controls are gone: the font and icon of the scale go with the layout.
INT_PTR OnNcDestroy(HWND window) {
    ReleaseDialogScale(window);
    return FALSE;
}

// Every command counts as handled; only OK and Cancel close the box.
INT_PTR OnCommand(HWND window, WPARAM wParam) {
    if (wParam == IDOK || wParam == IDCANCEL) EndDialog(window, 1);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(window);
    case WM_COMMAND:
        return OnCommand(window, wParam);
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        return OnMoveLoop(window, message == WM_ENTERSIZEMOVE);
    case GetDpiScaledSizeMsg:
        return OnGetDpiScaledSize(window, wParam, lParam);
    case WM_DPICHANGED:
        return OnDpiChanged(window, wParam, lParam);
    case WM_NCDESTROY:
        return OnNcDestroy(window);
    default:
        return FALSE;
    }
}
