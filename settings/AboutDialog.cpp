// The About box: centred on the screen, closed by OK, Escape or the close box.
#include "settings/AboutDialog.h"

#include "settings/CenterWindow.h"

namespace {

// Shown here: the template is not visible, and the dialog manager would
// show it only once the main thread's queue runs empty, which it never does
// while twenty creatures move at a short interval.
INT_PTR OnInitDialog(HWND window) {
    CenterWindow(window, GetDesktopWindow());
    ShowWindow(window, SW_SHOW);
    return TRUE;
}

// Every command counts as handled; only OK and Cancel close the box.
INT_PTR OnCommand(HWND window, WPARAM wParam) {
    if (wParam == IDOK || wParam == IDCANCEL) EndDialog(window, 1);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(window);
    case WM_COMMAND:
        return OnCommand(window, wParam);
    default:
        return FALSE;
    }
}
