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
using QuerySession = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
using FreeMemory = void(WINAPI*)(void*);

struct SessionLibrary {
    HMODULE module = nullptr;
    QuerySession query = nullptr;
    FreeMemory freeMemory = nullptr;
};

// Main thread only, as is all of this file's state; the wait's callback on
// a pool thread touches none of it.
SessionLibrary wts;
RestSystem systemCalls = {};        // the system's, looked up at the first start
bool systemCallsLooked = false;
const RestSystem* fakeCalls = nullptr;  // a test's
RestSystem calls = {};              // what the watch uses between start and stop
HWND watched = nullptr;  // the main window, between start and stop
bool sessionRegistered = false;
HANDLE servicesReady = nullptr;     // Global\TermSrvReadyEvent, while waited on
HANDLE servicesReadyWait = nullptr; // the pool's wait on it
HPOWERNOTIFY displayNotification = nullptr;
HPOWERNOTIFY suspendResumeNotification = nullptr;
int looksAfterNotice = 0;      // desktop looks that still ask the session's state
DWORD asleepSince = 0;         // GetTickCount of the sleep notice
DWORD inputWhenDisplayWent = 0;  // the last input's time when the display went off

// The system may record a lock a moment after its notice: the state is
// asked at this many desktop looks (one a second) after any notice.
constexpr int LooksAfterNotice = 5;

// A machine that still runs this long after its notice of sleep did not go
// to sleep (or woke without saying so): GetTickCount counts the sleep too.
constexpr DWORD AsleepAtMost = 10000;  // ms

// The console display's state, and (Windows 8) that of the display of the
// program's own session, which in a remote session is not the console's:
// 0 off, 1 on, 2 dimmed, both.
const GUID ConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID SessionDisplayStatus = {0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};

// The display state followed: the one registered for, the console's before.
const GUID* displaySetting = &ConsoleDisplayState;

// The terminal services set this event once every service that the session
// registration needs has started (WTSRegisterSessionNotification's remarks).
const wchar_t ServicesReadyEvent[] = L"Global\\TermSrvReadyEvent";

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

bool Windows8OrLater() {
    OSVERSIONINFOW version;
    return ReadSystemVersion(version) &&
           (version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2));
}

