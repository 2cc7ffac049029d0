// The creature window: which sprite a pose draws (from the program's own
// icons), the click, the release, the startle and the repaint after a
// settings change, on real windows of the creature window procedure.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/Shell.h"

#include "platform/SystemMetrics.h"

#include "platform/DisplayScale.h"

#include "ui/ScaledCursors.h"

#include <string>

#include "platform/Random.h"
#include "res/resource.h"
#include "sim/Scurrik.h"
#include "sim/World.h"
#include "ui/ScurrikWindow.h"
#include "ui/Sprites.h"
#include "unit/DefaultWatch.h"
#include "unit/SystemCommandWatch.h"

namespace {

// The program's resources, loaded from Scurrik.exe next to this test.
HMODULE ProgramModule() {
    // The lambda runs on the first call alone, and later calls return the same handle. It is not
    // freed, so icons and cursors can be loaded from it at any point in the run.
    static HMODULE module = [] {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string p = path;
        // The +1 keeps the separator: "C:\t\a.exe" gives "C:\t\" and then "C:\t\Scurrik.exe". With
        // no separator npos + 1 wraps to 0, which leaves just the file name.
        p = p.substr(0, p.find_last_of("\\/") + 1) + "Scurrik.exe";
        // Mapped as data, the program gives its resources but none of its code runs, not even its
        // entry point. A file that cannot be loaded gives null, which the Sprites suite asserts
        // against.
        return LoadLibraryExA(p.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }();
    return module;
}

// One row sets six fields of a record and names the icon id and offset that ChooseSprite must
// answer for them.
struct Pose {
    const char* label;
    // Stricken rows expect the walking or standing icons, so a struck creature has no picture of
    // its own.
    ScurrikState state;
    int adult;
    int direction;
    // The walking and standing rows turn on whether this is odd: 3 expects f1, 4 expects f0.
    unsigned tickCount;
    // Read by the dying rows, again as odd or even: 7 and 1 expect f1, 0 expects f0. Walking rows
    // leave it 0 and take their frame from tickCount.
    int frame;
    // Above 0 the creature stands, whatever the count: 3 and 5 both choose a standing icon.
    int pauseTicks;
    WORD icon;  // 0: nothing is drawn
    // Adult rows have no offset. Young rows have 0 or -16 in dx and in dy, and the four pairs pick
    // the quarter of an icon that holds the small creature.
    int dx;
    int dy;
};

// These tests need no window: they write the pose straight into a record of the program's own
// table and ask ChooseSprite about it.
class Sprites : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fatal assertion returns from this function, so LoadSprites is not called with a null
        // module.
        ASSERT_NE(nullptr, ProgramModule());
        LoadSprites(ProgramModule());
    }
    // A reference into the global table, not a copy, so what a test writes here outlives the test
    // until TearDown clears it.
    Scurrik& record = ScurrikTable[0];
    // Puts back each field that the tests change, because the window tests below run on the same
    // table.
    void TearDown() override {
        record.state.Exchange(ScurrikState::Unborn);
        record.adult = 0;
        record.direction = 0;
        record.tickCount = 0;
        record.frame = 0;
        record.pauseTicks = 0;
    }
};

