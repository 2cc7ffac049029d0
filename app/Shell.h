// The application shell's process-wide handles and the orderly shutdown.
#pragma once

#include <windows.h>

#include "app/CommandLine.h"

// Set once during start-up on the main thread.
extern HINSTANCE Instance;
extern HWND MainWindow;

// Starts the shutdown thread, which stops every creature and then closes
// the main window; returns at once. Main thread.
void StartShutdown();

// The program is closing: a shutdown has started, or the message loop has
// ended. Written and read on the main thread only.
bool Closing();

// The whole program: start-up, message loop, shutdown; or, for a switch,
// what the switch asks. Returns the exit code.
int RunProgram(HINSTANCE instance, StartRequest request);
