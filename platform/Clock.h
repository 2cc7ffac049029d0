// The system tick counter: milliseconds, unsigned 32-bit, used only as
// differences; and the same without the time the machine spent asleep,
// where the system can say so. Tests replace the source to age creatures
// without waiting.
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
