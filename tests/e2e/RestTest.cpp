// The user sends the herd away and back: the hide hotkey pressed on the
// keyboard, the tray menu's pause, during which a click still ends a
// creature, and both from the command line (`Scurrik.exe /hide`, `/pause`),
// as a desktop's own keyboard shortcut starts them.
#include <cstdio>
#include <initializer_list>
#include <map>
#include <vector>

#include "Fixture.h"

namespace {

using namespace e2e;

// A chord as the keyboard gives it: the modifiers down, the key down and up,
// the modifiers up.
void PressChord(std::initializer_list<WORD> modifiers, WORD key) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, DWORD flags) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD vk : modifiers) add(vk, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (WORD vk : modifiers) add(vk, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The default hotkey, Ctrl+Alt+Shift+F9.
void PressHideHotkey() {
    PressChord({VK_CONTROL, VK_MENU, VK_SHIFT}, VK_F9);
}

using Places = std::map<int, RECT>;

Places VisiblePlaces() {
    Places places;
    for (int i : VisibleCreatures()) places[i] = WindowRect(CreatureWindow(i));
    return places;
}

bool SamePlaces(const Places& a, const Places& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [index, rect] : a) {
        const auto other = b.find(index);
        if (other == b.end() || !EqualRect(&rect, &other->second)) return false;
    }
    return true;
}

bool NothingInSight() {
    return VisibleCreatures().empty() && !Visible(EggWindow()) && !Visible(BreadWindow());
}

// Whether some creature of `before` stands elsewhere now (or has gone).
bool AnyMoved(const Places& before) {
    for (const auto& [index, rect] : before) {
        const RECT now = WindowRect(CreatureWindow(index));
        if (!Visible(CreatureWindow(index)) || !EqualRect(&rect, &now)) return true;
    }
    return false;
}

// Milliseconds until some creature of `before` stands elsewhere, or -1.
long TimeToFirstMove(const Places& before, DWORD boundMs) {
    const DWORD start = GetTickCount();
    const bool moved = WaitFor([&] { return AnyMoved(before); }, boundMs);
    return moved ? static_cast<long>(GetTickCount() - start) : -1;
}

class Rest : public ProgramTest {
protected:
    void StartHerd() {
        PutDword("NumberOfScurrik", 6);
        PutDword("Interval", 50);
        ASSERT_NO_FATAL_FAILURE(StartReady());
        ASSERT_TRUE(program.WaitLoop());
        ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 3; }, 60000)) << "the herd hatched";
    }

    // The tray menu's Pause, chosen by its access key (暂停(&P)), which no
    // other item shares: chosen at once, on Windows too.
    void PauseFromTray() {
        ASSERT_TRUE(OpenTrayMenu(Button::Right));
        PressKey('P');
        ASSERT_TRUE(WaitMenuGone());
    }

    // A tick under way when the pause came may still end in a move, later on
    // a loaded machine: the places are taken once they have held for a
    // second, and must then hold for two more. Answers them; empty if the
    // herd did not stand still.
    Places PausedPlaces() {
        Places paused = VisiblePlaces();
        const bool settled = HoldsSteadily(
            [&] {
                const Places now = VisiblePlaces();
                const bool same = SamePlaces(paused, now);
                paused = now;
                return same;
            },
            1000, 20000);
        if (!settled || !HoldsSteadily([&] { return SamePlaces(paused, VisiblePlaces()); }, 2000, 10000)) {
            return Places();
        }
        return paused;
    }
};

TEST_F(Rest, TheHotkeyHidesTheHerdAndBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    PressHideHotkey();
    ASSERT_TRUE(WaitFor(NothingInSight, 10000)) << "creatures, egg and bread hidden";
    EXPECT_TRUE(HoldsSteadily(NothingInSight, 2000, 10000)) << "nobody hatches while hidden";
    EXPECT_TRUE(Answers(MainWindow(), 5000));
    EXPECT_TRUE(Visible(TrayWindow())) << "the tray icon stays";

    PressHideHotkey();
    // The props come back after the creatures.
    ASSERT_TRUE(WaitFor([] { return Visible(EggWindow()) && Visible(BreadWindow()); }, 10000));
    const Places back = VisiblePlaces();
    EXPECT_FALSE(back.empty()) << "the creatures that were out come back";
    const long ms = TimeToFirstMove(back, 20000);
    std::printf("first move %ld ms after the creatures were back\n", ms);
    EXPECT_GE(ms, 0) << "the herd moves again";
}

