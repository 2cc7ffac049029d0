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

// Gives one top-level window of the program the affinity that
// settings.HideFromCapture asks for (excluded, or none), whatever kind of
// window it is (a colour-keyed or a per-pixel-alpha layered one alike).
// True where it took it or where capture exclusion is not offered.
bool ApplyCaptureExclusionTo(HWND window);

// Gives every window of the herd that affinity. False only when a window
// refused the exclusion (some Windows 11 builds refuse layered windows): every
// window of the herd then goes back to none, so that the herd is not half
// left out while the settings say it is not, and the refusal is kept for
// the run (CaptureExclusionRefused). Nothing where it is not offered.
bool ApplyCaptureExclusion();

// The system refused the exclusion at the last try that asked for it in
// this run; a try it accepted clears it. Main thread.
bool CaptureExclusionRefused();
