#include "settings/AboutDialog.h"

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND) {
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(window, 1);
        return TRUE;
    }
    return FALSE;
}
