#include "platform/MonitorTable.h"

#include <atomic>
#include <cstdint>

#include "platform/DisplayScale.h"
#include "platform/Relaxed.h"

namespace {

constexpr int MaxMonitors = 16;

struct Entry {
    Relaxed<LONG> left;
    Relaxed<LONG> top;
    Relaxed<LONG> right;
    Relaxed<LONG> bottom;
    Relaxed<std::int32_t> factor;
};

// A sequence lock: the writer makes `sequence` odd while it rewrites the
// entries and even again after; a reader whose two reads of it differ, or
// found it odd, read a table being rewritten and asks the system instead.
// Every word is atomic, so no read is a data race.
Entry entries[MaxMonitors];
Relaxed<std::int32_t> entryCount;
std::atomic<std::uint32_t> sequence{0};

// When the table was last read (GetTickCount), and whether it ever was.
// One refresh at a time: the one whose compare-and-exchange of `refreshing`
// wins; the others use the table as it stands.
Relaxed<std::uint32_t> refreshedAt;
Relaxed<std::int32_t> everRefreshed;
Relaxed<std::int32_t> refreshing;

struct Found {
    RECT rect;
    std::int32_t factor;
};

struct Gathered {
    Found monitors[MaxMonitors];
    int count;
};

BOOL CALLBACK Gather(HMONITOR monitor, HDC, LPRECT rect, LPARAM parameter) {
    Gathered& gathered = *reinterpret_cast<Gathered*>(parameter);
    if (gathered.count >= MaxMonitors) return FALSE;
    gathered.monitors[gathered.count++] = {*rect, PixelFactorForDpi(MonitorDpi(monitor))};
    return TRUE;
}

void Refresh() {
    if (!refreshing.CompareExchange(0, 1)) return;
    Gathered gathered = {};
    EnumDisplayMonitors(nullptr, nullptr, Gather, reinterpret_cast<LPARAM>(&gathered));
    sequence.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < gathered.count; ++i) {
        entries[i].left = gathered.monitors[i].rect.left;
        entries[i].top = gathered.monitors[i].rect.top;
        entries[i].right = gathered.monitors[i].rect.right;
        entries[i].bottom = gathered.monitors[i].rect.bottom;
        entries[i].factor = gathered.monitors[i].factor;
    }
    entryCount = gathered.count;
    sequence.fetch_add(1, std::memory_order_release);
    refreshedAt = GetTickCount();
    everRefreshed = 1;
    refreshing = 0;
}

// The factor from the table, or 0 when the point lies on none of its
// monitors or the table was being rewritten.
std::int32_t Look(POINT point) {
    const std::uint32_t before = sequence.load(std::memory_order_acquire);
    if (before & 1u) return 0;
    std::int32_t factor = 0;
    const std::int32_t count = entryCount;
    for (std::int32_t i = 0; i < count && i < MaxMonitors; ++i) {
        const Entry& e = entries[i];
        if (point.x >= e.left && point.x < e.right && point.y >= e.top && point.y < e.bottom) {
            factor = e.factor;
            break;
        }
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return sequence.load(std::memory_order_relaxed) == before ? factor : 0;
}

}  // namespace

int TablePixelFactorAt(POINT point) {
    if (!everRefreshed || GetTickCount() - refreshedAt >= MonitorTablePeriod) Refresh();
    const std::int32_t factor = Look(point);
    return factor > 0 ? factor : PixelFactorAt(point);
}

void RefreshMonitorTable() {
    Refresh();
}
