// The fixture of every test that drives the real Scurrik.exe, end-to-end and
// under stress: each test begins with no copy running and no settings in the
// registry, and leaves none behind, whatever it did and wherever it failed.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "Driver.h"

namespace e2e {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        KillAllCopies();
        ClearSettings();
    }

    void TearDown() override {
        // A test that failed while it held the button, a menu open, or a
        // window of its own up must not leave them to the next one.
        ReleaseLeft();
        program.Kill();
        KillAllCopies();
        ClearSettings();
        EnumThreadWindows(GetCurrentThreadId(), DestroyOwnWindow, 0);
    }

    // Starts the program with the settings written so far and waits until
    // every window exists and the main window answers. A test that checks
    // for something start-up must not have done (a tray icon) waits for
    // program.WaitLoop() as well. Call it as
    // ASSERT_NO_FATAL_FAILURE(StartReady()).
    void StartReady() {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitReady()) << "every window exists";
        ASSERT_TRUE(Answers(MainWindow(), 10000)) << "the main window answers";
    }

    Program program;

private:
    // The driver's own windows: covers and stand-in shells (the system's
    // windows of this thread, such as its IME window, stay).
    static BOOL CALLBACK DestroyOwnWindow(HWND window, LPARAM) {
        char name[32] = {};
        GetClassNameA(window, name, sizeof name);
        if (lstrcmpA(name, "E2ECover") == 0 || lstrcmpA(name, "Shell_TrayWnd") == 0) {
            DestroyWindow(window);
        }
        return TRUE;
    }
};

}  // namespace e2e
