// The roster and each record's worker thread: start, wake, stop, and the
// lookup of a record by its window. A worker ticking an Unborn record draws
// exactly one random number per tick (and hatches on one draw in sixteen),
// so the generator's seed tells how many ticks ran.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Random.h"
#include "settings/Settings.h"
#include "sim/ScreenBounds.h"
#include "sim/Scurrik.h"

namespace {

// Steps of the generator from `from` to `to`, or -1 if not within `limit`.
int DrawsBetween(std::uint32_t from, std::uint32_t to, int limit = 100000) {
    for (int n = 0; n <= limit; ++n) {
        if (from == to) return n;
        from = NextRandomSeed(from);
    }
    return -1;
}

// A seed whose next `count` draws none hatch (none is 0 mod 16).
std::uint32_t SeedWithoutHatching(int count) {
    for (std::uint32_t seed = 1;; ++seed) {
        std::uint32_t s = seed;
        bool hatches = false;
        for (int i = 0; i < count && !hatches; ++i) {
            s = NextRandomSeed(s);
            hatches = RandomOfSeed(s) % 16 == 0;
        }
        if (!hatches) return seed;
    }
}

bool Signalled(HANDLE event) {
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

bool ThreadEnded(HANDLE thread) {
    return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

// Waits up to ten seconds for the generator to move past `seed`.
bool WaitForDraw(std::uint32_t seed) {
    for (int i = 0; i < 1000 && RandomSeed() == seed; ++i) Sleep(10);
    return RandomSeed() != seed;
}

class Worker : public ::testing::Test {
protected:
    void SetUp() override {
        settings.Interval = 1000000;  // no time-out during a test
        record = &ScurrikTable[19];
    }
    void TearDown() override {
        StopAndClose();
        settings.Interval = 500;
    }
    void StopAndClose() {
        const HANDLE worker = record->thread;
        record->Stop();
        if (worker) CloseHandle(worker);
    }
    Scurrik* record = nullptr;
};

TEST(Roster, SharedObjectsExistWithTheRecords) {
    EXPECT_EQ(ScurrikCount, SharedUsers);
    ASSERT_NE(nullptr, screenBounds);
    // The lock exists: a worker-free enter and leave.
    EnterCriticalSection(&WindowLock);
    LeaveCriticalSection(&WindowLock);
    // Every field of every record starts at zero.
    for (const Scurrik& s : ScurrikTable) {
        EXPECT_EQ(nullptr, s.thread.Load());
        EXPECT_EQ(ScurrikState::Unborn, s.state.Load());
        EXPECT_EQ(0, s.x.Load());
        EXPECT_EQ(0u, s.tickInterval.Load());
        EXPECT_EQ(nullptr, s.window.Load());
        EXPECT_EQ(0, s.scale.Load());
    }
}

#if defined(_WIN32) && !defined(_WIN64)
TEST(Roster, RecordIsTwentySixWords) {
    EXPECT_EQ(26u * 4u, sizeof(Scurrik));
}
#endif

TEST_F(Worker, StartCreatesEventsAndAnIdleWorkerThatWaitsForItsPeriod) {
    settings.Interval = 1234;
    record->Start();
    EXPECT_EQ(1234u, record->tickInterval.Load());
    ASSERT_NE(nullptr, record->thread.Load());
    ASSERT_NE(nullptr, record->stopEvent.Load());
    ASSERT_NE(nullptr, record->startleEvent.Load());
    EXPECT_EQ(THREAD_PRIORITY_IDLE, GetThreadPriority(record->thread));
    EXPECT_FALSE(Signalled(record->stopEvent));
    EXPECT_FALSE(ThreadEnded(record->thread));
}

TEST_F(Worker, AStartleTicksAtOnceAndOnlyOnce) {
    const std::uint32_t seed = SeedWithoutHatching(4);
    SeedRandom(seed);
    record->Start();
    Sleep(100);
    EXPECT_EQ(seed, RandomSeed()) << "no tick before the period is over";
    SetEvent(record->startleEvent);
    ASSERT_TRUE(WaitForDraw(seed));
    Sleep(200);
    EXPECT_EQ(1, DrawsBetween(seed, RandomSeed()));
    SetEvent(record->startleEvent);
    ASSERT_TRUE(WaitForDraw(NextRandomSeed(seed)));
    Sleep(200);
    EXPECT_EQ(2, DrawsBetween(seed, RandomSeed()));
}

TEST_F(Worker, TicksRepeatAtItsOwnPeriod) {
    settings.Interval = 5;
    const std::uint32_t seed = SeedWithoutHatching(1);
    SeedRandom(seed);
    record->Start();
    for (int i = 0; i < 1000 && DrawsBetween(seed, RandomSeed(), 1000) < 3; ++i) Sleep(10);
    EXPECT_GE(DrawsBetween(seed, RandomSeed(), 100000), 3);
}

TEST_F(Worker, StopEndsTheWorkerAndLeavesItsHandleOpen) {
    record->Start();
    const HANDLE worker = record->thread;
    record->state.Exchange(ScurrikState::Walking);
    record->Stop();
    EXPECT_EQ(nullptr, record->thread.Load());
    EXPECT_EQ(ScurrikState::Unborn, record->state.Load());
    EXPECT_TRUE(Signalled(record->stopEvent));
    // The handle is still valid: waiting on it reports the ended thread.
    EXPECT_TRUE(ThreadEnded(worker));
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeThread(worker, &code));
    EXPECT_EQ(0u, code);
    CloseHandle(worker);
}

TEST(Roster, EveryTickPeriodIsAFiniteWait) {
    EXPECT_EQ(1u, TickWait(1));
    EXPECT_EQ(500u, TickWait(500));
    EXPECT_EQ(0xFFFFFFFEu, TickWait(0xFFFFFFFEu));
    // An Interval of 0xFFFFFFFF is a period of 49.7 days, not for ever.
    EXPECT_NE(INFINITE, TickWait(0xFFFFFFFFu));
    EXPECT_EQ(0xFFFFFFFEu, TickWait(0xFFFFFFFFu));
}

TEST_F(Worker, ARequestedStopEndsTheWorkerWithoutWaitingForIt) {
    // What a stopper with many records to stop does first for each of them.
    record->Start();
    const HANDLE worker = record->thread;
    record->state.Exchange(ScurrikState::Walking);
    record->RequestStop();
    EXPECT_TRUE(Signalled(record->stopEvent));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker, 10000));
    // The record is left to Stop, which then waits for nothing.
    EXPECT_EQ(worker, record->thread.Load());
    EXPECT_EQ(ScurrikState::Walking, record->state.Load());
    StopAndClose();
    EXPECT_EQ(ScurrikState::Unborn, record->state.Load());

