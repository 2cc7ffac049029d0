// What the system tells of the user's absence: the session locked or
// disconnected, the console display off, the machine going to sleep and
// waking. Each notice is checked against the system's state where the
// system can be asked, and each rest it starts is looked at again on every
// desktop look, so that a stray or forged message never leaves the herd
// resting for good. Main thread.
#pragma once

#include <windows.h>

// The session's state as the terminal services report it.
struct SessionState {
    bool locked;
    bool disconnected;
};

// Fills in the state; false where it cannot be had (the session is then
// taken as open and connected).
using SessionStateQuery = bool (*)(SessionState& state);

// Replaces the system's query; null restores it. For tests only.
void SetSessionStateQuery(SessionStateQuery query);

// Asks for the session's and the console display's notifications on the
// main window and takes the session's state as it is now. Start-up, before
// the first worker starts, so that a start in a locked session rests.
void StartWatchingRest(HWND mainWindow);

// Ends the notifications; the main window's own end.
void StopWatchingRest(HWND mainWindow);

// WM_WTSSESSION_CHANGE, whatever its code: the state is asked afresh.
void OnSessionChange();

// WM_POWERBROADCAST: sleep, resume, and the console display's state.
void OnPowerBroadcast(WPARAM event, LPARAM data);

// The desktop look's second look at every rest the system started.
void ReviewRest();