TEST_F(Sprites, EachPoseDrawsItsIconAtItsQuadrant) {
    const Pose poses[] = {
        {"adult up walking f0", ScurrikState::Walking, 1, 0, 0, 0, 0, 183, 0, 0},
        {"adult up walking f1", ScurrikState::Walking, 1, 0, 1, 0, 0, 169, 0, 0},
        {"adult up-left walking f1", ScurrikState::Walking, 1, 7, 3, 0, 0, 168, 0, 0},
        {"adult right walking f0", ScurrikState::Walking, 1, 2, 4, 0, 0, 172, 0, 0},
        {"adult up standing f0", ScurrikState::Walking, 1, 0, 0, 0, 3, 200, 0, 0},
        {"adult up-left standing f1", ScurrikState::Walking, 1, 7, 1, 0, 5, 185, 0, 0},
        {"adult down flying", ScurrikState::Flying, 1, 4, 1, 0, 0, 121, 0, 0},
        {"adult left squashed", ScurrikState::Squashed, 1, 6, 0, 0, 0, 131, 0, 0},
        {"adult down-right dying f1", ScurrikState::Dying, 1, 3, 0, 7, 0, 140, 0, 0},
        {"adult stricken draws walking", ScurrikState::Stricken, 1, 1, 0, 0, 0, 170, 0, 0},
        {"young down-left walking f1", ScurrikState::Walking, 0, 5, 1, 0, 0, 204, -16, -16},
        {"young up walking f0", ScurrikState::Walking, 0, 0, 2, 0, 0, 201, 0, 0},
        {"young left standing f1", ScurrikState::Walking, 0, 6, 1, 0, 2, 206, 0, -16},
        {"young right flying", ScurrikState::Flying, 0, 2, 0, 0, 0, 158, -16, 0},
        {"young up-left flying", ScurrikState::Flying, 0, 7, 0, 0, 0, 159, 0, -16},
        {"young down-right dying f0", ScurrikState::Dying, 0, 3, 0, 0, 0, 162, -16, 0},
        {"young down dying f1", ScurrikState::Dying, 0, 4, 0, 1, 0, 161, -16, -16},
        {"young up-right squashed", ScurrikState::Squashed, 0, 1, 0, 0, 0, 165, 0, 0},
        {"young stricken standing", ScurrikState::Stricken, 0, 3, 0, 0, 4, 207, -16, 0},
        {"unborn draws nothing", ScurrikState::Unborn, 1, 0, 0, 0, 0, 0, 0, 0},
        {"unknown state draws nothing", static_cast<ScurrikState>(9), 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.label);
        // Each row writes all six inputs, so nothing carries over from the row before.
        record.state.Exchange(p.state);
        record.adult = p.adult;
        record.direction = p.direction;
        record.tickCount = p.tickCount;
        record.frame = p.frame;
        record.pauseTicks = p.pauseTicks;
        const SpriteChoice choice = ChooseSprite(record);
        EXPECT_EQ(p.icon, choice.id);
        // Id 0 must come with a null icon. The offsets mean nothing when there is no icon, so they
        // are not compared.
        if (p.icon == 0) {
            EXPECT_EQ(nullptr, choice.icon);
            continue;
        }
        EXPECT_NE(nullptr, choice.icon) << "every sprite loads from the program";
        EXPECT_EQ(p.dx, choice.dx);
        EXPECT_EQ(p.dy, choice.dy);
    }
}

TEST_F(Sprites, EveryAdultWalkingEntryIsTheTablesIdOnePlaceOff) {
    record.state.Exchange(ScurrikState::Walking);
    record.adult = 1;
    // Indexed by heading * 2 + frame. Entry i is 168 + i except at the two ends, which trade
    // places: entry 0 (heading 0, frame 0) is 183 and entry 15 (heading 7, frame 1) is 168. The
    // standing table has the same shape from 185.
    const WORD walk[16] = {183, 169, 170, 171, 172, 173, 174, 175,
                           176, 177, 178, 179, 180, 181, 182, 168};
    const WORD pause[16] = {200, 186, 187, 188, 189, 190, 191, 192,
                            193, 194, 195, 196, 197, 198, 199, 185};
    for (int heading = 0; heading < 8; ++heading) {
        for (unsigned frame = 0; frame < 2; ++frame) {
            record.direction = heading;
            record.tickCount = frame;
            // The round before left this at 1, so it must go back to 0 before the walking icon is
            // asked for.
            record.pauseTicks = 0;
            EXPECT_EQ(walk[heading * 2 + static_cast<int>(frame)], ChooseSprite(record).id);
            EXPECT_NE(nullptr, ChooseSprite(record).icon);
            // The smallest count that makes the creature stand; heading and tick stay as they
            // were, so only the pause accounts for the other icon.
            record.pauseTicks = 1;
            EXPECT_EQ(pause[heading * 2 + static_cast<int>(frame)], ChooseSprite(record).id);
            EXPECT_NE(nullptr, ChooseSprite(record).icon);
        }
    }
}