// wtsapi32 and user32's entry points of Windows 8, looked up once.
const RestSystem& SystemCalls() {
    if (!systemCallsLooked) {
        systemCallsLooked = true;
        wts.module = LoadSystemLibrary(L"wtsapi32.dll");
        wts.query = LookUpEntry<QuerySession>(wts.module, "WTSQuerySessionInformationW");
        wts.freeMemory = LookUpEntry<FreeMemory>(wts.module, "WTSFreeMemory");
        systemCalls.registerSession =
            LookUpEntry<decltype(systemCalls.registerSession)>(wts.module, "WTSRegisterSessionNotification");
        systemCalls.unregisterSession =
            LookUpEntry<decltype(systemCalls.unregisterSession)>(wts.module, "WTSUnRegisterSessionNotification");
        // user32 is loaded already, as every window of the program needs it.
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        systemCalls.registerSuspendResume = LookUpEntry<decltype(systemCalls.registerSuspendResume)>(
            user32, "RegisterSuspendResumeNotification");
        systemCalls.unregisterSuspendResume = LookUpEntry<decltype(systemCalls.unregisterSuspendResume)>(
            user32, "UnregisterSuspendResumeNotification");
        systemCalls.sessionDisplay = Windows8OrLater();
    }
    return systemCalls;
}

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
        // WTS_SESSIONSTATE_UNKNOWN (or any other flag) tells nothing.
        const bool lockKnown = info.sessionFlags == SessionLocked || info.sessionFlags == SessionUnlocked;
        if (info.level == 1 && lockKnown) {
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

// The system's state where it can say; where it cannot, the notice's code
// stands for it (the system sent the notice for a reason), and no code
// leaves the reasons as they were.
void TakeSessionState(WPARAM hint) {
    SessionState state = {false, false};
    if (sessionQuery(state)) {
        SetRestReason(RestReason::Locked, state.locked);
        SetRestReason(RestReason::Disconnected, state.disconnected);
        return;
    }
    switch (hint) {
    case WTS_SESSION_LOCK: SetRestReason(RestReason::Locked, true); break;
    case WTS_SESSION_UNLOCK: SetRestReason(RestReason::Locked, false); break;
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_DISCONNECT: SetRestReason(RestReason::Disconnected, true); break;
    case WTS_CONSOLE_CONNECT:
    case WTS_REMOTE_CONNECT: SetRestReason(RestReason::Disconnected, false); break;
    default: break;
    }
}

// On a pool thread: only tells the main window, which the context names.
VOID CALLBACK ServicesReady(void* mainWindow, BOOLEAN) {
    PostMessageW(static_cast<HWND>(mainWindow), SessionServicesReadyMsg, 0, 0);
}

// Once a start, where the first registration failed and the event exists:
// the pool waits for it, so that the main thread never blocks on it. An
// event that is set while the registration still fails leaves the retries
// to the desktop look.
void WaitForServicesReady() {
    if (servicesReady || !watched) return;
    servicesReady = OpenEventW(SYNCHRONIZE, FALSE, ServicesReadyEvent);
    if (!servicesReady) return;
    if (!RegisterWaitForSingleObject(&servicesReadyWait, servicesReady, ServicesReady, watched, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
        servicesReadyWait = nullptr;
    }
}

// Blocks until a callback under way has returned, which only posts.
void EndWaitForServicesReady() {
    if (servicesReadyWait) UnregisterWaitEx(servicesReadyWait, INVALID_HANDLE_VALUE);
    servicesReadyWait = nullptr;
    if (servicesReady) CloseHandle(servicesReady);
    servicesReady = nullptr;
}

// Tried at the start, at every desktop look and when the services are
// ready, with no limit: a start at log-on on a slow boot may find the
// terminal services starting for minutes, and without the notifications a
// lock would never rest the herd.
void RegisterForSession() {
    if (sessionRegistered || !watched || !calls.registerSession) return;
    sessionRegistered = calls.registerSession(watched, NOTIFY_FOR_THIS_SESSION) != FALSE;
    if (sessionRegistered) {
        EndWaitForServicesReady();
        TakeSessionState(0);
    }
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
    if (!IsEqualGUID(copy.setting, *displaySetting) || copy.length < sizeof(DWORD)) return false;
    value = copy.value;
    return true;
}

// The session's display where the system has it, else the console's.
void RegisterForDisplay(HWND mainWindow) {
    if (displayNotification) return;
    if (calls.sessionDisplay) {
        displaySetting = &SessionDisplayStatus;
        displayNotification =
            RegisterPowerSettingNotification(mainWindow, displaySetting, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (displayNotification) return;
    }
    displaySetting = &ConsoleDisplayState;
    displayNotification = RegisterPowerSettingNotification(mainWindow, displaySetting, DEVICE_NOTIFY_WINDOW_HANDLE);
}

}  // namespace

void SetSessionStateQuery(SessionStateQuery query) {
    sessionQuery = query ? query : &SystemSessionState;
}

void SetRestSystem(const RestSystem* fake) {
    fakeCalls = fake;
}

// The power setting's first notice, sent at once, gives the display's state
// as it is now. The suspend-and-resume notices come as WM_POWERBROADCAST
// like the broadcast ones, which they may double.
void StartWatchingRest(HWND mainWindow) {
    calls = fakeCalls ? *fakeCalls : SystemCalls();
    watched = mainWindow;
    RegisterForSession();
    if (!sessionRegistered) {
        TakeSessionState(0);
        WaitForServicesReady();
    }
    RegisterForDisplay(mainWindow);
    if (!suspendResumeNotification && calls.registerSuspendResume) {
        suspendResumeNotification = calls.registerSuspendResume(mainWindow, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
}

void StopWatchingRest(HWND mainWindow) {
    EndWaitForServicesReady();
    if (sessionRegistered && calls.unregisterSession) calls.unregisterSession(mainWindow);
    sessionRegistered = false;
    watched = nullptr;
    if (displayNotification) UnregisterPowerSettingNotification(displayNotification);
    displayNotification = nullptr;
    displaySetting = &ConsoleDisplayState;
    if (suspendResumeNotification && calls.unregisterSuspendResume) {
        calls.unregisterSuspendResume(suspendResumeNotification);
    }
    suspendResumeNotification = nullptr;
    looksAfterNotice = 0;
}

void OnSessionChange(WPARAM code) {
    looksAfterNotice = LooksAfterNotice;
    TakeSessionState(code);
}

void OnSessionServicesReady() {
    RegisterForSession();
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
        looksAfterNotice = LooksAfterNotice;
        TakeSessionState(0);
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

// The session's state is asked again while it holds the herd and for a few
// looks after any notice; a display that is off has seen no input since
// (any input turns it on); a machine that runs the desktop look is awake.
void ReviewRest() {
    RegisterForSession();
    const bool askAfterNotice = looksAfterNotice > 0;
    if (askAfterNotice) --looksAfterNotice;
    if (askAfterNotice || RestReasonHolds(RestReason::Locked) || RestReasonHolds(RestReason::Disconnected)) {
        TakeSessionState(0);
    }
    if (RestReasonHolds(RestReason::DisplayOff) && LastInputTime() != inputWhenDisplayWent) {
        SetRestReason(RestReason::DisplayOff, false);
    }
    if (RestReasonHolds(RestReason::Asleep) && GetTickCount() - asleepSince >= AsleepAtMost) {
        SetRestReason(RestReason::Asleep, false);
    }
}
