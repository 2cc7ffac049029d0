/*
 * Walks the stack's reservation upward from its lowest address, one region at a time, and resets
 * the committed pages up to a limit under the current frame. The stack grows down, so the contents
 * below that limit are not in use.
 */
#include "platform/ThreadStack.h"

#include <windows.h>

#include <cstdint>

namespace {

// Room below the caller's frame for VirtualQuery and VirtualAlloc themselves.
constexpr std::uintptr_t CallMargin = 16 * 1024;
constexpr std::uintptr_t PageSize = 4096;

}  // namespace

void ReleaseUnusedStack() {
    volatile char here = 0;
    const std::uintptr_t frame = reinterpret_cast<std::uintptr_t>(&here);
    MEMORY_BASIC_INFORMATION stack = {};
    if (VirtualQuery(const_cast<char*>(&here), &stack, sizeof stack) != sizeof stack) return;
    // Rounded down to a page start, so the margin is never cut short: frame 0x12FF10 gives
    // 0x12BF10, then 0x12B000.
    const std::uintptr_t end = (frame - CallMargin) & ~(PageSize - 1);
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(stack.AllocationBase);
    while (address < end) {
        MEMORY_BASIC_INFORMATION region = {};
        if (VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) !=
            sizeof region) {
            return;
        }
        std::uintptr_t regionEnd =
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (regionEnd <= address) return;
        // The region that holds the live frames reaches above the limit; cutting it here keeps
        // them from being reset.
        if (regionEnd > end) regionEnd = end;
        // Only plain committed pages: never the guard page below them.
        if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE) {
            VirtualAlloc(reinterpret_cast<void*>(address), regionEnd - address, MEM_RESET,
                         PAGE_READWRITE);
        }
        address = regionEnd;
    }
}
