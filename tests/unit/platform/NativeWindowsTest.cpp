// The Linux desktop's windows as the companion reports them: which lines are
// taken and which dropped (the list then kept as it was), where the windows
// are found, and the reading of the lines from standard input, which starts
// only where the run command asks for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/NativeWindows.h"

namespace {

bool Take(const std::string& line) {
    return TakeNativeWindowsLine(line.data(), static_cast<int>(line.size()));
}

bool At(LONG x, LONG y, RECT* rect = nullptr) {
    return NativeWindowAt(POINT{x, y}, rect);
}

class NativeWindows : public ::testing::Test {
protected:
    void SetUp() override { Take("0"); }
    void TearDown() override { Take("0"); }
};

TEST_F(NativeWindows, OnlyTheCompanionsLinesAreTakenAndAnyOtherLeavesTheListAsItWas) {
    std::string longest = "64";
    for (int i = 0; i < 64; ++i) longest += " " + std::to_string(i * 10) + " 0 10 10";
    std::string tooMany = "65";
    for (int i = 0; i < 65; ++i) tooMany += " " + std::to_string(i * 10) + " 0 10 10";
    struct {
        const char* name;
        std::string line;
        bool taken;
    } const cases[] = {
        {"one window", "1 700 500 20 10", true},
        {"two windows", "2 700 500 20 10 0 0 5 5", true},
        {"at negative root coordinates", "1 -30 -20 800 600", true},
        {"as many as are held", longest, true},
        {"more than are held", tooMany, false},
        {"fewer numbers than windows", "2 700 500 20 10", false},
        {"more numbers than windows", "1 700 500 20 10 5", false},
        {"an empty width", "1 700 500 0 10", false},
        {"a negative height", "1 700 500 20 -10", false},
        {"a negative count", "-1", false},
        {"a number too large for a screen", "1 700 500 99999999999 10", false},
        {"letters", "1 700 500 2O 10", false},
        {"numbers run together", "1 700-500 20 10", false},
        {"a carriage return", "1 700 500 20 10\r", false},
        {"a tab", "1\t700 500 20 10", false},
        {"a lone minus", "1 - 500 20 10", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Take("1 1500 1500 10 10"));
        EXPECT_EQ(c.taken, Take(c.line));
        // A dropped line leaves the window before it; a taken one replaces it.
        EXPECT_EQ(!c.taken, At(1505, 1505));
    }
    EXPECT_FALSE(TakeNativeWindowsLine(longest.data(), 5000)) << "a length beyond the longest line";
    EXPECT_FALSE(TakeNativeWindowsLine("0", -1));
}

TEST_F(NativeWindows, AreFoundInsideTheirRectanglesTopmostFirst) {
    ASSERT_TRUE(Take("2 100 100 50 40 120 110 100 100"));
    RECT found = {};
    EXPECT_TRUE(At(100, 100, &found)) << "the top left corner is inside";
    EXPECT_EQ(100, found.left);
    EXPECT_EQ(140, found.bottom);
    EXPECT_TRUE(At(130, 120, &found)) << "where both lie, the topmost";
    EXPECT_EQ(150, found.right);
    EXPECT_TRUE(At(160, 200, &found));
    EXPECT_EQ(120, found.left);
    EXPECT_FALSE(At(150, 100)) << "the right edge is outside";
    EXPECT_FALSE(At(100, 140)) << "the bottom edge is outside";
    EXPECT_FALSE(At(99, 100));

    RECT over[4] = {};
    EXPECT_EQ(2, NativeWindowsOver(RECT{140, 100, 160, 120}, over, 4));
    EXPECT_EQ(1, NativeWindowsOver(RECT{140, 100, 160, 120}, over, 1)) << "at most as many as asked";
    EXPECT_EQ(100, over[0].left);
    EXPECT_EQ(1, NativeWindowsOver(RECT{200, 200, 230, 230}, over, 4));
    EXPECT_EQ(120, over[0].left);
    EXPECT_EQ(0, NativeWindowsOver(RECT{0, 0, 100, 100}, over, 4)) << "touching at a corner is not meeting";

    ASSERT_TRUE(Take("0"));
    EXPECT_FALSE(At(130, 120));
    EXPECT_EQ(0, NativeWindowsOver(RECT{0, 0, 1000, 1000}, over, 4));
}

// The reading thread, given a pipe as standard input as the run command
// gives it: a window for its notices, whose queue the test reads.
class Reading : public NativeWindows {
protected:
    void SetUp() override {
        NativeWindows::SetUp();
        ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
        saved = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, readEnd);
        notify = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, notify);
    }
    void TearDown() override {
        // The end of the pipe ends the thread (the read end is its own then).
        if (writeEnd) CloseHandle(writeEnd);
        SetStdHandle(STD_INPUT_HANDLE, saved);
        SetEnvironmentVariableA("SCURRIK_NATIVE_WINDOWS", nullptr);
        if (notify) DestroyWindow(notify);
        NativeWindows::TearDown();
    }
    void Write(const std::string& text) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(writeEnd, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    }
    // Whether a notice arrives within `ms`.
    bool Noticed(DWORD ms) {
        const DWORD begin = GetTickCount();
        MSG message = {};
        while (GetTickCount() - begin < ms) {
            if (PeekMessageA(&message, notify, Notice, Notice, PM_REMOVE)) return true;
            Sleep(5);
        }
        return false;
    }
    static constexpr UINT Notice = WM_APP + 7;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    HANDLE saved = nullptr;
    HWND notify = nullptr;
};

TEST_F(Reading, StartsOnlyWhenTheRunCommandAsksForIt) {
    SetEnvironmentVariableA("SCURRIK_NATIVE_WINDOWS", "yes");
    StartNativeWindows(notify, Notice);
    Write("1 100 100 10 10\n");
    EXPECT_FALSE(Noticed(300));
    EXPECT_FALSE(At(105, 105));
    // Nothing reads the pipe: the thread that would is not there.
    DWORD waiting = 0;
    ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(16u, waiting);
    CloseHandle(readEnd);
}

TEST_F(Reading, TakesWholeLinesDropsAnOverlongOneAndForgetsAllAtTheEnd) {
    SetEnvironmentVariableA("SCURRIK_NATIVE_WINDOWS", "stdin");
    StartNativeWindows(notify, Notice);
    // A line in two writes is taken once whole.
    Write("1 100 100 ");
    EXPECT_FALSE(Noticed(200));
    Write("10 10\n");
    EXPECT_TRUE(Noticed(2000));
    EXPECT_TRUE(At(105, 105));
    // The same again is no change: no notice.
    Write("1 100 100 10 10\n");
    EXPECT_FALSE(Noticed(300));
    // An overlong line is dropped whole, also a beginning that would check
    // out; the next line is read as usual.
    Write("1 300 300 10 10" + std::string(5000, ' ') + "\n");
    EXPECT_FALSE(Noticed(300));
    EXPECT_TRUE(At(105, 105));
    Write("garbage\n1 300 300 10 10\n");
    EXPECT_TRUE(Noticed(2000));
    EXPECT_FALSE(At(105, 105));
    EXPECT_TRUE(At(305, 305));
    // The companion's end: no window is known any more.
    CloseHandle(writeEnd);
    writeEnd = nullptr;
    EXPECT_TRUE(Noticed(2000));
    EXPECT_FALSE(At(305, 305));
    CloseHandle(readEnd);  // the thread has ended with its notice
}

}  // namespace