    Scurrik& fresh = ScurrikTable[18];
    ASSERT_EQ(nullptr, fresh.thread.Load());
    fresh.RequestStop();  // nothing to tell
    EXPECT_EQ(nullptr, fresh.thread.Load());
}

TEST_F(Worker, AStopAndAStartleTogetherEndTheLoopWithoutATick) {
    // Both events set before the loop waits: the stop is reported first.
    record->Start();
    StopAndClose();
    SetEvent(record->stopEvent);
    SetEvent(record->startleEvent);
    const std::uint32_t seed = RandomSeed();
    EXPECT_EQ(0u, record->Run());
    EXPECT_EQ(seed, RandomSeed());
    // The startle is still pending: the stop consumed nothing but itself.
    EXPECT_TRUE(Signalled(record->startleEvent));
}

TEST_F(Worker, StartAfterStopReusesBothEventsAndTakesTheCurrentInterval) {
    record->Start();
    const HANDLE stop = record->stopEvent;
    const HANDLE startle = record->startleEvent;
    StopAndClose();
    settings.Interval = 777;
    record->Start();
    EXPECT_EQ(stop, record->stopEvent.Load());
    EXPECT_EQ(startle, record->startleEvent.Load());
    EXPECT_FALSE(Signalled(record->stopEvent));
    EXPECT_EQ(777u, record->tickInterval.Load());
    EXPECT_FALSE(ThreadEnded(record->thread));
    EXPECT_EQ(ScurrikState::Unborn, record->state.Load());
}

