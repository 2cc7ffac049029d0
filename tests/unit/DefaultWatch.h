// Which messages of the creature and prop windows reach their default
// processing: for as long as a watch lives, the windows' default procedure
// (GuestDefault) is one that counts the watched message on its way to
// DefWindowProcA. Test thread.
#pragma once

#include <windows.h>

#include "ui/GuestWindow.h"

class DefaultWatch {
public:
    DefaultWatch() { GuestDefault = Counting; }
    ~DefaultWatch() { GuestDefault = DefWindowProcA; }
    DefaultWatch(const DefaultWatch&) = delete;
    DefaultWatch& operator=(const DefaultWatch&) = delete;

    // Counts from now on how often `message` reaches default processing.
    void Watch(UINT message) {
        Watched() = message;
        Count() = 0;
    }
    int Reached() const { return Count(); }

private:
    static UINT& Watched() {
        static UINT message = 0;
        return message;
    }
    static int& Count() {
        static int count = 0;
        return count;
    }
    static LRESULT CALLBACK Counting(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == Watched()) ++Count();
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

// Shows the window, repaints its frame the way the system does (a frame
// made invalid and updated at once) and then sends WM_NCPAINT as a program
// may; answers how often WM_NCPAINT reached default processing, and through
// `nonClientHits` how often a WM_NCHITTEST sent meanwhile did (so that a
// watch that sees nothing is told apart). The window is hidden again.
inline int FramePaintsReachingDefault(HWND window, int* nonClientHits, LRESULT* sentAnswer) {
    DefaultWatch watch;
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    watch.Watch(WM_NCPAINT);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    *sentAnswer = SendMessageA(window, WM_NCPAINT, 1, 0);
    const int paints = watch.Reached();
    watch.Watch(WM_NCHITTEST);
    RECT r = {};
    GetWindowRect(window, &r);
    SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(r.left, r.top));
    *nonClientHits = watch.Reached();
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    return paints;
}
