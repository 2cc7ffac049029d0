// The system tick counter: milliseconds, unsigned 32-bit, used only as
// differences. It does not count time that the machine spent asleep where
// the system can say so. Tests replace the source to age creatures without
// waiting.
#pragma once

#include <cstdint>

using TickSource = std::uint32_t (*)();

// Milliseconds of the system's unbiased interrupt time, which stands still
// while the machine sleeps (QueryUnbiasedInterruptTime, Windows 7 and
// later), else of GetTickCount; unless replaced.
std::uint32_t TickNow();

// Replaces the clock; null restores the system's. For tests only.
void SetTickSource(TickSource source);
