// Settings as a hand edit or another tool may leave them: every type, every
// length, the extremes. The program starts with each, behaves sanely, and OK
// in the settings dialog rewrites every value cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"
#include "res/resource.h"

namespace {

using namespace e2e;
using namespace stress;

using Bytes = std::vector<unsigned char>;

struct Value {
    const char* name;
    DWORD type;
    Bytes bytes;
};

Bytes Dword(std::uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// A text with its terminator, or without when `terminated` is false.
Bytes Text(const char* text, bool terminated = true) {
    Bytes bytes(text, text + std::strlen(text));
    if (terminated) bytes.push_back(0);
    return bytes;
}

Bytes Filled(size_t length, unsigned char byte) {
    return Bytes(length, byte);
}

const char* const NumberNames[] = {"Interval", "NumberOfScurrik", "SenseOfSmell", "HideHotkey"};
const char* const FlagNames[] = {"HideIcon", "ActiveBehindWnd", "FeelHunger",     "Adult",
                                 "Draw",     "FlyOverWindow",   "HideFromCapture"};

struct Case {
    const char* name;
    std::vector<Value> values;
    int creatures;        // how many hatch before the save; -1: none within the look
    bool adult;           // the creatures that hatch are grown
    bool trayIcon;        // the tray icon is shown
    std::uint32_t savedInterval;  // 0: any interval of 1 or more
    std::uint32_t savedCount;     // 0: any count from 1 to 20
};

const Case Cases[] = {
    {"Interval 0 reads as 1",
     {{"Interval", REG_DWORD, Dword(0)}, {"NumberOfScurrik", REG_DWORD, Dword(3)}},
     3, false, true, 1, 3},
    {"Interval 0xFFFFFFFF: the first tick is 49 days away",
     {{"Interval", REG_DWORD, Dword(0xFFFFFFFFu)}, {"NumberOfScurrik", REG_DWORD, Dword(3)}},
     -1, false, true, 0xFFFFFFFFu, 3},
    {"a count above twenty is twenty",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(21)}},
     20, false, true, 20, 20},
    {"the largest count is twenty",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(0xFFFFFFFFu)}},
     20, false, true, 20, 20},
    {"count 0: nobody, until the dialog's slider says 1",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(0)}},
     0, false, true, 20, 1},
    {"huge and tiny smell",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(4)},
      {"SenseOfSmell", REG_DWORD, Dword(0xFFFFFFFFu)}, {"FeelHunger", REG_SZ, Text("Yes")}},
     4, false, true, 20, 4},
    {"smell 0",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(4)},
      {"SenseOfSmell", REG_DWORD, Dword(0)}, {"FeelHunger", REG_SZ, Text("Yes")}},
     4, false, true, 20, 4},
    {"numbers as texts replace their low bytes",
     // "20" and its terminator: 0x003032, 12338 ms; "3": 0x0033, 51 creatures, so 20.
     {{"Interval", REG_SZ, Text("20")}, {"NumberOfScurrik", REG_SZ, Text("3")},
      {"SenseOfSmell", REG_SZ, Text("a long text, longer than four bytes")}},
     -1, false, true, 12338, 20},
    {"numbers as short binaries replace their low bytes",
     // 0x1E of the default 500 (0x1F4): 0x11E, 286 ms; one byte 2 of the count.
     {{"Interval", REG_BINARY, {0x1E}}, {"NumberOfScurrik", REG_BINARY, {2}},
      {"SenseOfSmell", REG_BINARY, {}}},
     -1, false, true, 286, 2},
    {"numbers too long keep their defaults",
     {{"Interval", REG_QWORD, Filled(8, 0)}, {"NumberOfScurrik", REG_BINARY, Filled(300, 0xFF)},
      {"SenseOfSmell", REG_MULTI_SZ, {'1', 0, '2', 0, 0}}},
     -1, false, true, 500, 10},
    {"flags of every kind",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(3)},
      {"HideIcon", REG_DWORD, Dword(1)},             // not a text: false
      {"ActiveBehindWnd", REG_SZ, Text("true")},     // too long: false
      {"FeelHunger", REG_EXPAND_SZ, Text("ON")},     // the type is not looked at: true
      {"Adult", REG_SZ, Text("yEs")},                // any case: true
      {"Draw", REG_BINARY, Text("YES", false)},      // no terminator: true
      {"FlyOverWindow", REG_SZ, Text("")}},          // empty: false
     3, true, true, 20, 3},
    {"every value far too long: numbers keep their defaults, flags are off",
     {{"Interval", REG_BINARY, Filled(4096, 1)}, {"NumberOfScurrik", REG_BINARY, Filled(4096, 1)},
      {"SenseOfSmell", REG_BINARY, Filled(4096, 1)}, {"HideIcon", REG_SZ, Filled(4096, 'Y')},
      {"ActiveBehindWnd", REG_BINARY, Filled(4096, 0)}, {"FeelHunger", REG_NONE, Filled(4096, 0)},
      {"Adult", REG_SZ, Filled(4096, 'x')}, {"Draw", REG_MULTI_SZ, Filled(4096, 'a')},
      {"FlyOverWindow", REG_BINARY, Filled(4096, 0xFF)}},
     -1, false, true, 500, 10},
    {"the hotkey as a text and the capture choice far too long",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(2)},
      {"HideHotkey", REG_SZ, Text("Ctrl+Alt+Shift+F9")}, {"HideFromCapture", REG_SZ, Filled(4096, 'Y')}},
     2, false, true, 20, 2},
    {"a hotkey with bits that no hotkey has",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(2)},
      {"HideHotkey", REG_DWORD, Dword(0xFFFFFFFFu)}, {"HideFromCapture", REG_DWORD, Dword(1)}},
     2, false, true, 20, 2},
    {"the icon hidden by a text in capitals",
     {{"Interval", REG_DWORD, Dword(20)}, {"NumberOfScurrik", REG_DWORD, Dword(2)},
      {"HideIcon", REG_SZ, Text("YES")}},
     2, false, false, 20, 2},
};

