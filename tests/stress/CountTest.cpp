// The creature count changed in the settings dialog many times in quick
// succession, alone and under a storm of clicks on creatures in every state:
// afterwards exactly NumberOfScurrik creatures run (their windows are the
// only ones shown, all of them hatched, one worker thread each), the
// registry holds the last count, and the shutdown is clean.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Stress.h"
#include "res/resource.h"

namespace {

using namespace e2e;
using namespace stress;

// Threads of the program besides its workers: the main thread. Wine adds
// none of its own to a process like this one (measured: 21 threads with
// twenty creatures, 1 with none).
constexpr DWORD ThreadsBesideWorkers = 1;

class Count : public ProgramTest {
protected:
    void StartWith(std::uint32_t count, std::uint32_t interval) {
        PutDword("NumberOfScurrik", count);
        PutDword("Interval", interval);
        PutText("Adult", "Yes");
        PutText("FeelHunger", "No");  // nobody starves or crowds at the bread
        ASSERT_NO_FATAL_FAILURE(StartReady());
    }

    DWORD Threads() const { return ThreadCount(program.ProcessId()); }

    // Exactly records 0 to count - 1 are out, each with its one worker, and
    // it stays so for two seconds (clicks still queued may strike one last
    // creature, which then dies and hatches again first).
    void ExpectExactly(int count) {
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) expected.push_back(i);
        const DWORD workers = ThreadsBesideWorkers + static_cast<DWORD>(count);
        const bool settled = HoldsSteadily(
            [&] { return VisibleCreatures() == expected && Threads() == workers; }, 2000, 90000);
        std::string shown;
        for (int i : VisibleCreatures()) shown += std::to_string(i) + " ";
        EXPECT_TRUE(settled) << count << " expected; shown: " << shown << "; threads: " << Threads();
        std::uint32_t stored = 0;
        EXPECT_TRUE(GetDword("NumberOfScurrik", stored));
        EXPECT_EQ(static_cast<std::uint32_t>(count), stored) << "the registry holds the last count";
    }

    void ExpectCleanShutdown() {
        const Shutdown end =
            WatchShutdown(program, [] { PostMessageA(MainWindow(), WM_COMMAND, SC_CLOSE, 0); });
        EXPECT_EQ(0, end.exitCode);
        EXPECT_LE(end.endedAfterMs, ShutdownBoundMs);
        EXPECT_GE(end.endedAfterMs, 0);
        EXPECT_FALSE(end.creatureShownAfterMain);
        std::printf("  shutdown ended after %lld ms\n", end.endedAfterMs);
    }
};

// The counts to go through: the extremes in turn with values between them,
// from a fixed sequence so that a failure can be replayed.
std::vector<int> CountSequence(int length) {
    std::vector<int> counts;
    std::uint32_t seed = 12345;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int between = 1 + static_cast<int>((seed >> 16) % 20);
        counts.push_back(i % 3 == 0 ? 20 : i % 3 == 1 ? 1 : between);
    }
    return counts;
}

TEST_F(Count, MovedBetweenOneAndTwentyInQuickSuccession) {
    StartWith(10, 50);
    const std::vector<int> counts = CountSequence(ByForm(30, 300));
    for (size_t i = 0; i < counts.size(); ++i) {
        ASSERT_TRUE(ChangeCount(program.ProcessId(), counts[i])) << "change " << i;
        ASSERT_TRUE(program.Running());
        ASSERT_TRUE(Answers(MainWindow(), AnswerBoundMs)) << "change " << i;
    }
    std::printf("Count changed %zu times, last to %d\n", counts.size(), counts.back());
    ExpectExactly(counts.back());
    // And once more from there, to either side.
    ASSERT_TRUE(ChangeCount(program.ProcessId(), counts.back() > 10 ? 3 : 17));
    ExpectExactly(counts.back() > 10 ? 3 : 17);
    ExpectCleanShutdown();
}

// One click at a point, as quick as SendInput can make it.
void QuickClick(int x, int y) {
    SetCursorPos(x, y);
    INPUT input[3] = {};
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, input, sizeof(INPUT));
}

// Whether a point lies on or near a dialog on the screen. A creature under
// the point may walk or fly off before the click lands, and the click would
// then go to the dialog (the tray box ticked, a button pressed).
bool NearADialog(POINT point) {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w;
         w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
        if (!IsWindowVisible(w)) continue;
        RECT around = WindowRect(w);
        InflateRect(&around, 40, 40);
        if (PtInRect(&around, point)) return true;
    }
    return false;
}

