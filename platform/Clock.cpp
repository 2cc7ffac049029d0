#include "platform/Clock.h"

#include <windows.h>

#include <atomic>

#include "platform/SystemLibrary.h"

namespace {

using UnbiasedTime = BOOL(WINAPI*)(PULONGLONG);

// QueryUnbiasedInterruptTime, looked up on kernel32 (loaded in every
// process) so that the program still starts where it is missing.
UnbiasedTime FindUnbiasedTime() {
    return LookUpEntry<UnbiasedTime>(GetModuleHandleW(L"kernel32.dll"), "QueryUnbiasedInterruptTime");
}

std::uint32_t SystemTicks() {
    return GetTickCount();
}

// Written by tests on their own thread before the workers that read it start.
std::atomic<TickSource> tickSource{&SystemTicks};

std::uint64_t SystemWallClock() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Written by tests, read by the main thread (the hide's end and its tip).
std::atomic<WallClockSource> wallClockSource{&SystemWallClock};

}  // namespace

std::uint32_t TickNow() {
    return tickSource.load(std::memory_order_relaxed)();
}

void SetTickSource(TickSource source) {
    tickSource.store(source ? source : &SystemTicks, std::memory_order_relaxed);
}

// The interrupt time is in units of 100 ns; its milliseconds cut to 32 bits
// wrap round like GetTickCount's, and only differences are used. A test's
// source stands for both clocks.
std::uint32_t UnbiasedTickNow() {
    if (tickSource.load(std::memory_order_relaxed) != &SystemTicks) return TickNow();
    static const UnbiasedTime unbiased = FindUnbiasedTime();
    ULONGLONG units = 0;
    if (unbiased && unbiased(&units)) return static_cast<std::uint32_t>(units / 10000u);
    return GetTickCount();
}

std::uint64_t WallClockNow() {
    return wallClockSource.load(std::memory_order_relaxed)();
}

void SetWallClockSource(WallClockSource source) {
    wallClockSource.store(source ? source : &SystemWallClock, std::memory_order_relaxed);
}
