// The desktop as the program knows it: the monitors (rectangle, work area,
// whole-pixel factor, device name), the virtual screen and the shell's
// window, measured by the main thread when the desktop changes and read by
// any thread without a lock, a system call or a torn answer.
#pragma once

#include <windows.h>

#include <cstdint>

struct DesktopMonitor {
    RECT monitor;          // the whole monitor
    RECT work;             // without the taskbar and other docked bars
    std::int32_t factor;   // whole-pixel factor of its scale, at least 1
    std::int32_t primary;  // 1 for the primary monitor
    char device[32];       // the system's device name: the same monitor has it again within a run
};

struct DesktopLayout {
    static constexpr int MostMonitors = 16;

    DesktopMonitor monitors[MostMonitors];
    int count;
    // The bounds of all monitors together; where none is known, the system's
    // virtual screen, else the desktop window's rectangle.
    RECT virtualScreen;
    RECT desktopWindow;  // GetDesktopWindow's rectangle: the virtual screen under Wine, the primary on Windows
    HWND shellWindow;  // the shell's desktop window (GetShellWindow), null without a shell
};

// Whether two layouts describe the same desktop.
bool SameDesktop(const DesktopLayout& a, const DesktopLayout& b);

// The index of the monitor that holds the point, or -1.
int MonitorHolding(const DesktopLayout& layout, POINT point);
// The index of the monitor that holds the point or, off all of them, the
// nearest (the primary among equals); -1 when the layout has none.
int MonitorNearest(const DesktopLayout& layout, POINT point);
// The monitor whose device name is `device`, or -1.
int MonitorNamed(const DesktopLayout& layout, const char* device);

// The desktop as the system has it now. Any thread; no publication.
void MeasureDesktop(DesktopLayout& layout);

// Replaces what MeasureDesktop answers; null restores the system's. For
// tests only: a test display has one monitor, which never goes.
using DesktopSource = void (*)(DesktopLayout&);
void SetDesktopSource(DesktopSource source);

// Called by every reader at two moments of its read of a published layout:
// once it has chosen the slot it reads, before it looks at the slot's count,
// and in the middle of its copy, after the layout's head and before its
// monitors. The writer's hook is called in the middle of its filling of a
// slot, after the head and before the monitors, while the slot's count says
// that it is being written. Null (the default) calls nothing. For tests
// only: a publication that lands inside a read cannot be timed from outside.
enum class DesktopReadMoment { SlotChosen, HeadCopied };
using DesktopCopyHook = void (*)(DesktopReadMoment moment);
void SetDesktopCopyHook(DesktopCopyHook hook);
using DesktopWriteHook = void (*)();
void SetDesktopWriteHook(DesktopWriteHook hook);

// Makes the layout the one that every reader sees from now on. The main
// thread, on a change of the desktop; tests, with layouts no test display
// has. Writers are taken one at a time.
void PublishDesktop(const DesktopLayout& layout);

// Measures the desktop and publishes it when it differs from the published
// one (or none was published yet); answers whether it did.
bool RemeasureDesktop();

// A copy of the published layout, whole and from one publication. Before the
// first publication the desktop is measured (not published). Any thread.
void ReadDesktop(DesktopLayout& layout);

// The factor of the monitor that holds the point, else of the nearest one,
// from the published layout; 1 without monitors. Any thread.
int DesktopFactorAt(POINT point);
