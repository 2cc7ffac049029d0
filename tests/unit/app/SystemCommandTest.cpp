// The system commands that reach the hidden main window: those that would
// act on the window itself are ignored, every other one (the screen saver's
// and the monitor's power saving's among them, which the system sends to the
// foreground window, as the main window is after the tray menu) goes on to
// default processing. The fall-back window is the user's: every command
// reaches default processing there.
#include <windows.h>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "unit/SystemCommandWatch.h"

namespace {

struct CommandCase {
    const char* name;
    WPARAM command;
    LPARAM lParam;
    bool passedWhileHidden;
};

const CommandCase commandCases[] = {
    {"the screen saver", SC_SCREENSAVE, 0, true},
    {"the monitor's power saving: low power", SC_MONITORPOWER, 1, true},
    {"the monitor's power saving: off", SC_MONITORPOWER, 2, true},
    {"the monitor's power saving: on", SC_MONITORPOWER, static_cast<LPARAM>(-1), true},
    {"the task list", SC_TASKLIST, 0, true},
    {"a hot key", SC_HOTKEY, 0, true},
    {"the next window", SC_NEXTWINDOW, 0, true},
    {"the previous window", SC_PREVWINDOW, 0, true},
    {"arrange", SC_ARRANGE, 0, true},
    {"a command of nobody's", 0xF1F0, 0, true},
    {"restore", SC_RESTORE, 0, false},
    {"move", SC_MOVE, 0, false},
    {"move by the caption", SC_MOVE | 2, 0, false},
    {"size", SC_SIZE, 0, false},
    {"size by the bottom-right corner", SC_SIZE | WMSZ_BOTTOMRIGHT, 0, false},
    {"minimise", SC_MINIMIZE, 0, false},
    {"maximise", SC_MAXIMIZE, 0, false},
    {"its menu by Alt+Space", SC_KEYMENU, ' ', false},
    {"its menu by Alt", SC_KEYMENU, 0, false},
    {"its menu by the mouse", SC_MOUSEMENU, 0, false},
    {"its menu's default item", SC_DEFAULT, 0, false},
    {"its horizontal scroll bar", SC_HSCROLL, 0, false},
    {"its vertical scroll bar", SC_VSCROLL, 0, false},
    {"the help pointer", SC_CONTEXTHELP, 0, false},
};

void ExpectCommands(bool hidden) {
    SystemCommandWatch watch;
    ASSERT_TRUE(watch.Installed());
    for (const CommandCase& c : commandCases) {
        SCOPED_TRACE(c.name);
        const bool passed = hidden ? c.passedWhileHidden : true;
        EXPECT_EQ(passed, watch.ReachesDefault(MainWindow, c.command, c.lParam))
            << (passed ? "should reach default processing" : "should be ignored");
    }
}

TEST(SystemCommands, TheHiddenMainWindowIgnoresOnlyThoseThatActOnItself) {
    PrepareMainWindow();
    RemoveTray();
    {
        SCOPED_TRACE("the icon in the tray");
        FakeTray shell(true);
        ShowTray();
        ASSERT_TRUE(TrayAdded);
        ASSERT_FALSE(IsWindowVisible(MainWindow));
        ExpectCommands(true);
        RemoveTray();
    }
    {
        SCOPED_TRACE("no icon (HideIcon)");
        ASSERT_FALSE(TrayShown);
        ExpectCommands(true);
    }
}

TEST(SystemCommands, TheFallbackWindowPassesEveryCommandOn) {
    PrepareMainWindow();
    RemoveTray();
    FakeTray shell(false);
    ShowTray();
    ASSERT_FALSE(TrayAdded);
    ASSERT_TRUE(IsIconic(MainWindow));
    ExpectCommands(false);
    RemoveTray();
}

}  // namespace
