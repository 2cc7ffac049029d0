// The count slider with real worker threads: a raised count starts records
// before the dialog closes, a lowered one is stopped on the stopper while
// the dialog has long closed, and a count changed again while a stop is
// still under way ends with exactly the records below the final count
// running, none of them started twice.
//
// A stop hides the creature's window, which this thread serves only while
// it pumps messages; so a stop stays under way, deterministically, for as
// long as the test does not pump.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "DialogTestSupport.h"
#include "SettingsFixture.h"
#include "app/Shell.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "sim/Scurrik.h"

#include "res/resource.h"

namespace {

class CreatureCount : public SettingsFixture {
protected:
    // The user moves the count slider and presses OK.
    static void ChangeCount(int count) {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetSlider(IDC_COUNT, count);
        dialog.Click(IDOK);
        EXPECT_TRUE(dialog.Closed());
    }

    // Waits, without serving messages, until the stopper has ended the
    // worker of `index` and is held in hiding its window.
    static bool StopUnderWay(int index) {
        return WaitUntil([index] { return !ScurrikTable[index].thread; });
    }

    // The worker thread ids of all records, 0 for none.
    struct WorkerIds {
        DWORD id[ScurrikCount];
        DWORD operator[](int i) const { return id[i]; }
    };
    static WorkerIds Workers() {
        WorkerIds ids = {};
        for (int i = 0; i < ScurrikCount; ++i) ids.id[i] = WorkerId(i);
        return ids;
    }

    // After a shutdown: every record stopped, Unborn and hidden, and an OK
    // that raises the count starts nothing.
    static void ExpectAllStoppedAndNoneStartedAfterwards() {
        for (int i = 0; i < ScurrikCount; ++i) {
            EXPECT_EQ(nullptr, ScurrikTable[i].thread.Load()) << "record " << i;
            EXPECT_EQ(ScurrikState::Unborn, ScurrikTable[i].state.Load()) << "record " << i;
            EXPECT_FALSE(IsWindowVisible(ScurrikTable[i].window)) << "record " << i;
        }
        ChangeCount(12);
        PumpPending();
        EXPECT_TRUE(RunningExactly(0)) << "no start once the shutdown has begun";
    }
};

TEST_F(CreatureCount, RaisedCountStartsTheNewRecordsBeforeTheDialogCloses) {
    StartCreatures(4);
    const WorkerIds before = Workers();
    ChangeCount(7);
    EXPECT_TRUE(RunningExactly(7)) << "on this thread, without pumping";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], WorkerId(i)) << "record " << i << " left as it was";
    EXPECT_EQ(7u, settings.NumberOfScurrik);
    EXPECT_TRUE(PumpUntil([this] { return Settled(7); }));
}

TEST_F(CreatureCount, LoweredCountStopsTheSurplusInOrderWhileTheDialogHasClosed) {
    StartCreatures(10);
    const WorkerIds before = Workers();
    ChangeCount(4);  // returns although record 4's stop cannot finish yet
    ASSERT_TRUE(StopUnderWay(4));
    for (int i = 5; i < 10; ++i) EXPECT_NE(nullptr, ScurrikTable[i].thread.Load()) << "one stop at a time";

    EXPECT_TRUE(PumpUntil([this] { return Settled(4); }));
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9}), hiddenCreatures) << "stopped in ascending order";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], WorkerId(i));
    for (int i = 4; i < 10; ++i) {
        EXPECT_FALSE(IsWindowVisible(ScurrikTable[i].window)) << "record " << i << " hidden";
        EXPECT_EQ(ScurrikState::Unborn, ScurrikTable[i].state.Load());
    }
}

TEST_F(CreatureCount, RaisedDuringAStopRestartsTheStoppedRecordAndKeepsTheOthers) {
    StartCreatures(10);
    const WorkerIds before = Workers();
    ChangeCount(4);
    ASSERT_TRUE(StopUnderWay(4));
    ChangeCount(7);
    // Record 4 is still being stopped and 5 and 6 never were: nothing
    // starts on this thread now.
    EXPECT_EQ(nullptr, ScurrikTable[4].thread.Load());
    EXPECT_EQ(before[5], WorkerId(5));
    EXPECT_EQ(before[6], WorkerId(6));

    EXPECT_TRUE(PumpUntil([this] { return Settled(7); }));
    EXPECT_EQ((std::vector<int>{4, 7, 8, 9}), hiddenCreatures);
    for (int i = 0; i < 7; ++i) {
        if (i == 4) {
            EXPECT_NE(before[4], WorkerId(4)) << "restarted once its stop had finished";
        } else {
            EXPECT_EQ(before[i], WorkerId(i)) << "record " << i << " never stopped";
        }
    }
}

TEST_F(CreatureCount, LoweredRaisedAndLoweredAgainEndsAtTheLastCount) {
    StartCreatures(10);
    const WorkerIds before = Workers();
    ChangeCount(4);
    ASSERT_TRUE(StopUnderWay(4));
    ChangeCount(7);
    ChangeCount(2);
    EXPECT_TRUE(PumpUntil([this] { return Settled(2); }));
    EXPECT_EQ(before[0], WorkerId(0));
    EXPECT_EQ(before[1], WorkerId(1));
    EXPECT_EQ((std::vector<int>{4, 2, 3, 5, 6, 7, 8, 9}), hiddenCreatures);
}

