// Keeps a creature window on the screen after each step: on every monitor
// where the system has the multiple-monitor functions, else inside the
// desktop rectangle measured once at construction.
#pragma once

#include <windows.h>

#include <cstdint>

using MonitorFromPointFunction = HMONITOR(WINAPI*)(POINT, DWORD);
using GetMonitorInfoFunction = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

struct ScreenBounds {
    ScreenBounds();
    ~ScreenBounds();
    ScreenBounds(const ScreenBounds&) = delete;
    ScreenBounds& operator=(const ScreenBounds&) = delete;

    // Bounds (x, y), the creature window's top-left corner after a step, in
    // place; (previousX, previousY) is where the step began and size the
    // window's width and height. Always returns 1. Called by every worker at
    // once without a lock: the object is read-only after construction.
    int Clamp(std::int32_t& x, std::int32_t& y, std::int32_t previousX, std::int32_t previousY,
              std::int32_t size) const;
    int ClampToDesktop(std::int32_t& x, std::int32_t& y, std::int32_t size) const;
    int ClampToMonitor(std::int32_t& x, std::int32_t& y, std::int32_t previousX,
                       std::int32_t previousY, std::int32_t size) const;

    std::int32_t useMonitors;
    RECT desktopRect;
    HMODULE library;
    MonitorFromPointFunction monitorFromPoint;
    GetMonitorInfoFunction getMonitorInfo;
};

// Whether the system offers the multiple-monitor functions: Windows 98 and
// later in the 95 family, Windows 2000 and later in the NT family.
int MonitorsSupported();
int MonitorsSupportedFor(DWORD platformId, DWORD majorVersion, DWORD minorVersion);

// The single instance, made with the first creature record and destroyed
// with the last.
extern ScreenBounds* screenBounds;
