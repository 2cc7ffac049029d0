// Keeps the herd's windows (every creature window, the egg and the bread)
// out of screen captures and shared screens when the user asks for it:
// SetWindowDisplayAffinity with WDA_EXCLUDEFROMCAPTURE, which Windows 10
// version 2004 (build 19041) and later offer. Main thread, which owns those
// windows.
#pragma once

#include <windows.h>

// The display affinities used here, as the system names them.
constexpr DWORD AffinityNone = 0x00;              // WDA_NONE
constexpr DWORD AffinityExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE

using DisplayAffinitySetter = BOOL(WINAPI*)(HWND, DWORD);

// The system's SetWindowDisplayAffinity where it can exclude from capture:
// the entry point is there and the system is build 19041 or later. Null
// otherwise; before that build the call knows only WDA_MONITOR, which
// shows the window black in captures instead of leaving it out.
DisplayAffinitySetter SystemCaptureExclusion();

// Where CaptureExclusion looks: SystemCaptureExclusion unless a test put a
// source of its own here (null puts the system's back).
using CaptureExclusionSource = DisplayAffinitySetter (*)();
void SetCaptureExclusionSource(CaptureExclusionSource source);

// The setter that the source answers; null where capture exclusion is not
// offered.
DisplayAffinitySetter CaptureExclusion();

// Gives every window of the herd the affinity that settings.HideFromCapture
// asks for (excluded, or none). Nothing where it is not offered. False when
// a window refused it.
bool ApplyCaptureExclusion();
