// Whether a full-screen program or a presentation is in front of the
// desktop, checked once a second on the main window's timer: meanwhile no
// creature flies over the windows (sim/World.h FullScreenInFront).
#pragma once

#include <windows.h>

constexpr UINT_PTR FullScreenTimer = 3;
constexpr UINT FullScreenPeriod = 1000;  // ms

// Arms the main window's timer. Start-up, once the main window exists.
void StartFullScreenWatch(HWND mainWindow);

// The timer's work: FullScreenInFront follows what is in front now.
void CheckFullScreen();

// The shell's answer (busy, a full-screen Direct3D program, presentation
// mode), or, where the shell cannot tell (Wine always answers that
// notifications are welcome), a foreground window that covers the whole of
// its monitor without being a maximised window or the desktop.
bool FullScreenProgramInFront();
