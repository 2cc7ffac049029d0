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

// WM_SYSCOMMAND: Close is the orderly shutdown; every other command (restore,
// move, size, minimise, maximise, ...) does nothing. Handled.
bool OnlyCloseCommand(WPARAM command);
