// The workers' turn behind the main thread's posted messages. The main thread
// serves every window call of a worker before any posted message, so at a
// short Interval a burst of posted messages from elsewhere would keep the
// user's own (a click on the tray icon, a close or end-of-session request, a
// display change) waiting for as long as the burst lasts. Now and then a
// worker posts a mark to the main window; while a mark waits there too long,
// the workers hold their next tick until the main thread has reached it.
#pragma once

#include <windows.h>

// The main window's message for a mark is MainQueueMarkMsg (app/MainWindowIds.h);
// wParam is the mark's number.

// Marks go to this window; set once during start-up, before the first worker
// starts. Until then, and after a null window, no worker holds.
void WatchMainQueue(HWND window);

// Main thread, on MainQueueMarkMsg: the queue has caught up to that mark.
void MainQueueReached(WPARAM mark);

// Worker, before each tick: posts a mark when the last one was reached and
// is old enough, and waits while one has waited too long. False when a stop
// request came during the wait.
bool AwaitMainQueue(HANDLE stopEvent);
