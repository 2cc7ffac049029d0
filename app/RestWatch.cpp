// The session's and the power notifications, and the second looks that end
// a rest no longer backed by the system's state.
#include "app/RestWatch.h"

#include <wtsapi32.h>

#include <cstdint>

#include "app/HerdRest.h"
#include "platform/SystemLibrary.h"
#include "platform/SystemVersion.h"

namespace {

// The terminal services' functions, from wtsapi32 loaded out of the system
// folder at start-up; null where it is missing.
using RegisterSession = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSession = BOOL(WINAPI*)(HWND);
using QuerySession = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
using FreeMemory = void(WINAPI*)(void*);

struct SessionLibrary {
    HMODULE module = nullptr;
    RegisterSession registerNotification = nullptr;
    UnregisterSession unregisterNotification = nullptr;
    QuerySession query = nullptr;
    FreeMemory freeMemory = nullptr;
};

// Main thread only, as is all of this file's state.
SessionLibrary wts;
HWND watched = nullptr;  // the main window, between start and stop
bool sessionRegistered = false;
int registerTriesLeft = 0;  // the service may start after the program
HPOWERNOTIFY displayNotification = nullptr;
DWORD asleepSince = 0;         // GetTickCount of the sleep notice
DWORD inputWhenDisplayWent = 0;  // the last input's time when the display went off

// Where the terminal services are still starting (a start at log-on) a
// registration fails for a while; the desktop look tries again for a minute.
constexpr int RegisterTries = 60;

// A machine that still runs this long after its notice of sleep did not go
// to sleep (or woke without saying so): GetTickCount counts the sleep too.
constexpr DWORD AsleepAtMost = 10000;  // ms

// The console display's state: 0 off, 1 on, 2 dimmed.
const GUID ConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The head of WTSINFOEXW at level 1, which the SDK headers here lack: a
// level, then (at 8, as its 64-bit members align it) the session's id,
// connect state and lock flags.
constexpr int SessionInfoEx = 25;  // WTSSessionInfoEx
constexpr LONG SessionLocked = 0;  // WTS_SESSIONSTATE_LOCK
constexpr LONG SessionUnlocked = 1;
constexpr LONG Disconnected = 4;   // WTSDisconnected
struct SessionInfoHead {
    DWORD level;
    alignas(8) ULONG sessionId;
    LONG connectState;
    LONG sessionFlags;
};

// Windows 7 and Server 2008 R2 report the lock flag the other way round.
bool LockFlagSwapped() {
    OSVERSIONINFOW version;
    return ReadSystemVersion(version) && version.dwMajorVersion == 6 && version.dwMinorVersion == 1;
}

bool SystemSessionState(SessionState& state) {
    if (!wts.query || !wts.freeMemory) return false;
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!wts.query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, SessionInfoEx, &buffer, &bytes)) {
        return false;
    }
    bool known = false;
    if (buffer && bytes >= sizeof(SessionInfoHead)) {
        const SessionInfoHead& info = *reinterpret_cast<const SessionInfoHead*>(buffer);
        const LONG lockedFlag = LockFlagSwapped() ? SessionUnlocked : SessionLocked;
        if (info.level == 1) {
            state.locked = info.sessionFlags == lockedFlag;
            state.disconnected = info.connectState == Disconnected;
            known = true;
        }
    }
    if (buffer) wts.freeMemory(buffer);
    return known;
}

// Written by tests on the main thread.
SessionStateQuery sessionQuery = &SystemSessionState;

void TakeSessionState() {
    SessionState state = {false, false};
    if (!sessionQuery(state)) state = {false, false};
    SetRestReason(RestReason::Locked, state.locked);
    SetRestReason(RestReason::Disconnected, state.disconnected);
}

