// Where the egg, the bread and the open dialogs stood on a monitor that
// went, by the monitor's device name and relative to its work area, so that
// they go back there when the same monitor comes back within the run.
#pragma once

#include <windows.h>

#include "platform/DesktopModel.h"

struct MonitorMemory {
    static constexpr int MostWindows = 8;

    struct Entry {
        HWND window;       // null for a free entry
        char device[32];   // the monitor it stood on
        POINT offset;      // its top-left corner from that monitor's work-area corner
        POINT placed;      // where it was put when the monitor went; still there = not moved since
        int placedKnown;   // 1 once `placed` is set
    };

    Entry entries[MostWindows];
};

// The desktop changed from `before` to `after`. A window whose rectangle
// was `seen` on `before`, with its centre on a monitor that `after` lacks,
// is remembered for that monitor (any older entry of the window is
// replaced). Main thread.
void RememberIfItsMonitorWent(MonitorMemory& memory, const DesktopLayout& before, const DesktopLayout& after,
                              HWND window, const RECT& seen);

// Notes where a remembered window stands after it was brought back onto
// the remaining monitors; later, a window no longer there was moved by the
// user, who then decides. Main thread.
void NotePlaced(MonitorMemory& memory, HWND window, POINT now);

// For a window remembered for a monitor that `after` has again: answers
// whether it goes back and, if so, where its top-left corner goes (the
// remembered place on that monitor's work area; one that is no longer
// on the monitors goes back as after any change, see WhereItGoesBack). The
// entry is forgotten either way; a window that the user moved since
// (`now` differs from where it was put) stays where the user put it.
bool WhereItReturns(MonitorMemory& memory, const DesktopLayout& after, HWND window, const RECT& now,
                    POINT& target);

// Forgets the window: it is gone, or is being dragged.
void Forget(MonitorMemory& memory, HWND window);
