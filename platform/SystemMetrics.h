// The sizes the system gives icons and cursors at a display scale, and icons
// and cursors loaded at them, for a program that draws itself at each
// monitor's scale.
#pragma once

#include <windows.h>

// The primary monitor's dpi: the taskbar's, and so the tray icon's, and the
// one at which the program's cursors are loaded.
UINT PrimaryMonitorDpi();

// A system metric (SM_CXSMICON, SM_CXICON, SM_CXCURSOR, ...) at a dpi:
// GetSystemMetricsForDpi where the system has it (Windows 10 1607 and later),
// else the system's own value, which is that of the system's scale.
int SystemMetricForDpi(int index, UINT dpi);

// The cursor size at a dpi as a whole multiple of a cursor drawn at `drawn`
// pixels (at least one): a cursor loaded at this size is one of its images
// enlarged by whole pixels, never stretched.
int WholeCursorSize(UINT dpi, int drawn);

// Icon `id` of a module at the size of a metric (SM_CXSMICON, SM_CXICON) at
// a dpi: the image of that size where the resource has one, else the one the
// system scales from. A fresh handle, the caller's; null where loading fails.
HICON LoadIconForDpi(HINSTANCE module, int id, int metric, UINT dpi);

// Cursor `id` of a module, drawn at `drawn` pixels, at WholeCursorSize. A
// fresh handle, the caller's.
HCURSOR LoadCursorForDpi(HINSTANCE module, int id, UINT dpi, int drawn);
