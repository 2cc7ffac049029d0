#include "sim/RaisedDesktop.h"

#include "platform/ShellDesktop.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

std::atomic<HWND> RaisedDesktop{nullptr};

namespace {

bool IsTopmost(HWND window) {
    return (static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
}

// A window of the program's that belongs at the desktop's level: a prop, or
// a creature that rests under the windows.
bool AtDesktopLevel(HWND window) {
    if (window == EggWindow || window == BreadWindow) return true;
    const int index = FindScurrikByWindow(window);
    return index >= 0 && IsBelowWindows(ScurrikTable[index].reference);
}

}  // namespace

HWND DesktopLevel(HWND own) {
    const HWND raised = RaisedDesktop.load();
    if (!raised) return HWND_BOTTOM;
    HWND above = GetWindow(raised, GW_HWNDPREV);
    if (above == own) above = GetWindow(own, GW_HWNDPREV);
    // Nothing above it: the desktop leads the windows that are not topmost,
    // or it is gone (the shell ended or restarted since the last look, and
    // a handle that no longer names a window has nothing above it either):
    // then the bottom, not above every window.
    if (!above) return IsWindow(raised) ? HWND_TOP : HWND_BOTTOM;
    // The desktop leads the windows that are not topmost: the top of those.
    if (IsTopmost(above)) return HWND_TOP;
    return above;
}

// The walk goes only below the icon view's window, which at the bottom of
// the z-order (where the shell keeps it but after Show desktop) has nothing
// below it.
void LookAtRaisedDesktop() {
    // A shell that restarted without telling (its TaskbarCreated went
    // elsewhere, or came before its desktop) left the old icon view's
    // handle, which names no window now: the new one is looked up.
    const HWND former = DesktopIconView.load();
    if (former && !IsWindow(former)) RefreshDesktopIconView();
    const HWND view = DesktopIconView.load();
    const HWND host = view ? GetAncestor(view, GA_ROOT) : nullptr;
    HWND covered[2 + ScurrikCount] = {};
    int count = 0;
    bool raised = false;
    if (host && IsWindowVisible(host)) {
        for (HWND w = GetWindow(host, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (!IsWindowVisible(w) || IsShellDesktop(w)) continue;
            raised = true;
            if (count < 2 + ScurrikCount && AtDesktopLevel(w)) covered[count++] = w;
        }
    }
    RaisedDesktop.store(raised ? host : nullptr);
    for (int i = 0; i < count; ++i) {
        SetWindowPos(covered[i], DesktopLevel(covered[i]), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
}
