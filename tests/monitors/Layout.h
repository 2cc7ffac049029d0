// The monitors of a two-monitor test session as this process sees them, and
// the geometry that the monitor tests check creature and prop windows by.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace layout {

inline BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
    return TRUE;
}

// The monitors, the primary first.
inline std::vector<MONITORINFO> Monitors() {
    std::vector<MONITORINFO> found;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&found));
    if (found.size() > 1 && !(found[0].dwFlags & MONITORINFOF_PRIMARY)) std::swap(found[0], found[1]);
    return found;
}

// Where the session puts the second monitor: +1 right of the primary, -1
// left of it, 0 when this is no two-monitor session.
inline int SecondMonitorSide() {
    const char* kind = std::getenv("SCURRIK_SESSION");
    if (kind && std::strcmp(kind, "monitors-right") == 0) return 1;
    if (kind && std::strcmp(kind, "monitors-left") == 0) return -1;
    return 0;
}

inline long Overlap(const RECT& a, const RECT& b) {
    RECT both = {};
    if (!IntersectRect(&both, &a, &b)) return 0;
    return (both.right - both.left) * (both.bottom - both.top);
}

inline bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Monitors never overlap, so a rectangle lies inside their union exactly
// when its parts on each of them add up to the whole of it.
inline bool InsideUnion(const RECT& r, const std::vector<MONITORINFO>& monitors) {
    long covered = 0;
    for (const MONITORINFO& m : monitors) covered += Overlap(r, m.rcMonitor);
    return covered == (r.right - r.left) * (r.bottom - r.top);
}

inline std::string Describe(const RECT& r) {
    std::ostringstream text;
    text << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return text.str();
}

}  // namespace layout
