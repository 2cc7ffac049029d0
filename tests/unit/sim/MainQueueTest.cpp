// The workers' turn behind the main thread's posted messages: when a mark
// goes out, when a worker holds, and what ends a hold. The test thread is the
// main thread; the clock is the test's. A stop request that is already set
// tells a hold from none without waiting: a worker that holds returns at
// once with false, one that goes on returns true.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/MainWindowIds.h"
#include "platform/Clock.h"
#include "sim/MainQueue.h"

namespace {

std::uint32_t fakeNow = 0;
std::uint32_t FakeClock() {
    return fakeNow;
}

LRESULT CALLBACK MarkWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MainQueueMarkMsg) {
        MainQueueReached(wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class MainQueue : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = MarkWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MainQueueTestWindow";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "MainQueueTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
        ASSERT_NE(nullptr, window);
        stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SetTickSource(FakeClock);
        fakeNow = 100000;
        WatchMainQueue(window);
    }

    void TearDown() override {
        WatchMainQueue(nullptr);
        SetTickSource(nullptr);
        CloseHandle(stop);
        DestroyWindow(window);
    }

    // The marks waiting in the queue, by number, left there.
    std::vector<WPARAM> Waiting() const {
        std::vector<WPARAM> marks;
        std::vector<MSG> taken;
        MSG message;
        while (PeekMessageA(&message, window, MainQueueMarkMsg, MainQueueMarkMsg, PM_REMOVE)) {
            marks.push_back(message.wParam);
            taken.push_back(message);
        }
        for (const MSG& m : taken) PostMessageA(window, m.message, m.wParam, m.lParam);
        return marks;
    }

    // The main thread reaches every message waiting for it.
    void Reach() const {
        MSG message;
        while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }

    // Whether a worker at `now` would hold (it returns false on the stop
    // that is set already) or go on.
    bool HoldsAt(std::uint32_t now) {
        fakeNow = now;
        SetEvent(stop);
        const bool held = !AwaitMainQueue(stop);
        ResetEvent(stop);
        return held;
    }

    HWND window = nullptr;
    HANDLE stop = nullptr;
};

TEST_F(MainQueue, AMarkGoesOutAtMostOnceAPeriodAndOnlyOneWaitsAtATime) {
    EXPECT_FALSE(HoldsAt(100100));
    EXPECT_TRUE(Waiting().empty()) << "100 ms after the start: too early for a mark";
    EXPECT_FALSE(HoldsAt(100250));
    const std::vector<WPARAM> first = Waiting();
    ASSERT_EQ(1u, first.size()) << "250 ms: a mark";
    EXPECT_FALSE(HoldsAt(100300));
    EXPECT_EQ(1u, Waiting().size()) << "no second mark while the first waits";
    Reach();
    EXPECT_FALSE(HoldsAt(100400));
    EXPECT_TRUE(Waiting().empty()) << "150 ms after the last mark";
    EXPECT_FALSE(HoldsAt(100500));
    const std::vector<WPARAM> second = Waiting();
    ASSERT_EQ(1u, second.size()) << "a period after the last mark";
    EXPECT_NE(first[0], second[0]);
}

TEST_F(MainQueue, WorkersHoldWhileAMarkHasWaitedTooLongAndGoOnOnceItIsReached) {
    EXPECT_FALSE(HoldsAt(100250));
    ASSERT_EQ(1u, Waiting().size());
    EXPECT_FALSE(HoldsAt(100349)) << "waited 99 ms";
    EXPECT_TRUE(HoldsAt(100351)) << "waited 101 ms";
    EXPECT_TRUE(HoldsAt(105000));
    // A mark of another number, from elsewhere, is not the one that waits.
    MSG real;
    ASSERT_TRUE(PeekMessageA(&real, window, MainQueueMarkMsg, MainQueueMarkMsg, PM_REMOVE));
    PostMessageA(window, MainQueueMarkMsg, real.wParam + 1000, 0);
    Reach();
    EXPECT_TRUE(HoldsAt(105001)) << "a mark of another number ended the hold";
    PostMessageA(window, MainQueueMarkMsg, real.wParam, 0);
    Reach();
    EXPECT_FALSE(HoldsAt(105002)) << "reached: the workers go on";
}

// A mark that never comes (refused, or taken by a loop that does not pass it
// on) holds a worker once for the longest hold; then another goes out.
TEST_F(MainQueue, AHoldEndsAfterTheLongestWaitAndAnotherMarkGoesOut) {
    EXPECT_FALSE(HoldsAt(100250));
    const std::vector<WPARAM> first = Waiting();
    ASSERT_EQ(1u, first.size());
    fakeNow = 100400;
    EXPECT_TRUE(AwaitMainQueue(stop)) << "no stop came";
    const std::vector<WPARAM> marks = Waiting();
    ASSERT_EQ(2u, marks.size()) << "another mark after the hold";
    EXPECT_FALSE(HoldsAt(100450)) << "the new mark has waited 50 ms";
    Reach();
    EXPECT_FALSE(HoldsAt(100600));
}

}  // namespace
