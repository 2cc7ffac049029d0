#include "platform/Clock.h"

#include <windows.h>

#include <atomic>

namespace {

std::uint32_t SystemTicks() {
    return GetTickCount();
}

// Written by tests on their own thread before the workers that read it start.
std::atomic<TickSource> tickSource{&SystemTicks};

}  // namespace

std::uint32_t TickNow() {
    return tickSource.load(std::memory_order_relaxed)();
}

void SetTickSource(TickSource source) {
    tickSource.store(source ? source : &SystemTicks, std::memory_order_relaxed);
}
