// What the watch asks the system for and how it reads the system's notices:
// the session's notifications asked for until the terminal services are
// ready, the display of the program's own session followed where the system
// has it, the suspend-and-resume notices asked for and given back, and a
// session notice taken as a hint where the system's state cannot be had or
// lags. Through the seams for the session's state and for the registrations
// (Wine's terminal services are ready from the first, it reports Windows 7
// and it sends no power notice).
#include <windows.h>
#include <wtsapi32.h>

#include <gtest/gtest.h>

#include <vector>

#include "AppTestSupport.h"
#include "app/HerdRest.h"
#include "app/RestWatch.h"
#include "app/Shell.h"
#include "sim/Resting.h"

namespace {

// The system's state as the fake query gives it; `known` false is a system
// that cannot say (WTS_SESSIONSTATE_UNKNOWN, or the query failing).
SessionState fakeSession = {false, false};
bool sessionKnown = true;
bool FakeSessionQuery(SessionState& state) {
    state = fakeSession;
    return sessionKnown;
}

// The registrations the watch made, and how the fake services answer them.
int sessionRefusalsLeft = 0;
int sessionRegistrations = 0;  // the registrations that succeeded
BOOL WINAPI FakeRegisterSession(HWND, DWORD) {
    if (sessionRefusalsLeft > 0) {
        --sessionRefusalsLeft;
        SetLastError(RPC_S_INVALID_BINDING);  // the services are still starting
        return FALSE;
    }
    ++sessionRegistrations;
    return TRUE;
}
BOOL WINAPI FakeUnregisterSession(HWND) {
    return TRUE;
}

const HPOWERNOTIFY SuspendResumeHandle = reinterpret_cast<HPOWERNOTIFY>(0x5150);
std::vector<HANDLE> suspendResumeRecipients;
std::vector<HPOWERNOTIFY> suspendResumeEnded;
HPOWERNOTIFY WINAPI FakeRegisterSuspendResume(HANDLE recipient, DWORD flags) {
    if (flags != DEVICE_NOTIFY_WINDOW_HANDLE) return nullptr;
    suspendResumeRecipients.push_back(recipient);
    return SuspendResumeHandle;
}
BOOL WINAPI FakeUnregisterSuspendResume(HPOWERNOTIFY handle) {
    suspendResumeEnded.push_back(handle);
    return TRUE;
}

RestSystem fakeSystem = {};

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

DWORD WINAPI SendIt(void* parameter) {
    const Message& m = *static_cast<const Message*>(parameter);
    SendMessageA(MainWindow, m.message, m.wParam, m.lParam);
    return 0;
}

// Sent from another thread, as the system sends its power notices, while
// this thread serves its windows.
void SendFromElsewhere(UINT message, WPARAM wParam, LPARAM lParam) {
    Message m = {message, wParam, lParam};
    const HANDLE sender = CreateThread(nullptr, 0, SendIt, &m, 0, nullptr);
    ASSERT_NE(nullptr, sender);
    for (;;) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &sender, FALSE, 10000, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;
        MSG queued;
        while (PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&queued);
    }
    CloseHandle(sender);
}

void DesktopLook() {
    SendMessageA(MainWindow, WM_TIMER, DesktopWatchTimer, 0);
}

bool Resting() {
    return HerdResting != 0;
}

bool Registered() {
    return sessionRegistrations > 0;
}

// The power setting record of a display notice.
struct DisplayNotice {
    GUID setting;
    DWORD length;
    DWORD value;
};
const GUID ConsoleDisplay = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
const GUID SessionDisplay = {0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};

class RestWatch : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareMainWindow();
        fakeSession = {false, false};
        sessionKnown = true;
        sessionRefusalsLeft = 0;
        sessionRegistrations = 0;
        suspendResumeRecipients.clear();
        suspendResumeEnded.clear();
        fakeSystem = {&FakeRegisterSession, &FakeUnregisterSession, &FakeRegisterSuspendResume,
                      &FakeUnregisterSuspendResume, false};
        SetSessionStateQuery(FakeSessionQuery);
        SetRestSystem(&fakeSystem);
    }

    void TearDown() override {
        StopWatchingRest(MainWindow);
        fakeSession = {false, false};
        sessionKnown = true;
        OnSessionChange();
        SetRestReason(RestReason::DisplayOff, false);
        EXPECT_FALSE(Resting()) << "the test left the herd resting";
        SetRestSystem(nullptr);
        SetSessionStateQuery(nullptr);
    }
};

// A start at log-on on a slow boot: the services refuse the registration
// for minutes. It is tried at every desktop look until it works, and then
// no more; the state the session has by then counts at once.
TEST_F(RestWatch, SessionNotificationsAreAskedForForAsLongAsTheServicesTakeToStart) {
    sessionRefusalsLeft = 1000;
    StartWatchingRest(MainWindow);
    for (int look = 0; look < 300; ++look) DesktopLook();
    EXPECT_FALSE(Registered());
    sessionRefusalsLeft = 0;
    fakeSession = {true, false};
    DesktopLook();
    EXPECT_EQ(1, sessionRegistrations) << "five minutes on, the services are ready";
    EXPECT_TRUE(Resting()) << "the session was locked meanwhile";
    fakeSession = {false, false};
    OnSessionChange(WTS_SESSION_UNLOCK);
    for (int look = 0; look < 10; ++look) DesktopLook();
    EXPECT_EQ(1, sessionRegistrations) << "registered once";
}

