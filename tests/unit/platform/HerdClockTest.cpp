// The herd clock on the system's own clocks (no tick source put in): it runs
// at the rate of the tick counter, whichever clock the system gives it, so a
// life lasts as long as its settings say.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/HerdClock.h"

namespace {

// The slack of one reading of either clock at each end: both move in steps
// of the system timer's period (up to 15.6 ms on Windows).
constexpr std::uint32_t Slack = 40;

// The herd clock's span is read inside the tick counter's, so it can be no
// longer than that one (and no shorter than the sleep between), however
// long the machine keeps this thread from running. A clock in the wrong unit
// (the interrupt time's 100 ns taken for tenths of a millisecond) runs ten
// times as fast.
TEST(HerdClock, RunsAtTheTickCountersRate) {
    ASSERT_NE(nullptr, GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryUnbiasedInterruptTime"))
        << "the system has the unbiased interrupt time, the clock the herd follows where it exists";
    ASSERT_FALSE(HerdClockStopped());
    constexpr DWORD Span = 400;
    const DWORD ticksBefore = GetTickCount();
    const std::uint32_t herdBefore = HerdNow();
    Sleep(Span);
    const std::uint32_t herdAfter = HerdNow();
    const DWORD ticksAfter = GetTickCount();
    const std::uint32_t herd = herdAfter - herdBefore;
    const std::uint32_t ticks = ticksAfter - ticksBefore;
    EXPECT_LE(herd, ticks + Slack) << "herd clock " << herd << " ms while the tick counter ran " << ticks;
    EXPECT_GE(herd + Slack, Span) << "herd clock " << herd << " ms across a sleep of " << Span;
}

}  // namespace
