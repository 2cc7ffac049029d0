// What the system tells of the user's absence: the session locked or
// disconnected, the display of the program's session off, the machine going
// to sleep and waking. Each notice is checked against the system's state where the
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

// The registrations the watch makes, as the system offers them: the
// session's notifications (which fail while the terminal services are still
// starting), the suspend-and-resume notices of Windows 8 (which a machine
// with Modern Standby may send only to those registered for them), and
// whether the display of the program's own session can be followed
// (GUID_SESSION_DISPLAY_STATUS, Windows 8) rather than only the console's.
struct RestSystem {
    BOOL(WINAPI* registerSession)(HWND, DWORD);  // WTSRegisterSessionNotification; null where missing
    BOOL(WINAPI* unregisterSession)(HWND);
    HPOWERNOTIFY(WINAPI* registerSuspendResume)(HANDLE, DWORD);  // null before Windows 8
    BOOL(WINAPI* unregisterSuspendResume)(HPOWERNOTIFY);
    bool sessionDisplay;
};

// Replaces the system's registrations from the next StartWatchingRest on
// (Wine's terminal services are ready from the first and it reports Windows
// 7); null restores them. For tests only.
void SetRestSystem(const RestSystem* fake);

// Asks for the session's, the display's and the suspend-and-resume
// notifications on the main window and takes the session's state as it is
// now. Start-up, before the first worker starts, so that a start in a
// locked session rests. A session registration that fails is tried again at
// every desktop look, for as long as it takes, and at once when the
// terminal services say they are ready.
void StartWatchingRest(HWND mainWindow);

// Ends the notifications and the wait for the terminal services; the main
// window's own end.
void StopWatchingRest(HWND mainWindow);

// WM_WTSSESSION_CHANGE: the state is asked afresh, and again at the next
// few desktop looks (the system's answer may lag its notice). Where the
// system cannot say, the notice's code (a lock, an unlock, a disconnect, a
// connect) stands for the state; 0 is no code.
void OnSessionChange(WPARAM code = 0);

// SessionServicesReadyMsg: the terminal services have started; the session's
// notifications are asked for now.
void OnSessionServicesReady();

// WM_POWERBROADCAST: sleep, resume, and the console display's state.
void OnPowerBroadcast(WPARAM event, LPARAM data);

// The desktop look's second look at every rest the system started.
void ReviewRest();
