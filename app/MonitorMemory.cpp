// The decisions of the monitor memory, over layouts and rectangles alone.
#include "app/MonitorMemory.h"

#include <cstring>

#include "ui/MonitorFit.h"

namespace {

MonitorMemory::Entry* Find(MonitorMemory& memory, HWND window) {
    for (MonitorMemory::Entry& e : memory.entries) {
        // A free entry's window is null too, so without the first test a null window would match
        // it.
        if (e.window && e.window == window) return &e;
    }
    return nullptr;
}

MonitorMemory::Entry* FreeEntry(MonitorMemory& memory) {
    for (MonitorMemory::Entry& e : memory.entries) {
        if (!e.window) return &e;
    }
    return nullptr;
}

}  // namespace

void Forget(MonitorMemory& memory, HWND window) {
    // An emptied entry has a null window, which makes it free for FreeEntry; an unknown window
    // changes nothing.
    if (MonitorMemory::Entry* e = Find(memory, window)) *e = MonitorMemory::Entry{};
}

void RememberIfItsMonitorWent(MonitorMemory& memory, const DesktopLayout& before, const DesktopLayout& after,
                              HWND window, const RECT& seen) {
    if (!window) return;
    const POINT centre = {seen.left + (seen.right - seen.left) / 2, seen.top + (seen.bottom - seen.top) / 2};
    const int was = MonitorHolding(before, centre);
    if (was < 0) return;
    const DesktopMonitor& gone = before.monitors[was];
    // Only the device name decides: a monitor that merely moved or changed its work area has not
    // gone.
    if (MonitorNamed(after, gone.device) >= 0) return;
    MonitorMemory::Entry* e = Find(memory, window);
    if (!e) e = FreeEntry(memory);
    // With every entry held by another window, this one is not remembered.
    if (!e) return;
    *e = MonitorMemory::Entry{};
    e->window = window;
    lstrcpynA(e->device, gone.device, sizeof e->device);
    // A window at (2020, 150) on a work area starting at (1920, 0) gives (100, 150), which holds
    // wherever the monitor comes back.
    e->offset = POINT{seen.left - gone.work.left, seen.top - gone.work.top};
}

void NotePlaced(MonitorMemory& memory, HWND window, POINT now) {
    MonitorMemory::Entry* e = Find(memory, window);
    // The first noted place stands until the entry is replaced or cleared, so a later call cannot
    // hide a move by the user.
    if (!e || e->placedKnown) return;
    e->placed = now;
    e->placedKnown = 1;
}

bool WhereItReturns(MonitorMemory& memory, const DesktopLayout& after, HWND window, const RECT& now,
                    POINT& target) {
    MonitorMemory::Entry* e = Find(memory, window);
    if (!e) return false;
    const int back = MonitorNamed(after, e->device);
    if (back < 0) return false;  // still gone: remembered further
    // With no place noted the window counts as unmoved. Only the top-left corner is compared, so
    // dragging the right or bottom edge is no move.
    const bool untouched = !e->placedKnown || (e->placed.x == now.left && e->placed.y == now.top);
    // Taken before the entry is cleared on the next line, which wipes it.
    const POINT offset = e->offset;
    *e = MonitorMemory::Entry{};
    if (!untouched) return false;
    const RECT& work = after.monitors[back].work;
    // The window keeps its present size, since only its corner was remembered.
    const LONG width = now.right - now.left;
    const LONG height = now.bottom - now.top;
    const RECT there = {work.left + offset.x, work.top + offset.y, work.left + offset.x + width,
                        work.top + offset.y + height};
    // A monitor that came back smaller still shows the window whole: a
    // place now off the monitors is fitted into a work area as after any
    // change.
    target = WhereItGoesBack(there, MonitorsOf(after));
    return true;
}
