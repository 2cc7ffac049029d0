// The uninstaller's requests from outside: `Scurrik.exe /close` ends the
// running copy through its orderly shutdown and returns only once that copy
// has ended, also while the copy is inside its settings dialog's modal loop;
// `/uninstall` does the same and removes the start-at-log-on value. Neither
// starts a copy of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Driver.h"
#include "Fixture.h"

namespace {

using namespace e2e;

using CloseSwitch = ProgramTest;

const char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void PutRunValue(const char* name, const char* command) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                   static_cast<DWORD>(lstrlenA(command) + 1));
    RegCloseKey(key);
}

bool HasRunValue(const char* name) {
    return RegGetValueA(HKEY_CURRENT_USER, RunKey, name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

void DeleteRunValue(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// Runs the program with one switch and answers its exit code (-1 when it
// did not end within the bound).
long RunSwitch(const char* option) {
    Program request;
    if (!request.Start(false, option)) return -1;
    return request.WaitExit(120000);
}

TEST_F(CloseSwitch, EndsTheRunningCopyInOrderBeforeItReturns) {
    struct Case {
        const char* name;
        const char* option;
        bool settingsOpen;
    };
    const Case cases[] = {
        {"plain", "/close", false},
        {"inside the settings dialog", "/close", true},
        {"another spelling", "-CLOSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartReady());
        ASSERT_TRUE(program.WaitLoop());
        if (c.settingsOpen) {
            ASSERT_NE(nullptr, OpenSettingsDialog(program.ProcessId()));
        }
        EXPECT_EQ(0, RunSwitch(c.option));
        // Ended by the time the request returned, and with the orderly
        // shutdown's code: a copy ended any other way has another.
        EXPECT_EQ(0, program.WaitExit(0));
        EXPECT_EQ(nullptr, MainWindow());
        program.Kill();
    }
}

// A copy stuck in its start-up holds the guard under which the requests
// look for the running copy: /close and /uninstall still end while it holds
// it, and answer 1, since a copy may still run.
TEST_F(CloseSwitch, TheRequestsEndWhileACopyIsStuckInItsStartUp) {
    const HANDLE stuck = CreateMutexA(nullptr, TRUE, "scurrikMutex");
    ASSERT_NE(nullptr, stuck);
    for (const char* option : {"/close", "/uninstall"}) {
        SCOPED_TRACE(option);
        Program request;
        ASSERT_TRUE(request.Start(false, option));
        EXPECT_EQ(1, request.WaitExit(60000)) << "-1: it waited for the guard";
        request.Kill();
    }
    ReleaseMutex(stuck);
    CloseHandle(stuck);
}

TEST_F(CloseSwitch, StartsNothingWhenNoCopyRuns) {
    EXPECT_EQ(0, RunSwitch("/close"));
    EXPECT_EQ(nullptr, MainWindow());
    EXPECT_EQ(0, RunSwitch("/uninstall"));
    EXPECT_EQ(nullptr, MainWindow());
}

TEST_F(CloseSwitch, UninstallAlsoForgetsTheStartAtLogOnAndNothingElse) {
    PutRunValue("Scurrik", "\"C:\\Scurrik\\Scurrik.exe\"");
    PutRunValue("ScurrikTestNeighbour", "neighbour.exe");
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(program.WaitLoop());
    EXPECT_EQ(0, RunSwitch("/uninstall"));
    EXPECT_EQ(0, program.WaitExit(0));
    EXPECT_FALSE(HasRunValue("Scurrik"));
    EXPECT_TRUE(HasRunValue("ScurrikTestNeighbour"));
    DeleteRunValue("ScurrikTestNeighbour");

    // A plain close leaves the user's choice to start at log-on alone.
    PutRunValue("Scurrik", "\"C:\\Scurrik\\Scurrik.exe\"");
    EXPECT_EQ(0, RunSwitch("/close"));
    EXPECT_TRUE(HasRunValue("Scurrik"));
    DeleteRunValue("Scurrik");
}

}  // namespace