TEST_F(Worker, StopOfANeverStartedRecordWaitsForNothingAndHidesItsWindow) {
    Scurrik& fresh = ScurrikTable[18];
    ASSERT_EQ(nullptr, fresh.thread.Load());
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "creature", WS_POPUP | WS_VISIBLE,
                                        10, 10, 16, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    fresh.window = window;
    fresh.state.Exchange(ScurrikState::Walking);
    fresh.Stop();
    EXPECT_EQ(ScurrikState::Unborn, fresh.state.Load());
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(nullptr, fresh.thread.Load());
    fresh.window = nullptr;
    DestroyWindow(window);
}

TEST_F(Worker, StopFromAnotherThreadWhileTheMainThreadStartlesIsRaceFree) {
    settings.Interval = 1;
    for (int round = 0; round < 20; ++round) {
        record->Start();
        std::atomic<bool> stopped{false};
        const HANDLE worker = record->thread;
        std::thread stopper([&] {
            Sleep(static_cast<DWORD>(round % 5));
            record->Stop();
            stopped = true;
        });
        while (!stopped) {
            SetEvent(record->startleEvent);
            record->pauseTicks = 0;
            Sleep(0);
        }
        stopper.join();
        EXPECT_TRUE(ThreadEnded(worker));
        CloseHandle(worker);
        EXPECT_EQ(ScurrikState::Unborn, record->state.Load());
    }
}

class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < ScurrikCount; ++i) {
            windows.push_back(CreateWindowExA(0, "STATIC", "creature", WS_POPUP, 0, 0, 1, 1,
                                              nullptr, nullptr, nullptr, nullptr));
            ScurrikTable[i].window = windows.back();
        }
        other = CreateWindowExA(0, "STATIC", "other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    }
    void TearDown() override {
        for (int i = 0; i < ScurrikCount; ++i) {
            ScurrikTable[i].window = nullptr;
            DestroyWindow(windows[static_cast<size_t>(i)]);
        }
        DestroyWindow(other);
    }
    std::vector<HWND> windows;
    HWND other = nullptr;
};

TEST_F(Lookup, FindsEveryCreatureWindowWithNoWorkerRunning) {
    settings.NumberOfScurrik = 0;
    for (int i = 0; i < ScurrikCount; ++i) {
        EXPECT_EQ(i, FindScurrikByWindow(windows[static_cast<size_t>(i)]));
        EXPECT_EQ(i, FindScurrikByWindow(windows[static_cast<size_t>(i)])) << "asked again";
    }
    settings.NumberOfScurrik = 10;
}

TEST_F(Lookup, NullAndForeignWindowsAreNeverFound) {
    EXPECT_EQ(-1, FindScurrikByWindow(nullptr));
    EXPECT_EQ(5, FindScurrikByWindow(windows[5]));
    EXPECT_EQ(-1, FindScurrikByWindow(other));
    EXPECT_EQ(-1, FindScurrikByWindow(other));
    EXPECT_EQ(-1, FindScurrikByWindow(nullptr));
    // The cache still answers for the window it holds.
    EXPECT_EQ(5, FindScurrikByWindow(windows[5]));
}

TEST_F(Lookup, ConcurrentLookupsNeverAnswerWithAnotherWindowsIndex) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 20000; ++n) {
                const int i = (n * 7 + t * 3) % ScurrikCount;
                if (FindScurrikByWindow(windows[static_cast<size_t>(i)]) != i) ++wrong;
                if (n % 5 == 0 && FindScurrikByWindow(other) != -1) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
