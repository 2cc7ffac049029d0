// Keeps a creature window on the screen after each step: on the monitors of
// the desktop model where the system has the multiple-monitor functions,
// else inside the desktop rectangle, measured at construction and again
// whenever the desktop changes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Relaxed.h"

struct DesktopLayout;

// A rectangle that the main thread measures and every worker reads: each
// side is a word of its own. A worker that reads while the main thread
// stores may take one side from the old rectangle and one from the new; the
// next step's clamp then has the new one whole.
class SharedRect {
public:
    SharedRect& operator=(const RECT& r) noexcept;
    RECT Load() const noexcept;

private:
    Relaxed<LONG> left;
    Relaxed<LONG> top;
    Relaxed<LONG> right;
    Relaxed<LONG> bottom;
};

struct ScreenBounds {
    ScreenBounds();
    ScreenBounds(const ScreenBounds&) = delete;
    ScreenBounds& operator=(const ScreenBounds&) = delete;

    // Bounds (x, y), the creature window's top-left corner after a step, in
    // place; (previousX, previousY) is where the step began and size the
    // window's width and height. Always returns 1. Called by every worker at
    // once without a lock: only desktopRect changes after construction, and
    // each of its sides is read and written whole.
    int Clamp(std::int32_t& x, std::int32_t& y, std::int32_t previousX, std::int32_t previousY,
              std::int32_t size) const;
    int ClampToDesktop(std::int32_t& x, std::int32_t& y, std::int32_t size) const;
    int ClampToMonitor(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                       std::int32_t previousY, std::int32_t size) const;

    // Brings a creature window that the desktop's change left wholly or
    // partly off the screen back onto the nearest monitor (the clamp, from
    // the window's own centre); answers whether it moved. Any worker.
    bool BringBack(std::int32_t& x, std::int32_t& y, std::int32_t size) const;

    // Whether the window of `size` at (x, y) stands on the layout's monitors
    // as the clamp lets it: its corners on them (see ClampToMonitor).
    static bool Stands(const DesktopLayout& desktop, std::int32_t x, std::int32_t y, std::int32_t size);
    // The rectangle that bounds a window that does not stand, by the point
    // it came from: that point's monitor, else the nearest, else the virtual
    // screen. False when there is none of them that is not empty.
    static bool BoundsFrom(const DesktopLayout& desktop, POINT from, RECT& bounds);

    // Whether a screen point lies on a monitor (on the desktop rectangle
    // where monitors are not supported). Any worker. Answered from the
    // desktop model: the probe asks it of every covered point, and the
    // system's answer costs more than the probe's own look (some 150
    // microseconds under Wine 8, against 12 to 50 for WindowFromPoint).
    bool OnScreen(POINT p) const;

    // Measures the desktop rectangle again, at start-up and after the
    // desktop changed, where monitors are not supported (the monitors
    // themselves are the desktop model's). An empty desktop keeps the
    // rectangle before. Main thread.
    void Remeasure();

    std::int32_t useMonitors;
    SharedRect desktopRect;  // filled only when useMonitors is 0
};
// Whether the system offers the multiple-monitor functions: Windows 98 and
// later in the 95 family, Windows 2000 and later in the NT family.
int MonitorsSupported();
int MonitorsSupportedFor(DWORD platformId, DWORD majorVersion, DWORD minorVersion);

// The single instance, made with the first creature record and destroyed
// with the last.
extern ScreenBounds* screenBounds;