// Where the services' ready event exists, its setting brings the
// registration at once, without waiting for a look; the main thread goes on
// serving its windows meanwhile.
TEST_F(RestWatch, TheServicesReadyEventBringsTheRegistrationAtOnce) {
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"Global\\TermSrvReadyEvent");
    ASSERT_NE(nullptr, ready);
    sessionRefusalsLeft = 1;
    StartWatchingRest(MainWindow);
    ASSERT_FALSE(Registered());
    EXPECT_FALSE(PumpUntil(Registered, 300)) << "nothing registers before the event";
    SetEvent(ready);
    EXPECT_TRUE(PumpUntil(Registered, 10000));
    EXPECT_EQ(1, sessionRegistrations);
    CloseHandle(ready);
}

// In a remote session the console's display says nothing of the user's:
// the watch follows the display of its own session where the system has
// it, and the console's only where it has not.
TEST_F(RestWatch, TheDisplayOfTheProgramsOwnSessionIsFollowedWhereTheSystemHasIt) {
    const struct {
        const char* what;
        bool sessionDisplay;
        const GUID* setting;
        bool rests;
    } cases[] = {
        {"Windows 8: its own session's display off", true, &SessionDisplay, true},
        {"Windows 8: the console's display off", true, &ConsoleDisplay, false},
        {"Windows 7: the console's display off", false, &ConsoleDisplay, true},
        {"Windows 7: a session display notice", false, &SessionDisplay, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakeSystem.sessionDisplay = c.sessionDisplay;
        StartWatchingRest(MainWindow);
        DisplayNotice off = {*c.setting, sizeof(DWORD), 0};
        SendFromElsewhere(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&off));
        EXPECT_EQ(c.rests, Resting());
        DisplayNotice on = {*c.setting, sizeof(DWORD), 1};
        SendFromElsewhere(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&on));
        EXPECT_FALSE(Resting()) << "the display is on again";
        StopWatchingRest(MainWindow);
    }
}

// On Modern Standby machines the sleep and resume notices may come only to
// a window registered for them: the main window is, from the start to its
// end; a system without the call (Windows 7) starts as well.
TEST_F(RestWatch, SuspendAndResumeNoticesAreAskedForAndGivenBackAtTheEnd) {
    StartWatchingRest(MainWindow);
    ASSERT_EQ(1u, suspendResumeRecipients.size());
    EXPECT_EQ(MainWindow, suspendResumeRecipients[0]);
    EXPECT_TRUE(suspendResumeEnded.empty());
    StopWatchingRest(MainWindow);
    ASSERT_EQ(1u, suspendResumeEnded.size());
    EXPECT_EQ(SuspendResumeHandle, suspendResumeEnded[0]);
    StopWatchingRest(MainWindow);
    EXPECT_EQ(1u, suspendResumeEnded.size()) << "given back once";

    fakeSystem.registerSuspendResume = nullptr;
    fakeSystem.unregisterSuspendResume = nullptr;
    StartWatchingRest(MainWindow);
    EXPECT_TRUE(Registered()) << "the rest of the watch starts";
}

// Each step changes what the system reports (or makes it unable to say),
// then a notice comes or only the desktop look looks; the herd rests where
// the system's state, or where it cannot say the notice, puts it.
TEST_F(RestWatch, ANoticeIsAHintWhereTheSystemCannotSayAndIsCheckedAgainAfter) {
    StartWatchingRest(MainWindow);
    constexpr WPARAM NoNotice = 0;
    const struct {
        const char* what;
        SessionState system;
        bool known;
        WPARAM notice;
        bool rests;
    } steps[] = {
        {"a lock, the state unknown", {false, false}, false, WTS_SESSION_LOCK, true},
        {"a look, still unknown", {false, false}, false, NoNotice, true},
        {"an unlock, unknown", {false, false}, false, WTS_SESSION_UNLOCK, false},
        {"a lock that the system has not recorded yet", {false, false}, true, WTS_SESSION_LOCK, false},
        {"recorded by the next look", {true, false}, true, NoNotice, true},
        {"unlocked", {false, false}, true, WTS_SESSION_UNLOCK, false},
        {"a disconnect, unknown", {false, false}, false, WTS_REMOTE_DISCONNECT, true},
        {"connected again, unknown", {false, false}, false, WTS_REMOTE_CONNECT, false},
        {"a log-on notice, unknown, says nothing", {false, false}, false, WTS_SESSION_LOGON, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        fakeSession = step.system;
        sessionKnown = step.known;
        if (step.notice == NoNotice) {
            DesktopLook();
        } else {
            SendMessageA(MainWindow, WM_WTSSESSION_CHANGE, step.notice, 0);
        }
        EXPECT_EQ(step.rests, Resting());
    }
}

}  // namespace
