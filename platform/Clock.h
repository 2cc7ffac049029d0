// The system tick counter: milliseconds, unsigned 32-bit, used only as
// differences; and the same without the time the machine spent asleep,
// where the system can say so; and the wall clock. Tests replace the
// sources to age creatures, and to move the calendar, without waiting.
#pragma once

#include <cstdint>

using TickSource = std::uint32_t (*)();

// Milliseconds of GetTickCount, unless replaced.
std::uint32_t TickNow();

// Milliseconds of the system's unbiased interrupt time, which stands still
// while the machine sleeps (QueryUnbiasedInterruptTime, Windows 7 and
// later), else of GetTickCount; the replaced source where tests replaced
// it. The herd clock's source.
std::uint32_t UnbiasedTickNow();

// Replaces the clock; null restores the system's. For tests only.
void SetTickSource(TickSource source);

// The system time (UTC) in FILETIME units (100 ns since 1601), as
// GetSystemTimeAsFileTime gives it, unless replaced.
using WallClockSource = std::uint64_t (*)();
std::uint64_t WallClockNow();

// Replaces the wall clock; null restores the system's. For tests only.
void SetWallClockSource(WallClockSource source);
