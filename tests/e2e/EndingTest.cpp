// How the program ends when the user ends it: the settings dialog's Exit and
// the tray menu's Close take the tray icon away, and both at once end the
// program once, in order, with code 0.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Driver.h"
#include "Fixture.h"
#include "res/resource.h"

namespace {

using namespace e2e;

using Ending = ProgramTest;

std::string ClassAt(POINT p) {
    char name[64] = {};
    const HWND window = WindowFromPoint(p);
    GetClassNameA(window, name, sizeof name);
    RECT r = WindowRect(window);
    return std::string(name) + " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ") at " + std::to_string(p.x) +
           "," + std::to_string(p.y);
}

// Waits for the end, pumping (a shell of ours may be asked meanwhile), and
// notes whether a creature was still shown once the main window had gone.
struct End {
    bool ended = false;
    long exitCode = -1;
    bool creatureAfterMain = false;
};

End WatchEnd(Program& program) {
    End end;
    end.ended = WaitFor(
        [&] {
            if (!MainWindow() && program.Running() && !VisibleCreatures().empty()) {
                end.creatureAfterMain = true;
            }
            return !program.Running();
        },
        30000);
    end.exitCode = program.WaitExit(0);
    return end;
}

// Under Wine the shell drops an icon as soon as its window is destroyed, so
// after the end the real shell holds no icon of the program whether or not
// it was deleted. A shell of the test's own, which takes the icon, records
// whether the program asked for its deletion.
TEST_F(Ending, TheDialogsExitAndTheMenusCloseTakeTheTrayIconAway) {
    struct Path {
        const char* name;
        std::function<void(DWORD)> request;
    };
    const Path paths[] = {
        {"the settings dialog's Exit",
         [](DWORD id) {
             const HWND dialog = OpenSettingsDialog(id);
             ASSERT_NE(nullptr, dialog);
             PressButton(dialog, IDC_EXIT);
         }},
        {"the tray menu's Close",
         [](DWORD) {
             // A press on the icon, as this shell reports it.
             ASSERT_TRUE(SendTrayCallback(WM_RBUTTONDOWN));
             ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 5000));
             PressKey('C');
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        program.Kill();
        ClearSettings();
        PutDword("NumberOfScurrik", 3);
        StandInShell shell(StandInShell::Answer::Accept);
        ASSERT_TRUE(shell.Found());
        ASSERT_NO_FATAL_FAILURE(StartReady());
        ASSERT_TRUE(program.WaitLoop());
        const HWND main = MainWindow();
        ASSERT_EQ(1, shell.RequestsFrom(NIM_ADD, main)) << "the program added its icon";
        ASSERT_FALSE(Visible(main)) << "the icon was taken: no fall-back";
        path.request(program.ProcessId());
        const End end = WatchEnd(program);
        ASSERT_TRUE(end.ended);
        EXPECT_EQ(0, end.exitCode);
        EXPECT_EQ(1, shell.RequestsFrom(NIM_DELETE, main)) << "the icon was deleted once";
    }
}

// The shell stops answering, as Wine's desktop was seen to after a monitor
// left of the primary came back: the tray menu's Close still ends the
// program in order, with code 0, while the shell is silent. Its icon's
// delete waits for the shell's answer a short while, not for good.
TEST_F(Ending, CloseEndsTheProgramWhileTheShellDoesNotAnswer) {
    PutDword("NumberOfScurrik", 3);
    StandInShell shell(StandInShell::Answer::Accept);
    ASSERT_TRUE(shell.Found());
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(program.WaitLoop());
    ASSERT_EQ(1, shell.RequestsFrom(NIM_ADD, MainWindow())) << "the program added its icon";
    SilentShell silent;
    ASSERT_TRUE(silent.Found());
    ASSERT_TRUE(SendTrayCallback(WM_RBUTTONDOWN));
    ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 5000));
    PressKey('C');
    const End end = WatchEnd(program);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(0, end.exitCode);
    EXPECT_FALSE(silent.Answered()) << "the program waited for the silent shell's answer to end";
    EXPECT_FALSE(end.creatureAfterMain);
}

// The settings dialog's Exit and the tray menu's Close as near together as
// the two can be made: the dialog is open, the menu is open over it, and the
// button's click is posted just before or just after the key of Close. The
// program ends once: every creature hidden before the main window goes, the
// exit code 0 (a second shutdown stopping the same workers or closing the
// same handles would show as a crash, code 5).
TEST_F(Ending, ExitAndCloseAtOnceEndTheProgramOnce) {
    for (int round = 0; round < 4; ++round) {
        const bool exitFirst = round % 2 == 0;
        SCOPED_TRACE(exitFirst ? "Exit, then Close" : "Close, then Exit");
        program.Kill();
        ClearSettings();
        PutDword("NumberOfScurrik", 12);
        PutDword("Interval", 20);
        ASSERT_NO_FATAL_FAILURE(StartReady());
        ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 6; }, 30000));
        const HWND dialog = OpenSettingsDialog(program.ProcessId());
        ASSERT_NE(nullptr, dialog);
        // The menu opens as the shell opens it for a press on the icon: by
        // the icon's notification, the pointer on the icon. A real click
        // is not used here: under Wine, in the first round, with the dialog
        // just open on a loaded machine, the first press on the shell's
        // freshly shown tray window was seen lost about once in eight runs
        // (its two moves reached the program as notifications, the press
        // never did, and a second click opened the menu). The click's way
        // to the menu is the tray tests' concern; this one is the ending.
        const POINT icon = TrayIconPoint();
        MoveMouse(icon.x, icon.y);
        ASSERT_TRUE(SendTrayCallback(WM_RBUTTONDOWN));
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 20000))
            << "the menu opens beside the dialog; over the icon: " << ClassAt(icon);
        if (exitFirst) {
            PressButton(dialog, IDC_EXIT);
            PressKey('C');
        } else {
            PressKey('C');
            PressButton(dialog, IDC_EXIT);
        }
        const End end = WatchEnd(program);
        ASSERT_TRUE(end.ended) << "the program ends";
        EXPECT_EQ(0, end.exitCode);
        EXPECT_FALSE(end.creatureAfterMain) << "creatures are hidden before the main window goes";
    }
}

}  // namespace
