// What every creature and prop window answers to the world outside it: a
// click does not activate it, a request to close it is a request to close
// the program, and only the program moves, sizes, minimises or maximises it.
#pragma once

#include <windows.h>

// WM_MOUSEACTIVATE: the click reaches the window without activating it, so
// the user's window keeps the foreground and the keyboard focus.
LRESULT RefuseActivation();

// WM_CLOSE (Alt+F4 after a click, a task manager, a polite kill): the one
// orderly shutdown. Default processing would destroy the window while the
// workers run. Handled.
bool CloseProgram();

// Whether a system command acts on the window itself: restores, moves,
// sizes, minimises or maximises it, chooses its menu's default item, or
// starts a loop of its own over it (its menu by the mouse or the keyboard,
// its scroll bars, the help pointer). A window that the program keeps where it is, or keeps hidden,
// ignores these; a loop over a hidden window would hold the mouse or the
// keyboard with nothing on the screen to show for it.
bool ActsOnTheWindow(WPARAM command);

// WM_SYSCOMMAND: Close is the orderly shutdown; a command that acts on the
// window does nothing (handled). Every other command (the screen saver,
// the monitor's power saving, the task list, a hot key, ...) is the
// system's and goes on to default processing (not handled), or the screen
// saver and the lock would never start while such a window has the
// foreground.
bool GuestSysCommand(WPARAM command);

// WM_NCPAINT: the windows have no frame, so there is nothing to paint, and
// the message is answered 0 without default processing. Wine's default
// processing posts WM_PARENTNOTIFY to the desktop window for every
// WM_NCPAINT of a visible top-level window: twenty creatures repainted
// every 20 ms post hundreds a second, and a desktop thread busy with a
// display change was seen to fall asleep on them for good, taking every
// program of the session with it. Handled.
bool NoFrameToPaint();

// The default processing of the creature and prop windows: DefWindowProcA.
// A test puts a procedure in its place that sees what reaches it. Set
// while no window of the program exists, or on the main thread.
extern WNDPROC GuestDefault;