void RegisterForSession() {
    if (sessionRegistered || !watched || !wts.registerNotification || registerTriesLeft <= 0) return;
    --registerTriesLeft;
    sessionRegistered = wts.registerNotification(watched, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (sessionRegistered) TakeSessionState();
}

DWORD LastInputTime() {
    LASTINPUTINFO input = {};
    input.cbSize = sizeof input;
    return GetLastInputInfo(&input) ? input.dwTime : 0;
}

// The notice's setting record, copied out through a read that fails safely
// rather than faults where the pointer is not one (a message sent by
// another program may carry any number).
struct DisplaySetting {
    GUID setting;
    DWORD length;
    DWORD value;
};

bool ReadDisplaySetting(LPARAM data, DWORD& value) {
    DisplaySetting copy = {};
    SIZE_T read = 0;
    if (!data || !ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(data), &copy,
                                    sizeof copy, &read) ||
        read != sizeof copy) {
        return false;
    }
    if (!IsEqualGUID(copy.setting, ConsoleDisplayState) || copy.length < sizeof(DWORD)) return false;
    value = copy.value;
    return true;
}

}  // namespace

void SetSessionStateQuery(SessionStateQuery query) {
    sessionQuery = query ? query : &SystemSessionState;
}

// The power setting's first notice, sent at once, gives the display's state
// as it is now.
void StartWatchingRest(HWND mainWindow) {
    if (!wts.module) {
        wts.module = LoadSystemLibrary(L"wtsapi32.dll");
        wts.registerNotification = LookUpEntry<RegisterSession>(wts.module, "WTSRegisterSessionNotification");
        wts.unregisterNotification = LookUpEntry<UnregisterSession>(wts.module, "WTSUnRegisterSessionNotification");
        wts.query = LookUpEntry<QuerySession>(wts.module, "WTSQuerySessionInformationW");
        wts.freeMemory = LookUpEntry<FreeMemory>(wts.module, "WTSFreeMemory");
    }
    watched = mainWindow;
    registerTriesLeft = RegisterTries;
    RegisterForSession();
    if (!sessionRegistered) TakeSessionState();
    if (!displayNotification) {
        displayNotification =
            RegisterPowerSettingNotification(mainWindow, &ConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
}

void StopWatchingRest(HWND mainWindow) {
    if (sessionRegistered && wts.unregisterNotification) wts.unregisterNotification(mainWindow);
    sessionRegistered = false;
    registerTriesLeft = 0;
    watched = nullptr;
    if (displayNotification) UnregisterPowerSettingNotification(displayNotification);
    displayNotification = nullptr;
}

void OnSessionChange() {
    TakeSessionState();
}

// Only a notice that the system sent counts: one posted by another program
// (a posted message's pointer would mean nothing anyway) changes nothing.
// A resume also asks for the session's state, which may have been locked
// on the way to sleep.
void OnPowerBroadcast(WPARAM event, LPARAM data) {
    if (!InSendMessage()) return;
    switch (event) {
    case PBT_APMSUSPEND:
        asleepSince = GetTickCount();
        SetRestReason(RestReason::Asleep, true);
        break;
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
        SetRestReason(RestReason::Asleep, false);
        TakeSessionState();
        break;
    case PBT_POWERSETTINGCHANGE: {
        DWORD value = 1;
        if (!ReadDisplaySetting(data, value)) break;
        if (value == 0) inputWhenDisplayWent = LastInputTime();
        SetRestReason(RestReason::DisplayOff, value == 0);
        break;
    }
    default:
        break;
    }
}

// The session's state is asked again while it holds the herd; a display
// that is off has seen no input since (any input turns it on); a machine
// that runs the desktop look is awake.
void ReviewRest() {
    RegisterForSession();
    if (RestReasonHolds(RestReason::Locked) || RestReasonHolds(RestReason::Disconnected)) {
        TakeSessionState();
    }
    if (RestReasonHolds(RestReason::DisplayOff) && LastInputTime() != inputWhenDisplayWent) {
        SetRestReason(RestReason::DisplayOff, false);
    }
    if (RestReasonHolds(RestReason::Asleep) && GetTickCount() - asleepSince >= AsleepAtMost) {
        SetRestReason(RestReason::Asleep, false);
    }
}
