// Trackbar: each operation is one message to the control.
#include "settings/Trackbar.h"

#include <commctrl.h>

// Stores only the dialog and control id, from which Send finds the control anew for each message,
// so Attach must come first.
void Trackbar::Attach(HWND dialogWindow, int id) {
    dialog = dialogWindow;
    controlId = id;
}

void Trackbar::SetRange(int min, int max) {
    // MAKELPARAM keeps the low 16 bits of each bound: a max of 70000 would arrive as 4464.
    Send(TBM_SETRANGE, TRUE, MAKELPARAM(min, max));
}

void Trackbar::SetPageSize(int n) {
    Send(TBM_SETPAGESIZE, 0, n);
}

int Trackbar::GetPos() const {
    return static_cast<int>(Send(TBM_GETPOS, 0, 0));
}

void Trackbar::SetPos(int n) {
    Send(TBM_SETPOS, TRUE, n);
}

LRESULT Trackbar::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(dialog, controlId, message, wParam, lParam);
}
