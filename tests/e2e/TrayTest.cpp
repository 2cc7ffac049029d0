// The tray icon of the real program against a shell that loses it and
// restarts, or that refuses it while it is still starting.
#include <windows.h>

#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

namespace {

using namespace e2e;

class Tray : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        PutDword("NumberOfScurrik", 0);
    }
};

bool IconShown() {
    return TrayWindow() != nullptr;
}

// The minimised main window that offers the menu when there is no tray.
bool InFallback() {
    const HWND main = MainWindow();
    return Visible(main) && IsIconic(main);
}

void ExpectMenuFromTheIcon() {
    ASSERT_TRUE(OpenTrayMenu()) << "the icon is the program's: a press opens its menu";
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([] { return OpenMenu() == nullptr; }, 5000));
}

TEST_F(Tray, AnIconTheShellLostComesBackWhenTheShellRestarts) {
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor(IconShown, 10000));
    // A shell that crashed takes the icon with it.
    ASSERT_TRUE(DeleteProgramTrayIcon());
    ASSERT_TRUE(WaitFor([] { return !IconShown(); }, 5000));
    BroadcastTaskbarCreated();
    ASSERT_TRUE(WaitFor(IconShown, 10000));
    EXPECT_FALSE(Visible(MainWindow()));
    ExpectMenuFromTheIcon();

    // A broadcast while the shell still holds the icon leaves one icon: a
    // single delete empties the tray again. The broadcast is sent, so the
    // program has handled it when it returns.
    BroadcastTaskbarCreated();
    ASSERT_TRUE(ShellHoldsProgramIcon());
    ASSERT_TRUE(DeleteProgramTrayIcon());
    EXPECT_FALSE(ShellHoldsProgramIcon()) << "a second icon was left";
    EXPECT_TRUE(WaitFor([] { return !IconShown(); }, 5000));
    EXPECT_TRUE(program.Running());
}

TEST_F(Tray, ARefusedIconIsAddedOnceTheShellHasStarted) {
    RefusingShell starting;
    ASSERT_TRUE(starting.Found());
    ASSERT_NO_FATAL_FAILURE(StartReady());
    // Refused: the minimised main window stands in for the icon.
    ASSERT_TRUE(WaitFor([&] { return InFallback() && starting.Adds() >= 1; }, 10000));
    EXPECT_FALSE(IconShown());
    starting.Go();
    // The next retry (one a second) finds the real shell.
    ASSERT_TRUE(WaitFor(IconShown, 15000));
    EXPECT_TRUE(WaitFor([] { return !Visible(MainWindow()); }, 5000)) << "the fall-back gives way";
    ExpectMenuFromTheIcon();
}

TEST_F(Tray, RetriesEndAndTheFallbackGivesWayWhenTheShellRestarts) {
    RefusingShell starting;
    ASSERT_TRUE(starting.Found());
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([&] { return InFallback() && starting.Adds() >= 2; }, 10000))
        << "a refused add is tried again";
    // The retries are brief: they stop while the shell still refuses. Three
    // seconds without one, at one a second, is a stop.
    int seen = starting.Adds();
    ASSERT_TRUE(HoldsSteadily(
        [&] {
            const int now = starting.Adds();
            const bool same = now == seen;
            seen = now;
            return same;
        },
        3000, 60000));
    EXPECT_LE(seen, 15);
    EXPECT_TRUE(InFallback());
    // A shell that starts later announces itself.
    starting.Go();
    BroadcastTaskbarCreated();
    ASSERT_TRUE(WaitFor(IconShown, 10000));
    EXPECT_TRUE(WaitFor([] { return !Visible(MainWindow()); }, 5000));
    ExpectMenuFromTheIcon();
}

TEST_F(Tray, AHiddenIconStaysHiddenWhenTheShellRestarts) {
    PutText("HideIcon", "Yes");
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(program.WaitLoop());
    ASSERT_FALSE(ShellHoldsProgramIcon());
    // Sent to every window: the program has handled it on return.
    BroadcastTaskbarCreated();
    EXPECT_FALSE(ShellHoldsProgramIcon());
    EXPECT_FALSE(Visible(MainWindow()));
}

}  // namespace
