// The system tick counter: milliseconds, unsigned 32-bit, used only as
// differences. Tests replace the source to age creatures without waiting.
#pragma once

#include <cstdint>

using TickSource = std::uint32_t (*)();

// Milliseconds of the system tick counter (GetTickCount unless replaced).
std::uint32_t TickNow();

// Replaces the clock; null restores the system's. For tests only.
void SetTickSource(TickSource source);
