// Shutdown from every state the program can be in: creatures in each
// ending sequence, a prop being dragged, the tray menu open, twenty creatures
// at the fastest interval; through the tray menu's Close, the orderly request
// and a direct close of the main window. Each ends with code 0 well within
// the liveness bound and prints how long it took; the orderly ones hide
// every creature before the main window goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"
#include "res/resource.h"

namespace {

using namespace e2e;
using namespace stress;

class ShutdownFrom : public ProgramTest {
protected:
    // Starts a copy with `count` creatures at `interval` and waits until at
    // least `hatched` of them are out.
    void StartWith(std::uint32_t count, std::uint32_t interval, size_t hatched) {
        ClearSettings();
        PutDword("NumberOfScurrik", count);
        PutDword("Interval", interval);
        PutText("Adult", "Yes");      // larger targets for the clicks
        PutText("FeelHunger", "No");  // nobody crowds at the bread
        ASSERT_NO_FATAL_FAILURE(StartReady());
        ASSERT_TRUE(WaitFor([&] { return VisibleCreatures().size() >= hatched; }, 60000));
    }

    // Watches the shutdown and checks its outcome.
    void ExpectCleanEnd(const std::function<void()>& request, bool orderly) {
        const Shutdown end = WatchShutdown(program, request);
        EXPECT_EQ(0, end.exitCode);
        EXPECT_GE(end.endedAfterMs, 0);
        EXPECT_LE(end.endedAfterMs, ShutdownBoundMs) << "the process ends";
        if (orderly) {
            EXPECT_FALSE(end.creatureShownAfterMain) << "creatures are hidden before the main window goes";
        }
        std::printf("  %2d creatures out, ended after %lld ms\n", end.mostVisibleAtRequest,
                    end.endedAfterMs);
    }
};

// The tray menu's Close, as a user chooses it.
void ChooseCloseInTheMenu() {
    PressKey('C');  // Close has the access key C
}

// What the menu's Close asks of the main window.
void RequestOrderlyClose() {
    PostMessageA(MainWindow(), WM_COMMAND, SC_CLOSE, 0);
}

// A close that reaches the main window directly, as Alt+F4 does.
void CloseTheMainWindow() {
    PostMessageA(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Clicks every visible creature once; answers how many were clicked.
int StrikeVisibleCreatures() {
    int struck = 0;
    for (int index : VisibleCreatures()) {
        const RECT r = WindowRect(CreatureWindow(index));
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ++struck;
    }
    return struck;
}

TEST_F(ShutdownFrom, TwentyCreaturesAtTheFastestIntervalByEveryPath) {
    struct Path {
        const char* name;
        bool throughMenu;
        std::function<void()> request;
        bool orderly;
    };
    const Path paths[] = {
        {"the tray menu's Close", true, ChooseCloseInTheMenu, true},
        {"the orderly request", false, RequestOrderlyClose, true},
        {"a direct close", false, CloseTheMainWindow, false},
        {"a direct close while the tray menu is open", true, CloseTheMainWindow, false},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        std::printf("Shutdown by %s, 20 creatures at Interval 1\n", path.name);
        StartWith(20, 1, 15);
        if (path.throughMenu) {
            ASSERT_TRUE(OpenTrayMenu());
        }
        ExpectCleanEnd(path.request, path.orderly);
        program.Kill();
    }
}

TEST_F(ShutdownFrom, CreaturesInTheirEndingSequences) {
    // At Interval 400 a spray run lasts seconds and a squash two; at 20 the
    // run is over at once and the creatures lie dying on their backs. The
    // close comes at several moments after the clicks, so that it meets the
    // creatures struck and waiting, running, dying, squashed and vanished.
    struct Round {
        std::uint32_t interval;
        DWORD delay;
        bool orderly;
    };
    std::vector<Round> rounds = {
        {400, 0, true}, {400, 900, false}, {20, 100, true}, {20, 800, false},
    };
    if (LongForm()) {
        for (DWORD delay = 0; delay <= 3000; delay += 250) {
            rounds.push_back({400, delay, delay % 500 == 0});
            rounds.push_back({20, delay, delay % 500 != 0});
        }
    }
    for (const Round& round : rounds) {
        SCOPED_TRACE(testing::Message() << "Interval " << round.interval << ", close "
                                        << round.delay << " ms after the clicks");
        std::printf("Shutdown %s %lu ms after striking creatures at Interval %u\n",
                    round.orderly ? "by the orderly request" : "by a direct close", round.delay,
                    round.interval);
        StartWith(12, round.interval, 8);
        const int struck = StrikeVisibleCreatures();
        ASSERT_GT(struck, 0);
        Pause(round.delay);
        ExpectCleanEnd(round.orderly ? RequestOrderlyClose : CloseTheMainWindow, round.orderly);
        program.Kill();
    }
}

TEST_F(ShutdownFrom, APropBeingDragged) {
    for (bool orderly : {true, false}) {
        SCOPED_TRACE(orderly ? "orderly" : "direct");
        std::printf("Shutdown by %s while the bread is dragged\n",
                    orderly ? "the orderly request" : "a direct close");
        StartWith(20, 1, 15);
        const RECT bread = WindowRect(BreadWindow());
        PressLeftAt(bread.left + 5, bread.top + 5);
        for (int step = 1; step <= 5; ++step) {
            MoveMouse(bread.left + 5 + step * 20, bread.top + 5 + step * 10);
            Pause(40);
        }
        ASSERT_TRUE(WaitFor([&] { return WindowRect(BreadWindow()).left > bread.left + 40; }, 5000))
            << "the drag is under way";
        ExpectCleanEnd(orderly ? RequestOrderlyClose : CloseTheMainWindow, orderly);
        ReleaseLeft();
        program.Kill();
    }
}

TEST_F(ShutdownFrom, DialogsOpen) {
    struct Situation {
        const char* name;
        std::function<void(DWORD)> open;  // opens the dialogs, given the process id
        bool throughMenu;                 // the tray menu is opened afterwards
        std::function<void(DWORD)> request;
        bool orderly;
    };
    const auto settingsForASecondCopy = [](DWORD id) {
        ASSERT_NE(nullptr, OpenSettingsDialog(id));
    };
    const auto settingsFromTheMenu = [](DWORD id) {
        PostMessageA(MainWindow(), WM_SYSCOMMAND, IDM_SETTINGS, 0);
        ASSERT_NE(nullptr, WaitProgramDialog(id, L"设置"));
    };
    // The About box has no guard: the second request opens a second box.
    const auto twoAboutBoxes = [](DWORD id) {
        PostMessageA(MainWindow(), WM_SYSCOMMAND, IDM_ABOUT, 0);
        ASSERT_NE(nullptr, WaitProgramDialog(id, L"关于"));
        PostMessageA(MainWindow(), WM_SYSCOMMAND, IDM_ABOUT, 0);
        ASSERT_TRUE(WaitFor([&] { return ProgramDialogs(id, L"关于").size() == 2; }, 15000))
            << "the second About box opened";
    };
    // OK with the tray box ticked: the warning is up, inside the dialog's OK.
    const auto trayWarning = [](DWORD id) {
        const HWND dialog = OpenSettingsDialog(id);
        ASSERT_NE(nullptr, dialog);
        SendDlgItemMessageW(dialog, IDC_HIDE_ICON, BM_SETCHECK, BST_CHECKED, 0);
        PressButton(dialog, IDOK);
        ASSERT_NE(nullptr, WaitProgramDialog(id, L"删除托盘图标"));
    };
    const auto pressExit = [](DWORD id) { PressButton(ProgramDialog(id, L"设置"), IDC_EXIT); };
    const auto menuClose = [](DWORD) { ChooseCloseInTheMenu(); };
    const auto orderly = [](DWORD) { RequestOrderlyClose(); };
    const auto direct = [](DWORD) { CloseTheMainWindow(); };
    const Situation situations[] = {
        {"the settings dialog's Exit", settingsForASecondCopy, false, pressExit, true},
        {"the settings dialog's Exit, opened from the menu", settingsFromTheMenu, false, pressExit, true},
        {"the tray menu's Close with the settings dialog open", settingsForASecondCopy, true, menuClose, true},
        {"the tray menu's Close with two About boxes open", twoAboutBoxes, true, menuClose, true},
        {"the orderly request with the menu's settings dialog open", settingsFromTheMenu, false, orderly, true},
        {"the orderly request with the tray warning up", trayWarning, false, orderly, true},
        {"a direct close with the settings dialog open", settingsForASecondCopy, false, direct, false},
        {"a direct close with the menu's settings dialog open", settingsFromTheMenu, false, direct, false},
        {"a direct close with two About boxes open", twoAboutBoxes, false, direct, false},
        {"a direct close with the tray warning up", trayWarning, false, direct, false},
    };
    for (const Situation& situation : situations) {
        SCOPED_TRACE(situation.name);
        std::printf("Shutdown by %s, 20 creatures at Interval 1\n", situation.name);
        StartWith(20, 1, 15);
        const DWORD id = program.ProcessId();
        situation.open(id);
        if (situation.throughMenu) {
            ASSERT_TRUE(OpenTrayMenu());
        }
        ExpectCleanEnd([&] { situation.request(id); }, situation.orderly);
        program.Kill();
    }
}

}  // namespace