// A creature window of the program's own procedure, bound to a record.
class CreatureWindow : public ::testing::Test {
protected:
    // One window serves the whole suite, since each new window of this procedure takes a further
    // record of the table. Tests must therefore leave it hidden and with its own procedure.
    static void SetUpTestSuite() {
        // Loaded here as well as in the Sprites suite, so that this suite also works when a filter
        // runs it alone.
        LoadSprites(ProgramModule());
        WNDCLASSA c = {};
        c.style = CS_SAVEBITS;
        c.lpfnWndProc = ScurrikWndProc;
        // Room for one pointer at offset 0, where the procedure keeps the address of the window's
        // record.
        c.cbWndExtra = sizeof(LONG_PTR);
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "TestCreature";
        RegisterClassA(&c);
        // The procedure sets these two global cursors on press and release. They come from the
        // program's module, as the sprites do.
        SprayCursor = LoadCursorA(ProgramModule(), MAKEINTRESOURCEA(IDC_SPRAY_CURSOR));
        SprayingCursor = LoadCursorA(ProgramModule(), MAKEINTRESOURCEA(IDC_SPRAYING_CURSOR));
        // The window binds to the next unbound record: record BindCount.
        window = CreateWindowExA(WS_EX_TOOLWINDOW, "TestCreature", "creature", WS_POPUP, 100, 100,
                                 25, 25, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    void SetUp() override {
        ASSERT_NE(nullptr, window);
        // Looked up by window handle instead of taken as record 0, so the tests hold for whichever
        // record the window was bound to.
        record = &ScurrikTable[FindScurrikByWindow(window)];
        // Auto-reset and unsignalled at first: a wait that succeeds also clears it, so one startle
        // cannot be counted twice. No worker thread runs here to take the signal before the test
        // does.
        record->startleEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    void TearDown() override {
        CloseHandle(record->startleEvent);
        // The record outlives the test, so it must not keep a handle that has been closed.
        record->startleEvent = nullptr;
        record->state.Exchange(ScurrikState::Unborn);
        record->pauseTicks = 0;
    }
    // Static because the framework builds a new fixture object for each test, while the window
    // lasts for the suite.
    static HWND window;
    Scurrik* record = nullptr;
};

HWND CreatureWindow::window = nullptr;

TEST_F(CreatureWindow, BindsToTheNextRecordOnItsFirstMessage) {
    const int index = FindScurrikByWindow(window);
    ASSERT_GE(index, 0);
    // Creating the window already sent it messages, so it is bound by now. The count is one past
    // the last bound index: a window on record 0 leaves BindCount at 1.
    EXPECT_EQ(index + 1, BindCount);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&ScurrikTable[index]), GetWindowLongPtrA(window, 0));
}

TEST_F(CreatureWindow, AClickStrikesOnlyALivingCreature) {
    struct Case {
        ScurrikState before;
        ScurrikState after;
    };
    // Walking and Flying become Stricken; the other four states come through a click unchanged.
    const Case cases[] = {
        {ScurrikState::Walking, ScurrikState::Stricken},
        {ScurrikState::Flying, ScurrikState::Stricken},
        {ScurrikState::Stricken, ScurrikState::Stricken},
        {ScurrikState::Dying, ScurrikState::Dying},
        {ScurrikState::Squashed, ScurrikState::Squashed},
        {ScurrikState::Unborn, ScurrikState::Unborn},
    };
    for (const Case& c : cases) {
        record->state.Exchange(c.before);
        record->fate = Fate::Swat;
        // The point is the middle of the 25 by 25 window. A message sent within the thread is
        // handled before SendMessageA returns, so the state can be read at once.
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
        EXPECT_EQ(c.after, record->state.Load()) << static_cast<int>(c.before);
        EXPECT_EQ(nullptr, GetCapture());
    }
}

// Counts the captures that the creature window gives back (each release of
// a capture it took sends it WM_CAPTURECHANGED).
WNDPROC creatureProcedure = nullptr;
int capturesEnded = 0;
// Stands in front of the creature's procedure and passes each message on, so the window behaves as
// before while the test counts.
LRESULT CALLBACK CountingCaptures(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAPTURECHANGED) ++capturesEnded;
    return CallWindowProcA(creatureProcedure, window, message, wParam, lParam);
}

