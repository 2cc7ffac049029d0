// Giving back a new thread's unused stack: what the thread has on its stack
// survives, the whole stack stays usable afterwards, and under Wine (which
// clears some 960 KB of every new thread's stack) the pages are given back.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/ThreadStack.h"

namespace {

// Fills a frame of 8 KB, goes `depth` frames deeper, and checks on the way
// back that every frame still holds what it was given.
bool UseStack(unsigned depth) {
    volatile unsigned char frame[8192];
    for (std::size_t i = 0; i < sizeof frame; ++i) frame[i] = static_cast<unsigned char>(i + depth);
    const bool deeper = depth == 0 || UseStack(depth - 1);
    for (std::size_t i = 0; i < sizeof frame; ++i) {
        if (frame[i] != static_cast<unsigned char>(i + depth)) return false;
    }
    return deeper;
}

struct Outcome {
    bool outerFrameIntact = false;
    bool deepStackUsable = false;
};

bool ReleaseBelow(const volatile unsigned char* outer, std::size_t size) {
    ReleaseUnusedStack();
    for (std::size_t i = 0; i < size; ++i) {
        if (outer[i] != static_cast<unsigned char>(i * 7)) return false;
    }
    return true;
}

DWORD WINAPI ReleaseAndUse(void* parameter) {
    Outcome& outcome = *static_cast<Outcome*>(parameter);
    volatile unsigned char outer[4096];
    for (std::size_t i = 0; i < sizeof outer; ++i) outer[i] = static_cast<unsigned char>(i * 7);
    outcome.outerFrameIntact = ReleaseBelow(outer, sizeof outer);
    // About 640 KB deep: well into the pages just given back.
    outcome.deepStackUsable = UseStack(80u);
    return 0;
}

Outcome RunOnNewThread(SIZE_T stackReserve) {
    Outcome outcome;
    const HANDLE thread = CreateThread(nullptr, stackReserve, ReleaseAndUse, &outcome,
                                       stackReserve ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0,
                                       nullptr);
    EXPECT_NE(thread, nullptr);
    if (thread) {
        EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    return outcome;
}

TEST(ThreadStack, TheCallersFramesSurviveAndTheWholeStackStaysUsable) {
    for (const SIZE_T reserve : {SIZE_T{0}, SIZE_T{1024 * 1024}, SIZE_T{4 * 1024 * 1024}}) {
        const Outcome outcome = RunOnNewThread(reserve);
        EXPECT_TRUE(outcome.outerFrameIntact) << "stack reserve " << reserve;
        EXPECT_TRUE(outcome.deepStackUsable) << "stack reserve " << reserve;
    }
}

// Threads that stay parked after starting, with or without giving back:
// each reports on `ready` once it has done so, then waits for `go`.
struct Parked {
    bool release;
    HANDLE ready;  // a semaphore, released once by each thread
    HANDLE go;
};

DWORD WINAPI Park(void* parameter) {
    const Parked& parked = *static_cast<const Parked*>(parameter);
    if (parked.release) ReleaseUnusedStack();
    ReleaseSemaphore(parked.ready, 1, nullptr);
    WaitForSingleObject(parked.go, INFINITE);
    return 0;
}

SIZE_T ResidentPrivateWith(bool release, int threads) {
    Parked parked = {release, CreateSemaphoreA(nullptr, 0, threads, nullptr),
                     CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::vector<HANDLE> handles;
    for (int i = 0; i < threads; ++i) {
        handles.push_back(CreateThread(nullptr, 0, Park, &parked, 0, nullptr));
    }
    // Measured once every thread has started and given back (or not) what
    // it was going to: the stack a thread has is the stack it keeps.
    int ready = 0;
    while (ready < threads && WaitForSingleObject(parked.ready, 30000) == WAIT_OBJECT_0) ++ready;
    EXPECT_EQ(threads, ready) << "threads that reported";
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    SetEvent(parked.go);
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, 30000);
    for (const HANDLE h : handles) CloseHandle(h);
    CloseHandle(parked.go);
    CloseHandle(parked.ready);
    return counters.PagefileUsage;
}

// Wine answers PagefileUsage with the process's resident anonymous memory.
TEST(ThreadStack, UnderWineTheClearedStackOfEachThreadIsGivenBack) {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) {
        GTEST_SKIP() << "Windows commits a new stack page by page; nothing to give back";
    }
    constexpr int Threads = 8;
    const SIZE_T kept = ResidentPrivateWith(false, Threads);
    const SIZE_T released = ResidentPrivateWith(true, Threads);
    EXPECT_LT(released + Threads * 512 * 1024, kept)
        << "kept " << kept / 1024 << " KB, released " << released / 1024 << " KB";
}

}  // namespace
