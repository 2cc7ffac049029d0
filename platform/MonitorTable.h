// The monitors' rectangles and whole-pixel factors, kept in a table that any
// thread reads without a call to the window system, so that a creature can
// tell the factor under it at every move for next to nothing (under Wine
// every monitor call is a round trip to the server, some 60 us). The table
// is read afresh at most once every MonitorTablePeriod ms, by whichever
// caller finds it older, and at once on RefreshMonitorTable.
#pragma once

#include <windows.h>

constexpr DWORD MonitorTablePeriod = 2000;  // ms

// The factor of the monitor that holds the point, from the table; a point on
// no monitor of the table (one that has just come, or none at all) is asked
// of the system: the factor of the nearest monitor. Callable from any thread.
int TablePixelFactorAt(POINT point);

// Reads the monitors afresh now: for a display change, a scale change, or a
// test that has just replaced the source of the monitors' scales. Any thread.
void RefreshMonitorTable();
