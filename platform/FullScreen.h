// Whether a full-screen program or a presentation is in front of the
// desktop: meanwhile no creature flies over the windows.
#pragma once

// The shell's answer (busy, a full-screen Direct3D program, presentation
// mode), or, where the shell cannot tell (Wine always answers that
// notifications are welcome), a visible foreground window that covers the
// whole of its monitor without being maximised or the desktop itself.
// Callable from any thread.
bool FullScreenProgramInFront();
