// One trackbar control of a dialog, addressed by the dialog and its id, so
// that the dialog code reads as what it does to the slider.
#pragma once

#include <windows.h>

// Used on the main thread only, while its dialog is open. Between openings
// it keeps the handle of the closed dialog and is not used.
class Trackbar {
public:
    Trackbar() = default;

    void Attach(HWND dialogWindow, int id);
    void SetRange(int min, int max);
    void SetPageSize(int n);
    int GetPos() const;
    void SetPos(int n);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

    HWND dialog = nullptr;
    int controlId = 0;
};
