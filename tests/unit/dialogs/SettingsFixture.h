// The stage of a settings dialog test: defaults loaded from an empty key,
// a main window and a bread window of this thread, every record bound to a
// creature window, and the first records started as at start-up.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

// Hides of creature windows, as record indices in the order they came.
extern std::vector<int> hiddenCreatures;

// WM_SYSCOMMAND SC_CLOSE reached the test's main window.
extern bool mainWindowClosed;

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts records 0 to count - 1 as the start-up does, and shows their
    // windows as their workers would.
    void StartCreatures(int count);

    // Records 0 to count - 1 have a worker, the others none.
    static bool RunningExactly(int count);
    // RunningExactly, and no worker left over besides.
    bool Settled(int count) const;

    static DWORD WorkerId(int index);

    std::set<DWORD> baselineThreads;
};