TEST_F(CreatureCount, RaisedAboveTheStopperBeforeItFinishesKeepsEveryRecord) {
    StartCreatures(10);
    ChangeCount(4);
    ASSERT_TRUE(StopUnderWay(4));
    ChangeCount(20);
    EXPECT_TRUE(PumpUntil([this] { return Settled(20); }));
    EXPECT_EQ((std::vector<int>{4}), hiddenCreatures) << "only the stop under way happened";
}

// Quick changes with the stopper running free between them: whatever the
// interleaving, the last count wins and no worker is left behind.
TEST_F(CreatureCount, QuickChangesEndWithExactlyTheLastCount) {
    StartCreatures(10);
    const int counts[] = {3, 15, 1, 20, 6, 12, 2, 9, 9, 4, 18, 1, 7};
    for (int round = 0; round < 3; ++round) {
        for (const int count : counts) {
            ChangeCount(count);
            PumpPending();
        }
        EXPECT_TRUE(PumpUntil([this] { return Settled(7); })) << "round " << round;
    }
}

// The stopper tells the main thread through a message window when a record
// it stopped must run again. Without that window no stopper starts, so that
// no record is left stopped that should run: the records above the count
// run on until the window can be made. A process of its own, whose first
// window of that class cannot be created.
TEST_F(CreatureCount, WithoutItsMessageWindowNoRecordIsLeftStoppedThatShouldRun) {
    if (IsChildTestRun()) GTEST_SKIP() << "run by the parent";
    EXPECT_EQ(0u, RunChildTests(L"CreatureCountWithoutWindow.*"));
}

using CreatureCountWithoutWindow = CreatureCount;

LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) return FALSE;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(CreatureCountWithoutWindow, InChildProcess) {
    if (!IsChildTestRun()) GTEST_SKIP() << "runs in a child process of its own";
    // Registered first, this class is the one the program's window would
    // get, and no window of it can be made.
    WNDCLASSW refusing = {};
    refusing.lpfnWndProc = RefuseCreation;
    refusing.hInstance = GetModuleHandleW(nullptr);
    refusing.lpszClassName = L"ScurrikCount";
    ASSERT_NE(0, RegisterClassW(&refusing));

    StartCreatures(10);
    ChangeCount(4);
    // A stopper would have record 4's stop under way by now.
    WaitUntil([] { return !ScurrikTable[4].thread; }, 1);
    ChangeCount(7);
    PumpUntil([] { return false; }, 1);
    for (int i = 0; i < 7; ++i) {
        const HANDLE worker = ScurrikTable[i].thread;
        EXPECT_TRUE(worker && WaitForSingleObject(worker, 0) == WAIT_TIMEOUT) << "record " << i << " runs";
    }

    // Once the window can be made, the next change applies in full.
    ASSERT_TRUE(UnregisterClassW(L"ScurrikCount", GetModuleHandleW(nullptr)));
    ChangeCount(7);
    EXPECT_TRUE(PumpUntil([this] { return Settled(7); }));
}

// The program's own shutdown (StartShutdown and its thread): it waits for
// the stopper, stops every record that still runs, those above the count
// that no stopper stops included, asks the main window to close, and from
// then on no OK starts a record. The shutdown happens once a run, so each
// case runs in a child process of its own.
TEST_F(CreatureCount, TheShutdownStopsEveryRecordAndEndsAllChanges) {
    if (IsChildTestRun()) GTEST_SKIP() << "run by the parent";
    EXPECT_EQ(0u, RunChildTests(L"CreatureCountShutdown.WithAStopUnderWayAndARestartPending"));
    EXPECT_EQ(0u, RunChildTests(L"CreatureCountShutdown.WithRecordsAboveTheCountThatNoStopperStops"));
}

using CreatureCountShutdown = CreatureCount;

TEST_F(CreatureCountShutdown, WithAStopUnderWayAndARestartPending) {
    if (!IsChildTestRun()) GTEST_SKIP() << "runs in a child process of its own";
    StartCreatures(10);
    ChangeCount(4);
    ASSERT_TRUE(StopUnderWay(4));
    ChangeCount(7);  // record 4 waits for a restart
    mainWindowClosed = false;
    StartShutdown();
    EXPECT_TRUE(PumpUntil([] { return mainWindowClosed; })) << "the shutdown asks the window to close";
    EXPECT_TRUE(PumpUntil([this] { return Settled(0); })) << "no worker outlives the shutdown";
    ExpectAllStoppedAndNoneStartedAfterwards();
}

TEST_F(CreatureCountShutdown, WithRecordsAboveTheCountThatNoStopperStops) {
    if (!IsChildTestRun()) GTEST_SKIP() << "runs in a child process of its own";
    StartCreatures(10);
    // The count lowered by an OK just as the shutdown began: the dialog made
    // no stopper for it, and records 4 to 9 still run.
    settings.NumberOfScurrik = 4;
    mainWindowClosed = false;
    StartShutdown();
    EXPECT_TRUE(PumpUntil([] { return mainWindowClosed; }));
    EXPECT_TRUE(PumpUntil([this] { return Settled(0); }));
    ExpectAllStoppedAndNoneStartedAfterwards();
}

}  // namespace