using HandEdited = ProgramTest;

// The program runs, answers, shows its props, and shows no creature beyond
// the first `most`.
void ExpectSane(const Program& program, int most) {
    ASSERT_TRUE(program.Running());
    EXPECT_TRUE(Answers(MainWindow(), AnswerBoundMs));
    EXPECT_TRUE(Visible(EggWindow()));
    for (int i : VisibleCreatures()) EXPECT_LT(i, most) << "creature " << i << " is out";
}

// Every value as the program writes it: numbers as 4-byte REG_DWORD within
// their ranges (the hotkey a key and its modifier flags, or none), flags as
// "Yes" or "No" with the terminator.
void ExpectCleanValues(const Case& c) {
    for (const char* name : NumberNames) {
        SCOPED_TRACE(name);
        Bytes bytes;
        ASSERT_EQ(static_cast<DWORD>(REG_DWORD), GetRaw(name, bytes));
        ASSERT_EQ(4u, bytes.size());
    }
    std::uint32_t interval = 0;
    std::uint32_t count = 0;
    std::uint32_t smell = 0;
    GetDword("Interval", interval);
    GetDword("NumberOfScurrik", count);
    GetDword("SenseOfSmell", smell);
    EXPECT_GE(interval, 1u);
    if (c.savedInterval) {
        EXPECT_EQ(c.savedInterval, interval);
    }
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, 20u);
    if (c.savedCount) {
        EXPECT_EQ(c.savedCount, count);
    }
    EXPECT_GE(smell, 1u);
    EXPECT_LE(smell, 10u);
    std::uint32_t hotkey = 0;
    GetDword("HideHotkey", hotkey);
    EXPECT_EQ(0u, hotkey & ~0x0FFFu) << std::hex << hotkey;
    for (const char* name : FlagNames) {
        SCOPED_TRACE(name);
        Bytes bytes;
        ASSERT_EQ(static_cast<DWORD>(REG_SZ), GetRaw(name, bytes));
        EXPECT_TRUE(bytes == Text("Yes") || bytes == Text("No"));
    }
}

TEST_F(HandEdited, ValuesStartSanelyAndASaveRewritesThemClean) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        std::printf("Hand-edited: %s\n", c.name);
        ClearSettings();
        for (const Value& v : c.values) PutRaw(v.name, v.type, v.bytes);
        ASSERT_NO_FATAL_FAILURE(StartReady());
        // Start-up is over: the creatures it starts and its icon are there.
        ASSERT_TRUE(program.WaitLoop());

        const int most = c.creatures < 0 ? 20 : c.creatures;
        if (c.creatures > 0) {
            ASSERT_TRUE(WaitFor([&] { return static_cast<int>(VisibleCreatures().size()) == c.creatures; },
                                60000))
                << VisibleCreatures().size() << " out";
        } else if (c.creatures == 0) {
            EXPECT_EQ(1u, ThreadCount(program.ProcessId())) << "no creature runs";
        } else if (c.savedInterval > 1000) {
            // The first tick is seconds away: nobody is out two seconds on.
            Pause(2000);
            EXPECT_TRUE(VisibleCreatures().empty()) << "nobody ticks yet";
        }
        ExpectSane(program, most);
        if (c.creatures > 0) {
            // With Draw on, each move shrinks the window to nothing before it
            // places it again at its size (PlaceWindow's two calls), and a
            // read between the two sees 0: on a loaded machine the worker is
            // often held up just there. So the size is read until it is seen
            // whole, and no read may see another whole size.
            const int expected = c.adult ? 25 : 16;
            int other = 0;
            const bool whole = WaitFor(
                [&] {
                    const RECT r = WindowRect(CreatureWindow(0));
                    const int width = r.right - r.left;
                    if (width != 0 && width != expected) other = width;
                    return width == expected;
                },
                30000);
            EXPECT_TRUE(whole) << "creature 0 is never seen " << expected << " wide";
            EXPECT_EQ(0, other) << "creature 0 seen " << other << " wide";
        }
        EXPECT_EQ(c.trayIcon, ShellHoldsProgramIcon());

        // OK without a change: every value is written.
        const HWND dialog = OpenSettingsDialog(program.ProcessId());
        ASSERT_NE(nullptr, dialog);
        PressButton(dialog, IDOK);
        ASSERT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"设置"));
        ExpectCleanValues(c);
        ExpectSane(program, 20);
        // With a tick period short enough to watch, the saved count runs.
        if (c.savedInterval >= 1 && c.savedInterval <= 100 && c.savedCount) {
            EXPECT_TRUE(WaitFor(
                [&] { return VisibleCreatures().size() == static_cast<size_t>(c.savedCount); }, 60000))
                << VisibleCreatures().size() << " out after the save";
        }

        const Shutdown end =
            WatchShutdown(program, [] { PostMessageA(MainWindow(), WM_COMMAND, SC_CLOSE, 0); });
        EXPECT_EQ(0, end.exitCode);
        EXPECT_LE(end.endedAfterMs, ShutdownBoundMs);
    }
}

}  // namespace