// Clicks the visible creatures in turn for `ms`, one click every 250 ms
// (the program holds every creature still for 300 ms after a click, so
// faster clicks would only pile up). Answers the clicks made and counts the
// fast moves seen (flights and spray runs) into `fastMoves`.
int Storm(DWORD ms, int& fastMoves) {
    int clicks = 0;
    RECT last[20] = {};
    const DWORD start = GetTickCount();
    size_t next = 0;
    while (GetTickCount() - start < ms) {
        const std::vector<int> out = VisibleCreatures();
        for (int i : out) {
            const RECT r = WindowRect(CreatureWindow(i));
            const int moved = std::max(std::abs(r.left - last[i].left), std::abs(r.top - last[i].top));
            if (moved == 10 || moved == 14) ++fastMoves;  // an adult's fast step
            last[i] = r;
        }
        if (!out.empty()) {
            // Only where the creature itself is under the point, and away
            // from the dialog.
            const HWND target = CreatureWindow(out[next++ % out.size()]);
            const RECT r = WindowRect(target);
            const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            if (WindowFromPoint(centre) == target && !NearADialog(centre)) {
                QuickClick(centre.x, centre.y);
                ++clicks;
            }
        }
        Pause(250);
    }
    return clicks;
}

// A storm, and as such not deterministic in what it meets: which creatures
// are walking, flying, struck (in their ending sequence) or unborn at the
// moment a count change lands depends on the program's random draws (fates,
// take-offs), on where the creatures are when a click is made and on the
// scheduler, none of which the test can hold still without changing what
// it exercises. So a count fault that shows only in one such coincidence
// (a record stopped inside its ending sequence, a stop still under way when
// the count rises) is caught by some runs and not by others. Those
// coincidences are made deterministically, each on its own, by unit tests:
// a stop inside each ending sequence (tests/unit/sim/EndSequenceTest.cpp),
// a count raised during a stop, lowered and raised again, quick changes,
// the shutdown with a stop under way (tests/unit/dialogs/CreatureCountTest.cpp);
// this test looks for what they did not foresee. What it asserts holds whatever the storm met, and every wait in
// it is a liveness bound on the state it waits for: the dialog gone, the
// count settled for two seconds.
TEST_F(Count, ChangedWhileCreaturesInEveryStateAreClicked) {
    PutText("FlyOverWindow", "Yes");  // fliers are topmost, easy to hit
    StartWith(20, 40);
    const int cycles = ByForm(2, 12);
    const std::vector<int> counts = CountSequence(cycles * 3);
    int clicks = 0;
    int fastMoves = 0;
    DWORD mostThreads = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        // Under a window over the egg the newly hatched rest, so that once
        // it goes they may take off.
        const RECT egg = WindowRect(EggWindow());
        const HWND cover = CreateCoverWindow(egg.left - 120, egg.top - 120, 256, 256);
        Pause(5000);
        DestroyWindow(cover);
        for (int change = 0; change < 3; ++change) {
            clicks += Storm(1500, fastMoves);
            // The dialog opens; the clicks go on while it is open.
            const HWND dialog = OpenSettingsDialog(program.ProcessId());
            ASSERT_NE(nullptr, dialog);
            clicks += Storm(700, fastMoves);
            SetTrackbar(dialog, IDC_COUNT, counts[static_cast<size_t>(cycle * 3 + change)]);
            PressButton(dialog, IDOK);
            clicks += Storm(300, fastMoves);
            ASSERT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"设置", 60000));
            mostThreads = std::max(mostThreads, Threads());
            ASSERT_TRUE(program.Running());
        }
    }
    std::printf("Click storm: %d clicks in %d cycles, %d fast moves seen, at most %lu threads; "
                "last count %d\n",
                clicks, cycles, fastMoves, mostThreads, counts.back());
    // Twenty workers, and at most the stopper of a lowered count beside them.
    EXPECT_LE(mostThreads, ThreadsBesideWorkers + 20 + 1);
    // Every struck creature finishes its ending sequence and hatches again,
    // or stays Unborn and hidden above the count.
    ExpectExactly(counts.back());
    ExpectCleanShutdown();
}

}  // namespace