// The press of the real button holds the mouse captured for a moment, so
// that its release comes to the creature; a press message that another
// program only sent or posted takes no capture and holds nothing up (a
// burst of them would otherwise freeze every creature for 300 ms each).
TEST_F(CreatureWindow, OnlyAPressOfTheRealButtonHoldsTheMouseForAMoment) {
    // The old procedure is stored before this thread sends or dispatches anything more, so
    // CountingCaptures has it to call when the next message comes.
    creatureProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingCaptures)));
    record->fate = Fate::Swat;

    record->state.Exchange(ScurrikState::Walking);
    capturesEnded = 0;
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
    MSG posted;
    // The filter takes the posted press alone out of the queue, so the test can dispatch it by
    // hand.
    ASSERT_TRUE(PeekMessageA(&posted, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    DispatchMessageA(&posted);
    EXPECT_EQ(ScurrikState::Stricken, record->state.Load()) << "a press message strikes all the same";
    EXPECT_EQ(0, capturesEnded) << "but takes no capture";

    record->state.Exchange(ScurrikState::Walking);
    // Real input goes to the window under the pointer, so the creature must be visible and above
    // the others. Screen point (112, 112) is (12, 12) within it.
    SetWindowPos(window, HWND_TOPMOST, 100, 100, 25, 25, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetCursorPos(112, 112);
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT release = press;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Both events go in before the press is dispatched. The button is thus already up while the
    // press is handled, and the time measured below does not come from a button still held.
    SendInput(1, &press, sizeof press);
    SendInput(1, &release, sizeof release);
    MSG real = {};
    const DWORD start = GetTickCount();
    bool pressed = false;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (!pressed && GetTickCount() - start < 5000) {
        if (PeekMessageA(&real, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
            pressed = true;
        } else {
            // Sleeps until input arrives or 10 ms pass, instead of spinning on the queue.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    ASSERT_TRUE(pressed) << "the real press reaches the creature";
    const DWORD before = GetTickCount();
    DispatchMessageA(&real);
    // The handler runs inside DispatchMessageA, so its hold is part of this time. The bound lies
    // below the 300 ms hold because the tick count moves in steps of several milliseconds.
    EXPECT_GE(GetTickCount() - before, 250u) << "the mouse is held for a moment";
    EXPECT_EQ(1, capturesEnded) << "captured, and given back";
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(ScurrikState::Stricken, record->state.Load());

    // The release and whatever else is queued must be handled now, or a later test on this window
    // would receive it.
    MSG rest;
    while (PeekMessageA(&rest, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&rest);
    ShowWindow(window, SW_HIDE);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(creatureProcedure));
}

TEST_F(CreatureWindow, ThePressShowsTheSprayingCanOnlyForASprayFateAndTheReleaseTheCan) {
    // A Dying creature is not struck, which shows that the cursor follows the fate and not the
    // state.
    record->state.Exchange(ScurrikState::Dying);
    // With no cursor set beforehand, the one found after the press can only have been set by it.
    SetCursor(nullptr);
    record->fate = Fate::Spray;
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(SprayingCursor, GetCursor());
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(SprayCursor, GetCursor());
    SetCursor(nullptr);
    record->fate = Fate::Swat;
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(nullptr, GetCursor());
}

TEST_F(CreatureWindow, OneMoveInEightStartlesALivingCreature) {
    for (ScurrikState state : {ScurrikState::Walking, ScurrikState::Dying}) {
        record->state.Exchange(state);
        int startles = 0;
        int expected = 0;
        for (std::uint32_t seed = 1; seed <= 64; ++seed) {
            SeedRandom(seed);
            // Works out beforehand the number that the move will draw: the seed is stepped once
            // and its value hits when the low three bits are 0, so 16 hits and 17 misses. This
            // holds as long as the procedure draws one number for a move.
            const bool hit = (RandomOfSeed(NextRandomSeed(seed)) & 7) == 0;
            // Set afresh to a value other than 0, so that a startle, which clears the pause, can
            // be told from a miss.
            record->pauseTicks = 5;
            SendMessageA(window, WM_MOUSEMOVE, 0, 0);
            // A timeout of 0 asks without waiting, and a signal found is cleared for the next
            // seed.
            const bool woke = WaitForSingleObject(record->startleEvent, 0) == WAIT_OBJECT_0;
            if (state == ScurrikState::Walking) {
                EXPECT_EQ(hit, woke) << seed;
                EXPECT_EQ(hit ? 0 : 5, record->pauseTicks.Load()) << seed;
                expected += hit ? 1 : 0;
            } else {
                EXPECT_FALSE(woke);
                EXPECT_EQ(5, record->pauseTicks.Load());
            }
            startles += woke ? 1 : 0;
        }
        if (state == ScurrikState::Walking) {
            EXPECT_EQ(expected, startles);
            // Without a hit among the 64 seeds the comparisons above would prove nothing about
            // startling.
            EXPECT_GT(startles, 0);
        }
    }
}

// Waits for the window's first WM_TIMER and dispatches it; false when none
// came within five seconds.
bool DispatchTimer(HWND window) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < 5000) {
        // The system makes a WM_TIMER when the queue is looked at after the timer is due, so the
        // loop must keep looking. Other posted messages stay queued.
        if (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            DispatchMessageA(&message);
            return true;
        }
        Sleep(10);
    }
    return false;
}

TEST_F(CreatureWindow, ASettingsChangeRepaintsALiveCreatureOnceHalfASecondLater) {
    record->state.Exchange(ScurrikState::Unborn);
    SendMessageA(window, WM_WININICHANGE, 0, 0);
    // KillTimer fails when the window has no timer of that id, which makes it a test for one.
    EXPECT_FALSE(KillTimer(window, 1)) << "an Unborn creature arms no timer";

    record->state.Exchange(ScurrikState::Walking);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(window, WM_WININICHANGE, 0, 0);
    // The timer fires once and shows the window again, at the bottom.
    const DWORD start = GetTickCount();
    ASSERT_TRUE(DispatchTimer(window));
    // Half a second, less a margin for the coarse tick count and for the start being read just
    // after the timer was set.
    EXPECT_GE(GetTickCount() - start, 400u);
    EXPECT_TRUE(IsWindowVisible(window));
    // A window timer repeats until it is killed, so finding none shows that the handler stopped
    // it.
    EXPECT_FALSE(KillTimer(window, 1)) << "killed at its first expiry";
    ShowWindow(window, SW_HIDE);
}

// A creature that dies or is stopped before the repaint comes stays hidden
// (its worker hides the window, then stores Unborn).
TEST_F(CreatureWindow, TheRepaintAfterASettingsChangeBringsBackNoCreatureThatHasGone) {
    struct Case {
        const char* name;
        ScurrikState gone;
    };
    // The second row is hidden but not Unborn: a handler that looked for Unborn alone would show
    // it again.
    const Case cases[] = {
        {"died and vanished", ScurrikState::Unborn},
        {"hidden at the end of its dying, not yet Unborn", ScurrikState::Dying},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The creature must be alive and shown when the settings change, or no timer would be
        // armed and the wait below would fail.
        record->state.Exchange(ScurrikState::Walking);
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessageA(window, WM_WININICHANGE, 0, 0);
        record->state.Exchange(c.gone);
        ShowWindow(window, SW_HIDE);
        ASSERT_TRUE(DispatchTimer(window));
        EXPECT_FALSE(IsWindowVisible(window)) << "it stays hidden";
        // The timer is stopped even when there is nothing to repaint.
        EXPECT_FALSE(KillTimer(window, 1));
        ShowWindow(window, SW_HIDE);
    }
}

// A timer message that another program posts, of whatever id, while the
// window's own repaint timer does not run, leaves the creature where it is in
// the z-order: no hide and show at the bottom for each of a flood of them.
TEST_F(CreatureWindow, AStrayTimerMessageDoesNothing) {
    // A second window to measure against: the creature's place in the z-order shows only relative
    // to another.
    const HWND other = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "", WS_POPUP, 100, 100, 25, 25,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, other);
    record->state.Exchange(ScurrikState::Walking);
    // Id 1 is the repaint timer's own, so the procedure cannot tell a stray message by its id
    // alone.
    for (WPARAM id : {0u, 1u, 2u, 5u, 0xFFFFu}) {
        SCOPED_TRACE(id);
        SetWindowPos(other, HWND_TOP, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Raised after the other window, the creature lies directly above it, which GW_HWNDPREV
        // then confirms.
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ASSERT_EQ(window, GetWindow(other, GW_HWNDPREV));
        SendMessageA(window, WM_TIMER, id, 0);
        EXPECT_EQ(window, GetWindow(other, GW_HWNDPREV)) << "the creature went to the bottom";
        EXPECT_TRUE(IsWindowVisible(window));
    }
    ShowWindow(window, SW_HIDE);
    DestroyWindow(other);
}

// The system's own commands go on to default processing; only what would
// move, size, minimise, maximise or restore the creature, or open its menu,
// is ignored.
TEST_F(CreatureWindow, OnlyTheCommandsThatActOnTheCreatureAreIgnored) {
    SystemCommandWatch watch;
    ASSERT_TRUE(watch.Installed());
    // Each row carries its own expected answer, so commands that pass and commands that are
    // ignored go through the same check.
    for (const GuestCommandCase& c : GuestCommandCases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(c.passed, watch.ReachesDefault(window, c.command, c.lParam));
    }
}

// The creature has no frame: a repaint of it is answered 0 without default
// processing, which under Wine posts a notice to the desktop window for
// each, hundreds a second for a herd at a short interval.
TEST_F(CreatureWindow, APaintOfTheFrameIsAnsweredWithoutDefaultProcessing) {
    int hits = 0;
    LRESULT answer = -1;
    EXPECT_EQ(0, FramePaintsReachingDefault(window, &hits, &answer));
    EXPECT_EQ(0, answer);
    EXPECT_EQ(1, hits);
}

int CursorWidth(HCURSOR cursor) {
    ICONINFO info = {};
    if (!cursor || !GetIconInfo(cursor, &info)) return 0;
    BITMAP bitmap = {};
    // The mask is measured because a monochrome cursor has no colour bitmap. Its mask is then
    // twice as high, but the width is still the cursor's.
    GetObjectA(info.hbmMask, sizeof bitmap, &bitmap);
    // GetIconInfo creates these bitmaps for the caller, who must delete them.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return bitmap.bmWidth;
}

// A global, because the monitor source is a plain function that can carry no data of its own.
UINT pointerDpi = 96;
UINT PointerMonitorDpi(HMONITOR) {
    return pointerDpi;
}

// With the pointer over a creature on a monitor of another scale than the
// one the cursors were loaded at (the primary's), its cursor is shown at the
// system's cursor size there, a whole multiple of the 32 pixels it is drawn
// at, loaded once for that factor; at the primary's scale it is the cursor
// loaded at start-up. The press's spraying can follows the same rule.
TEST_F(CreatureWindow, TheCursorHasTheSizeOfTheMonitorUnderThePointer) {
    const HINSTANCE own = Instance;
    Instance = ProgramModule();
    CursorsDpi = 96;
    // The class was registered with no cursor, so it is given one here for WM_SETCURSOR to start
    // from.
    SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(SprayCursor));
    SetMonitorDpiSource(&PointerMonitorDpi);
    struct Case {
        UINT dpi;
        bool primary;
    };
    // 120 is 1.25 times 96, short of a second whole multiple, so it keeps the start-up cursor
    // although the scale differs. 192 and 288 are two and three times 96.
    for (const Case c : {Case{96, true}, Case{120, true}, Case{192, false}, Case{288, false}}) {
        SCOPED_TRACE(c.dpi);
        pointerDpi = c.dpi;
        SetCursor(nullptr);
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        const HCURSOR shown = GetCursor();
        if (c.primary) {
            EXPECT_EQ(SprayCursor, shown);
            continue;
        }
        EXPECT_NE(SprayCursor, shown);
        EXPECT_EQ(WholeCursorSize(c.dpi, 32), CursorWidth(shown));
        SetCursor(nullptr);
        // The same handle from a second message shows that the scaled cursor was kept and not
        // loaded again.
        SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(shown, GetCursor()) << "kept for the factor";
        EXPECT_EQ(WholeCursorSize(c.dpi, 32), CursorWidth(ScaledCursor(SprayingCursor)));
    }
    // The source, the class cursor and the instance are shared with other tests, so each is put
    // back.
    SetMonitorDpiSource(nullptr);
    SetClassLongPtrA(window, GCLP_HCURSOR, 0);
    Instance = own;
}

}  // namespace