TEST_F(Rest, APausedHerdStandsStillAndAClickStillEndsACreature) {
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    ASSERT_NO_FATAL_FAILURE(PauseFromTray());
    const Places paused = PausedPlaces();
    ASSERT_FALSE(paused.empty()) << "every creature stands where it is, drawn as it stands";

    // A creature that nothing lies over, struck at its middle.
    int struck = -1;
    POINT at = {};
    for (const auto& [index, rect] : paused) {
        const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        if (WindowFromPoint(middle) == CreatureWindow(index)) {
            struck = index;
            at = middle;
            break;
        }
    }
    ASSERT_GE(struck, 0) << "some creature lies clear";
    ClickWith(Button::Left, at.x, at.y);
    EXPECT_TRUE(WaitFor([&] { return !Visible(CreatureWindow(struck)); }, 20000)) << "its ending played";
    Places others = paused;
    others.erase(struck);
    EXPECT_TRUE(SamePlaces(others, VisiblePlaces())) << "the rest of the herd stood still meanwhile";

    ASSERT_NO_FATAL_FAILURE(PauseFromTray());
    const long ms = TimeToFirstMove(others, 20000);
    std::printf("first move %ld ms after the pause ended\n", ms);
    EXPECT_GE(ms, 0) << "chosen again, the herd goes on";
}

// Runs a copy of the program with one switch and answers its exit code
// (-1 when it did not end within the bound, which is for liveness only).
long RunSwitch(const char* option) {
    Program request;
    if (!request.Start(false, option)) return -1;
    return request.WaitExit(60000);
}

// Each switch toggles the running copy, as its menu item does: twice there
// and back. The copy started with it ends at once with 0, leaving the one
// copy; with no copy running it starts nothing and ends with 1.
TEST_F(Rest, TheHideAndPauseSwitchesToggleTheRunningCopy) {
    ASSERT_NO_FATAL_FAILURE(StartHerd());
    const HWND main = MainWindow();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(0, RunSwitch("/hide"));
        EXPECT_TRUE(WaitFor(NothingInSight, 10000)) << "creatures, egg and bread hidden";
        EXPECT_TRUE(HoldsSteadily(NothingInSight, 1000, 10000)) << "they stay hidden";
        EXPECT_EQ(0, RunSwitch("/hide"));
        EXPECT_TRUE(WaitFor([] { return Visible(EggWindow()) && Visible(BreadWindow()); }, 10000))
            << "back in sight";
        EXPECT_FALSE(VisiblePlaces().empty()) << "the creatures that were out came back";

        EXPECT_EQ(0, RunSwitch("-PAUSE"));
        const Places paused = PausedPlaces();
        EXPECT_FALSE(paused.empty()) << "the herd stands still";
        EXPECT_EQ(0, RunSwitch("/pause"));
        EXPECT_GE(TimeToFirstMove(paused, 20000), 0) << "the herd goes on";
        EXPECT_EQ(main, MainWindow()) << "still the one copy";
        EXPECT_TRUE(program.Running());
    }
    program.Kill();
    KillAllCopies();
    for (const char* option : {"/hide", "/pause"}) {
        SCOPED_TRACE(option);
        EXPECT_EQ(1, RunSwitch(option));
        EXPECT_EQ(nullptr, MainWindow()) << "no copy started";
    }
}

}  // namespace

namespace {

// A resting herd's workers wait on their stop events: the tray menu's Close
// and the end of the session end the program as they do a running one.
TEST_F(Rest, ARestingHerdEndsOnCloseAndOnTheEndOfTheSession) {
    enum class Way { Pause, Hide };
    enum class End { TrayClose, SessionEnd };
    struct Case {
        const char* what;
        Way way;
        End end;
    };
    const Case cases[] = {
        {"paused, then Close from the tray", Way::Pause, End::TrayClose},
        {"hidden, then the session ends", Way::Hide, End::SessionEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartHerd());
        if (c.way == Way::Pause) {
            ASSERT_NO_FATAL_FAILURE(PauseFromTray());
        } else {
            PressHideHotkey();
            ASSERT_TRUE(WaitFor(NothingInSight, 10000));
        }
        if (c.end == End::TrayClose) {
            ASSERT_TRUE(OpenTrayMenu(Button::Right));
            PressKey('C');  // Close(&C)
        } else {
            DWORD_PTR answer = 0;
            const LPARAM logOff = static_cast<LPARAM>(static_cast<LONG>(ENDSESSION_LOGOFF));
            EXPECT_NE(0, SendMessageTimeoutA(MainWindow(), WM_ENDSESSION, TRUE, logOff, SMTO_ABORTIFHUNG,
                                             5000, &answer))
                << "the end of the session is answered at once";
        }
        EXPECT_EQ(0, program.WaitExit(30000)) << "the program ended in order";
        KillAllCopies();
    }
}

}  // namespace
