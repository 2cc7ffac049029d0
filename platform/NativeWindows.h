// Where the Linux desktop's own windows are, for a program under Wine that
// cannot see them: a companion on the Linux side (tools/companion) writes
// their places to the program's standard input, and the herd takes them as
// cover as it does other programs' windows. A window manager stacks each of
// them above the program's frameless windows, so every one of them lies
// over every creature that is not flying over the windows.
#pragma once

#include <windows.h>

// The most windows that are held; a longer list keeps its topmost ones.
constexpr int NativeWindowsMax = 64;

// Start-up, main thread: only under Wine, and only where the environment
// variable SCURRIK_NATIVE_WINDOWS is "stdin" and the standard input is a
// pipe (the run command's, whose other end only the companion holds), a
// thread reads the companion's lines; each change of the list is posted to
// `notify` as `message`. Anywhere else nothing starts and no window is ever
// known. The thread ends when the companion closes its end.
void StartNativeWindows(HWND notify, UINT message);

// Any thread: whether a native window lies at the screen point, and its
// rectangle in screen coordinates (the topmost one at the point).
bool NativeWindowAt(POINT point, RECT* rect);

// Any thread: the native windows that meet `area` (screen coordinates),
// topmost first, at most `max` of them; answers how many were written.
int NativeWindowsOver(const RECT& area, RECT* rects, int max);

// For tests: takes a line as the companion writes it ("<count> <x> <y>
// <width> <height> ..."), without the line's end; false, and the list kept
// as it was, when the line is not one the companion writes.
bool TakeNativeWindowsLine(const char* line, int length);
