// The herd's rest as the main window decides it: from the session's state
// behind a lock message (through the query seam), from the power notices
// the system sends, from the user's pause and hide; the workers' ticks while
// it rests, the herd clock across a long sleep, and the end of an hour's
// hide on the tick clock seam and on the wall clock seam, also after the
// tray menu was opened and closed meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/DesktopChange.h"
#include "app/HerdRest.h"
#include "app/HideHotkey.h"
#include "app/MainWindowIds.h"
#include "app/RestWatch.h"
#include "app/Shell.h"
#include "app/Shutdown.h"
#include "app/Tray.h"
#include "platform/Clock.h"
#include "platform/HerdClock.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "sim/Resting.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

namespace {

constexpr int Herd = 3;
constexpr std::uint32_t Minute = 60000;

SessionState fakeSession = {false, false};
bool FakeSessionQuery(SessionState& state) {
    state = fakeSession;
    return true;
}

// The tests' tick clock; the herd's follows it.
std::uint32_t fakeTicks = 0;
std::uint32_t FakeTicks() {
    return fakeTicks;
}

// The tests' wall clock, in FILETIME units (100 ns).
std::uint64_t fakeWallClock = 0;
std::uint64_t FakeWallClock() {
    return fakeWallClock;
}

struct Message {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

DWORD WINAPI SendIt(void* parameter) {
    const Message& m = *static_cast<const Message*>(parameter);
    SendMessageA(m.window, m.message, m.wParam, m.lParam);
    return 0;
}

// Sent from another thread, as the system sends its notices, while this
// thread serves its windows.
void SendFromElsewhere(UINT message, WPARAM wParam, LPARAM lParam) {
    Message m = {MainWindow, message, wParam, lParam};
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

std::vector<std::uint32_t> TickCounts() {
    std::vector<std::uint32_t> counts;
    for (int i = 0; i < Herd; ++i) counts.push_back(ScurrikTable[i].tickCount);
    return counts;
}

// Serves this thread's windows for a while (the workers wait on them).
void Serve(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

std::vector<std::uint32_t> seen;
bool TicksMoved() {
    return TickCounts() != seen;
}

// Some creature ticks on: the herd runs. The bound is only for liveness;
// how soon the herd goes on is measured by the benchmarks.
bool HerdTicks() {
    seen = TickCounts();
    return PumpUntil(TicksMoved, 10000);
}

// No creature ticks over a whole second, in which a running herd at an
// Interval of 5 ms would tick some two hundred times. A tick already under
// way when the rest began may still be counted, later on a loaded machine,
// so the second is tried again for a while.
bool HerdStandsStill() {
    for (int tries = 0; tries < 10; ++tries) {
        const std::vector<std::uint32_t> before = TickCounts();
        Serve(1000);
        if (TickCounts() == before) return true;
    }
    return false;
}

bool EveryoneOut() {
    for (int i = 0; i < Herd; ++i) {
        if (ScurrikTable[i].state != ScurrikState::Walking) return false;
    }
    return true;
}

bool Checked(UINT id) {
    return (GetMenuState(GetSystemMenu(MainWindow, FALSE), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void Choose(UINT id) {
    SendMessageA(MainWindow, WM_SYSCOMMAND, id, 0);
}

// Keys for the program's open menu, posted from another thread once the
// menu shows and a few periods of its foreground timer have passed: the
// menu's own loop takes the keyboard messages of its thread.
struct MenuKeys {
    DWORD thread;  // the test's, which opens the menu
    std::vector<std::pair<UINT, WPARAM>> keys;
    bool menuSeen = false;  // written by the thread, read after it ended
};

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32768") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

DWORD WINAPI PressInMenu(void* parameter) {
    MenuKeys& job = *static_cast<MenuKeys*>(parameter);
    for (int look = 0; look < 1000; ++look) {
        HWND menu = nullptr;
        EnumThreadWindows(job.thread, FindShownMenu, reinterpret_cast<LPARAM>(&menu));
        if (menu) {
            job.menuSeen = true;
            Sleep(300);
            for (const auto& [message, key] : job.keys) PostMessageA(menu, message, key, 0);
            return 0;
        }
        Sleep(10);
    }
    return 0;
}

// Opens the tray's menu as a click on the icon does and returns once it has
// closed again, with the keys pressed in it.
void UseTrayMenu(std::vector<std::pair<UINT, WPARAM>> keys) {
    MenuKeys job;
    job.thread = GetCurrentThreadId();
    job.keys = std::move(keys);
    const HANDLE presser = CreateThread(nullptr, 0, PressInMenu, &job, 0, nullptr);
    ASSERT_NE(nullptr, presser);
    SendMessageA(MainWindow, ShowMenuMsg, 0, 0);
    WaitForSingleObject(presser, INFINITE);
    CloseHandle(presser);
    EXPECT_TRUE(job.menuSeen) << "the menu opened";
}

bool PropsInSight() {
    return IsWindowVisible(EggWindow) && IsWindowVisible(BreadWindow);
}

// The menu keeps itself in front with a timer of the main window while it
// is open; the hide's end is another. Opened and closed by Escape, then by a
// choice (Pause, twice), the menu leaves the hide to end on its own once
// the hour is over. (Before the herd's tests: their end stops the herd for
// good, and a program that is closing opens no menu.)
TEST(TrayMenuAndHide, TheHideEndsOnItsOwnAfterTheTrayMenuWasOpenedAndClosed) {
    PrepareMainWindow();
    PrepareCreatureWindows();
    ASSERT_FALSE(Closing());
    fakeTicks = 5000;
    SetTickSource(FakeTicks);
    SetWindowPos(EggWindow, nullptr, 300, 300, 16, 16, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    SetWindowPos(BreadWindow, nullptr, 600, 300, 23, 23, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    FakeTray shell(true);
    ShowTray();
    Choose(IDM_HIDE);
    ASSERT_TRUE(RestReasonHolds(RestReason::Hidden));
    ASSERT_FALSE(PropsInSight());

    ASSERT_NO_FATAL_FAILURE(UseTrayMenu({{WM_KEYDOWN, VK_ESCAPE}}));
    EXPECT_FALSE(RestReasonHolds(RestReason::Paused)) << "Escape chose nothing";
    ASSERT_NO_FATAL_FAILURE(UseTrayMenu({{WM_CHAR, 'p'}}));  // 暂停(&P)
    EXPECT_TRUE(RestReasonHolds(RestReason::Paused)) << "Pause was chosen";
    ASSERT_NO_FATAL_FAILURE(UseTrayMenu({{WM_CHAR, 'p'}}));
    EXPECT_FALSE(RestReasonHolds(RestReason::Paused)) << "Pause was chosen again";
    EXPECT_TRUE(RestReasonHolds(RestReason::Hidden)) << "still hidden";

    // The hide's own look, every HideLookPeriod, finds the hour over.
    fakeTicks += HideSpan;
    EXPECT_TRUE(PumpUntil(PropsInSight, 4 * HideLookPeriod)) << "the herd came back on its own";
    EXPECT_FALSE(RestReasonHolds(RestReason::Hidden));
    EXPECT_FALSE(HerdResting);
    EXPECT_FALSE(Checked(IDM_HIDE));
    if (RestReasonHolds(RestReason::Hidden)) ToggleHide();
    RemoveTray();
    SetTickSource(nullptr);
}

class HerdRest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareMainWindow();
        PrepareCreatureWindows();
        SetSessionStateQuery(FakeSessionQuery);
        fakeSession = {false, false};
    }

    void TearDown() override {
        fakeSession = {false, false};
        OnSessionChange();
        if (RestReasonHolds(RestReason::Paused)) TogglePause();
        if (RestReasonHolds(RestReason::Hidden)) ToggleHide();
        EXPECT_FALSE(HerdResting) << "the test left the herd resting";
        StopCreaturesAfterLoop();
        SetSessionStateQuery(nullptr);
        SetTickSource(nullptr);
        SetWallClockSource(nullptr);
    }

    // Starts the herd and waits until all of it is out and ticking.
    void StartHerd() {
        StartBusyCreatures(Herd);
        ASSERT_TRUE(PumpUntil(EveryoneOut, 30000)) << "the herd hatched";
        ASSERT_TRUE(HerdTicks());
    }
};

// Each step changes what the system reports, then a message tells (or
// nothing does, and the desktop look looks again); the herd must rest
// exactly where the system's state says it should.
TEST_F(HerdRest, ALockRestsTheHerdOnlyWhileTheSessionIsLocked) {
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    enum class Tell { Lock, Unlock, Disconnect, DesktopLook };
    struct Step {
        const char* what;
        SessionState system;
        Tell tell;
        bool rests;
    };
    const Step steps[] = {
        {"a stray lock message, the session open", {false, false}, Tell::Lock, false},
        {"the session locked", {true, false}, Tell::Lock, true},
        {"unlocked", {false, false}, Tell::Unlock, false},
        {"locked again", {true, false}, Tell::Lock, true},
        {"unlocked with no message, seen at the desktop look", {false, false}, Tell::DesktopLook, false},
        {"disconnected", {false, true}, Tell::Disconnect, true},
        {"a stray unlock message while still disconnected", {false, true}, Tell::Unlock, true},
        {"connected again", {false, false}, Tell::Unlock, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        fakeSession = step.system;
        switch (step.tell) {
        case Tell::Lock: SendFromElsewhere(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); break;
        case Tell::Unlock: SendFromElsewhere(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0); break;
        case Tell::Disconnect: SendFromElsewhere(WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0); break;
        case Tell::DesktopLook: SendMessageA(MainWindow, WM_TIMER, DesktopWatchTimer, 0); break;
        }
        EXPECT_EQ(step.rests, HerdResting != 0);
        EXPECT_EQ(step.rests, HerdClockStopped());
        if (step.rests) {
            EXPECT_TRUE(HerdStandsStill()) << "no worker ticks while the herd rests";
        } else {
            EXPECT_TRUE(HerdTicks()) << "the herd ticks";
        }
    }
}

// Notices that do not come from the system, or that it no longer backs:
// none leaves the herd resting.
TEST_F(HerdRest, StrayPowerNoticesAndHotkeysAreShruggedOff) {
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    PostMessageA(MainWindow, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    PostMessageA(MainWindow, WM_HOTKEY, 7, MAKELPARAM(MOD_ALT, 'Q'));
    MSG queued;
    while (PeekMessageA(&queued, MainWindow, 0, 0, PM_REMOVE)) DispatchMessageA(&queued);
    EXPECT_FALSE(HerdResting) << "a posted sleep notice is another program's";
    SendFromElsewhere(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0x1234);
    SendFromElsewhere(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0);
    EXPECT_FALSE(HerdResting) << "a setting notice whose record cannot be read";
    EXPECT_TRUE(HerdTicks());

    // The console display goes off; any input since turns it back on, and
    // the desktop look notices even without a notice.
    struct DisplayState {
        GUID setting;
        DWORD length;
        DWORD value;
    } off = {{0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}}, 4, 0};
    SendFromElsewhere(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(&off));
    EXPECT_TRUE(HerdResting) << "the display is off";
    SendMessageA(MainWindow, WM_TIMER, DesktopWatchTimer, 0);
    EXPECT_TRUE(HerdResting) << "no input yet";
    Sleep(20);  // the input's time must differ from the notice's
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    move.mi.dx = 1;
    ASSERT_EQ(1u, SendInput(1, &move, sizeof move));
    Serve(100);
    SendMessageA(MainWindow, WM_TIMER, DesktopWatchTimer, 0);
    EXPECT_FALSE(HerdResting) << "input came: the display is on";
    EXPECT_TRUE(HerdTicks());
}

// A creature of 19 minutes with a life of 20 sees a ten-hour jump of the
// tick clock; the 32-bit counter wraps round on the way. Only a jump while
// the herd rests costs it nothing; two minutes that the herd ran end its
// life, as they should.
TEST_F(HerdRest, ACreatureOfNineteenMinutesLivesThroughTenHoursAsleep) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM begin;
        WPARAM end;
        std::uint32_t jump;
        bool lives;
    };
    const Case cases[] = {
        {"asleep", WM_POWERBROADCAST, PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, 600 * Minute, true},
        {"locked", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, WTS_SESSION_UNLOCK, 600 * Minute, true},
        {"running", 0, 0, 0, 2 * Minute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeTicks = 0xFFFFFFFFu - 5 * Minute;
        SetTickSource(FakeTicks);
        Scurrik& creature = ScurrikTable[ScurrikCount - 1];
        creature.state = ScurrikState::Walking;
        creature.lifetime = 20 * Minute;
        creature.birthTick = HerdNow() - 19 * Minute;
        creature.satiety = 1000000;
        creature.ticksPerMinute = 120;
        creature.tickInterval = 500;
        creature.size = 16;
        creature.x = 400;
        creature.y = 400;
        if (c.message) {
            fakeSession = {true, false};
            SendFromElsewhere(c.message, c.begin, 0);
            ASSERT_TRUE(HerdResting);
        }
        fakeTicks += c.jump;
        if (c.message) {
            fakeSession = {false, false};
            SendFromElsewhere(c.message, c.end, 0);
            ASSERT_FALSE(HerdResting);
        }
        fakeTicks += 1000;
        creature.Tick();
        EXPECT_EQ(c.lives, creature.state == ScurrikState::Walking);
        if (c.lives) {
            EXPECT_GE(creature.age, 19 * Minute);
            EXPECT_LE(creature.age, 19 * Minute + 2000);
        }
        creature.state = ScurrikState::Unborn;
        SetTickSource(nullptr);
    }
}

// Pause stops every creature where it stands and marks the item; chosen
// again, the herd goes on.
TEST_F(HerdRest, PauseStopsTheHerdUntilChosenAgain) {
    FakeTray shell(true);
    ShowTray();
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    Choose(IDM_PAUSE);
    EXPECT_TRUE(HerdResting);
    EXPECT_TRUE(Checked(IDM_PAUSE));
    EXPECT_TRUE(HerdStandsStill());
    for (int i = 0; i < Herd; ++i) EXPECT_TRUE(IsWindowVisible(ScurrikTable[i].window)) << "drawn as it stands";

    // A lock meanwhile, and its end, leave the pause as it was.
    fakeSession = {true, false};
    SendFromElsewhere(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    fakeSession = {false, false};
    SendFromElsewhere(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    EXPECT_TRUE(HerdResting) << "still paused";

    // A creature started meanwhile (the count raised) rests from the start:
    // at this Interval it would hatch within a tenth of a second. Stopped
    // (the count lowered, or the program closing), it ends at once.
    Scurrik& late = ScurrikTable[Herd];
    late.Start();
    Serve(1000);
    EXPECT_EQ(ScurrikState::Unborn, late.state.Load()) << "nobody hatches in a paused herd";
    const HANDLE worker = late.thread;
    late.RequestStop();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, 10000)) << "a resting worker stops at once";

    Choose(IDM_PAUSE);
    EXPECT_FALSE(HerdResting);
    EXPECT_FALSE(Checked(IDM_PAUSE));
    EXPECT_TRUE(HerdTicks());
    RemoveTray();
}

bool HerdHiddenFromSight() {
    for (int i = 0; i < Herd; ++i) {
        if (IsWindowVisible(ScurrikTable[i].window)) return false;
    }
    return !IsWindowVisible(EggWindow) && !IsWindowVisible(BreadWindow);
}

bool HerdInSight() {
    for (int i = 0; i < Herd; ++i) {
        if (!IsWindowVisible(ScurrikTable[i].window)) return false;
    }
    return IsWindowVisible(EggWindow) && IsWindowVisible(BreadWindow);
}

// The hide ends when chosen again, or at the first look after an hour of
// the tick clock; a look before the hour, or a stray timer message, changes
// nothing.
TEST_F(HerdRest, HideForAnHourHidesEverythingUntilTheHourIsOver) {
    fakeTicks = 5000;
    SetTickSource(FakeTicks);
    SetWindowPos(EggWindow, nullptr, 300, 300, 16, 16, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    SetWindowPos(BreadWindow, nullptr, 600, 300, 23, 23, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    FakeTray shell(true);
    ShowTray();
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    ASSERT_TRUE(HerdInSight());

    const int tipsBefore = shell.Requests(Event::Kind::TrayModify);
    Choose(IDM_HIDE);
    EXPECT_TRUE(HerdResting);
    EXPECT_TRUE(Checked(IDM_HIDE));
    EXPECT_TRUE(HerdStandsStill());
    EXPECT_TRUE(HerdHiddenFromSight());
    EXPECT_GT(shell.Requests(Event::Kind::TrayModify), tipsBefore) << "the tip says until when";
    EXPECT_TRUE(shell.Holds()) << "the tray icon stays";

    Choose(IDM_HIDE);
    EXPECT_FALSE(HerdResting) << "chosen again, it comes back";
    EXPECT_TRUE(HerdInSight());
    EXPECT_FALSE(Checked(IDM_HIDE));
    EXPECT_TRUE(HerdTicks());

    Choose(IDM_HIDE);
    ASSERT_TRUE(HerdHiddenFromSight());
    fakeTicks += HideSpan - 1000;
    SendMessageA(MainWindow, WM_TIMER, HideTimer, 0);
    EXPECT_TRUE(HerdResting) << "a second before the hour";
    EXPECT_TRUE(HerdHiddenFromSight());
    fakeTicks += 1000;
    SendMessageA(MainWindow, WM_TIMER, HideTimer, 0);
    EXPECT_FALSE(HerdResting) << "the hour is over";
    EXPECT_TRUE(HerdInSight());
    EXPECT_FALSE(Checked(IDM_HIDE));
    EXPECT_TRUE(HerdTicks());
    SendMessageA(MainWindow, WM_TIMER, HideTimer, 0);
    EXPECT_FALSE(HerdResting) << "a stray timer message";

    // Hunger turned off in the settings while hidden: the bread stays away
    // when the herd comes back.
    Choose(IDM_HIDE);
    EXPECT_TRUE(BreadWaitsForReturn(false));
    EXPECT_FALSE(IsWindowVisible(BreadWindow));
    Choose(IDM_HIDE);
    EXPECT_TRUE(IsWindowVisible(EggWindow));
    EXPECT_FALSE(IsWindowVisible(BreadWindow));
    EXPECT_FALSE(BreadWaitsForReturn(true)) << "shown, the dialog shows or hides the bread itself";
    RemoveTray();
}

// FILETIME units of the wall clock.
constexpr std::uint64_t WallMinute = 600000000;

std::uint64_t WallTime(WORD hour, WORD minute) {
    SYSTEMTIME at = {};
    at.wYear = 2027;
    at.wMonth = 1;
    at.wDay = 4;
    at.wHour = hour;
    at.wMinute = minute;
    FILETIME time = {};
    SystemTimeToFileTime(&at, &time);
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The tip's "until", in local time, of a UTC wall time.
std::wstring TipUntil(std::uint64_t wall) {
    const FILETIME utc = {static_cast<DWORD>(wall), static_cast<DWORD>(wall >> 32)};
    FILETIME local = {};
    SYSTEMTIME at = {};
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &at);
    wchar_t tip[64] = {};
    wsprintfW(tip, L"Scurrik：隐藏至 %02u:%02u", at.wHour, at.wMinute);
    return tip;
}

// The tick clock stands still while the machine sleeps; the wall clock
// goes on, and ends the hide at the time the tip gave: an hour after it
// began, not a minute before.
TEST_F(HerdRest, TheWallClockEndsTheHideAtTheTimeTheTipGave) {
    fakeTicks = 5000;
    SetTickSource(FakeTicks);
    fakeWallClock = WallTime(10, 0);
    SetWallClockSource(FakeWallClock);
    FakeTray shell(true);
    ShowTray();

    Choose(IDM_HIDE);
    ASSERT_TRUE(RestReasonHolds(RestReason::Hidden));
    EXPECT_EQ(TipUntil(WallTime(11, 0)), shell.Tip()) << "the tip says an hour from now";
    struct Look {
        std::uint64_t wall;
        bool hidden;
    };
    const Look looks[] = {
        {WallTime(10, 0) + 1 * WallMinute, true},
        {WallTime(10, 0) + 59 * WallMinute, true},
        {WallTime(11, 0), false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(static_cast<unsigned>((look.wall - WallTime(10, 0)) / WallMinute));
        fakeWallClock = look.wall;
        SendMessageA(MainWindow, WM_TIMER, HideTimer, 0);
        EXPECT_EQ(look.hidden, RestReasonHolds(RestReason::Hidden));
        EXPECT_EQ(look.hidden, HerdResting != 0);
    }
    EXPECT_EQ(L"Scurrik", shell.Tip()) << "back, the tip is the name again";
    EXPECT_FALSE(Checked(IDM_HIDE));
    RemoveTray();
}

// The key as the hotkey control gives it; a key that another window holds
// is said, and none at all is no failure.
TEST(HideHotkey, RegistersTheSettingAndSaysWhenTheKeyIsTaken) {
    PrepareMainWindow();
    const HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    // The modifiers are RegisterHotKey's for the same key, which a window
    // then holding it would have to use.
    struct Case {
        const char* what;
        std::uint32_t hotkey;
        UINT modifiers;
        bool taken;
        bool registers;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Shift+F9", DefaultHideHotkey, MOD_CONTROL | MOD_ALT | MOD_SHIFT, false, true},
        {"Ctrl+F11 taken by another window", (HOTKEYF_CONTROL << 8) | VK_F11, MOD_CONTROL, true, false},
        {"none", 0, 0, false, true},
        {"Shift+Alt+Right, an extended key", ((HOTKEYF_SHIFT | HOTKEYF_ALT | HOTKEYF_EXT) << 8) | VK_RIGHT,
         MOD_SHIFT | MOD_ALT, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UINT key = c.hotkey & 0xFF;
        if (c.taken) {
            ASSERT_TRUE(RegisterHotKey(other, 1, c.modifiers, key));
        }
        settings.HideHotkey = c.hotkey;
        EXPECT_EQ(c.registers, ApplyHideHotkey(MainWindow));
        if (c.hotkey && !c.taken) {
            EXPECT_FALSE(RegisterHotKey(other, 2, c.modifiers, key)) << "the program holds the key";
            UnregisterHotKey(other, 2);
        }
        if (c.taken) UnregisterHotKey(other, 1);
    }
    // Cleared, the old key is free again.
    settings.HideHotkey = DefaultHideHotkey;
    ASSERT_TRUE(ApplyHideHotkey(MainWindow));
    settings.HideHotkey = 0;
    ASSERT_TRUE(ApplyHideHotkey(MainWindow));
    EXPECT_TRUE(RegisterHotKey(other, 3, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F9));
    UnregisterHotKey(other, 3);
    DestroyWindow(other);
}

}  // namespace
