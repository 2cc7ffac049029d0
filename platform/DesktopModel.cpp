// The published desktop: a small ring of slots, each guarded by a sequence
// count, and the index of the latest. The writer fills a slot that no reader
// is sent to, then points the index at it; a reader copies the slot the index
// names and keeps the copy only if the slot's count was even and unchanged
// across the copy. Every word is atomic, so no access is a data race; the
// orders below are those that make the copy consistent in the C++ model.
#include "platform/DesktopModel.h"

#include <atomic>
#include <cstring>

#include "platform/DisplayScale.h"

namespace {

// The layout packed into 32-bit words: a header, then each monitor.
constexpr int HeaderWords = 1 + 4 + 4 + 1;  // count, virtual screen, desktop window, shell
constexpr int MonitorWords = static_cast<int>(sizeof(DesktopMonitor) / 4);
constexpr int MostWords = HeaderWords + DesktopLayout::MostMonitors * MonitorWords;
static_assert(sizeof(DesktopMonitor) % 4 == 0, "a monitor packs into whole words");
static_assert(sizeof(RECT) == 16, "a rectangle is four words");

constexpr std::uint32_t Slots = 4;

struct Slot {
    // Odd while the writer fills the slot. Written by the writer, read by
    // every reader.
    std::atomic<std::uint32_t> sequence;
    // The packed layout. Written by the writer, read by every reader.
    std::atomic<std::uint32_t> words[MostWords];
};

Slot slots[Slots];
// The slot of the latest layout; `published` is 1 once there is one. Written
// by the writer with release, read by readers with acquire.
std::atomic<std::uint32_t> latest{0};
std::atomic<std::uint32_t> published{0};
// Taken by a writer for the whole of its publication (acquire on taking,
// release on giving back), so that two writers' slots and indices are
// ordered.
std::atomic<std::uint32_t> writing{0};

struct Packed {
    std::uint32_t words[MostWords];
    int used;
};

// A window handle's significant bits fit in 32 also on 64-bit Windows,
// which sign-extends a handle that was cut to them.
std::uint32_t HandleWord(HWND window) {
    return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(window));
}

HWND HandleOfWord(std::uint32_t word) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<std::int32_t>(word)));
}

void Pack(const DesktopLayout& layout, Packed& packed) {
    int count = layout.count;
    if (count < 0) count = 0;
    if (count > DesktopLayout::MostMonitors) count = DesktopLayout::MostMonitors;
    std::uint32_t* w = packed.words;
    w[0] = static_cast<std::uint32_t>(count);
    std::memcpy(w + 1, &layout.virtualScreen, sizeof(RECT));
    std::memcpy(w + 5, &layout.desktopWindow, sizeof(RECT));
    w[9] = HandleWord(layout.shellWindow);
    std::memcpy(w + HeaderWords, layout.monitors, sizeof(DesktopMonitor) * static_cast<unsigned>(count));
    packed.used = HeaderWords + count * MonitorWords;
}

void Unpack(const Packed& packed, DesktopLayout& layout) {
    const std::uint32_t* w = packed.words;
    layout.count = static_cast<int>(w[0]);
    std::memcpy(&layout.virtualScreen, w + 1, sizeof(RECT));
    std::memcpy(&layout.desktopWindow, w + 5, sizeof(RECT));
    layout.shellWindow = HandleOfWord(w[9]);
    std::memcpy(layout.monitors, w + HeaderWords, sizeof(DesktopMonitor) * static_cast<unsigned>(layout.count));
}

// Set by tests while no reader or writer runs, read by every reader and
// by the writer.
std::atomic<DesktopCopyHook> copyHook{nullptr};
std::atomic<DesktopWriteHook> writeHook{nullptr};

bool TryRead(DesktopLayout& layout) {
    const Slot& slot = slots[latest.load(std::memory_order_acquire) % Slots];
    if (const DesktopCopyHook hook = copyHook.load(std::memory_order_relaxed)) hook(DesktopReadMoment::SlotChosen);
    const std::uint32_t before = slot.sequence.load(std::memory_order_acquire);
    if (before & 1u) return false;
    Packed packed;
    std::uint32_t count = slot.words[0].load(std::memory_order_relaxed);
    if (count > static_cast<std::uint32_t>(DesktopLayout::MostMonitors)) count = 0;  // torn; checked below
    packed.used = HeaderWords + static_cast<int>(count) * MonitorWords;
    packed.words[0] = count;
    for (int i = 1; i < HeaderWords; ++i) packed.words[i] = slot.words[i].load(std::memory_order_relaxed);
    if (const DesktopCopyHook hook = copyHook.load(std::memory_order_relaxed)) hook(DesktopReadMoment::HeadCopied);
    for (int i = HeaderWords; i < packed.used; ++i) packed.words[i] = slot.words[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) != before) return false;
    Unpack(packed, layout);
    return true;
}

struct Measuring {
    DesktopLayout* layout;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    DesktopLayout& layout = *reinterpret_cast<Measuring*>(data)->layout;
    if (layout.count >= DesktopLayout::MostMonitors) return FALSE;
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    DesktopMonitor& m = layout.monitors[layout.count++];
    m = DesktopMonitor{};
    m.monitor = info.rcMonitor;
    // The work area is a part of its monitor; one that reaches beyond it
    // (as a stale one would after the monitor was made smaller) is cut to it.
    if (!IntersectRect(&m.work, &info.rcWork, &info.rcMonitor)) m.work = info.rcMonitor;
    m.factor = PixelFactorForDpi(MonitorDpi(monitor));
    m.primary = (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
    lstrcpynA(m.device, info.szDevice, sizeof m.device);
    return TRUE;
}

// Set by tests before the threads that measure run, and back after.
std::atomic<DesktopSource> source{nullptr};

bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::int64_t GapTo(LONG value, LONG low, LONG high) {
    if (value < low) return static_cast<std::int64_t>(low) - value;
    if (value >= high) return static_cast<std::int64_t>(value) - high + 1;
    return 0;
}

}  // namespace

bool SameDesktop(const DesktopLayout& a, const DesktopLayout& b) {
    if (a.count != b.count || !Equal(a.virtualScreen, b.virtualScreen) ||
        !Equal(a.desktopWindow, b.desktopWindow) || a.shellWindow != b.shellWindow) {
        return false;
    }
    for (int i = 0; i < a.count; ++i) {
        const DesktopMonitor& x = a.monitors[i];
        const DesktopMonitor& y = b.monitors[i];
        if (!Equal(x.monitor, y.monitor) || !Equal(x.work, y.work) || x.factor != y.factor ||
            x.primary != y.primary || std::strncmp(x.device, y.device, sizeof x.device) != 0) {
            return false;
        }
    }
    return true;
}

int MonitorHolding(const DesktopLayout& layout, POINT p) {
    for (int i = 0; i < layout.count; ++i) {
        const RECT& r = layout.monitors[i].monitor;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
    }
    return -1;
}

int MonitorNearest(const DesktopLayout& layout, POINT p) {
    const int holding = MonitorHolding(layout, p);
    if (holding >= 0) return holding;
    int best = -1;
    std::int64_t bestDistance = 0;
    for (int i = 0; i < layout.count; ++i) {
        const RECT& r = layout.monitors[i].monitor;
        if (r.right <= r.left || r.bottom <= r.top) continue;
        const std::int64_t dx = GapTo(p.x, r.left, r.right);
        const std::int64_t dy = GapTo(p.y, r.top, r.bottom);
        const std::int64_t d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance || (d == bestDistance && layout.monitors[i].primary)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int MonitorNamed(const DesktopLayout& layout, const char* device) {
    if (!device || !device[0]) return -1;
    for (int i = 0; i < layout.count; ++i) {
        if (std::strncmp(layout.monitors[i].device, device, sizeof layout.monitors[i].device) == 0) return i;
    }
    return -1;
}

void SetDesktopCopyHook(DesktopCopyHook hook) {
    copyHook.store(hook, std::memory_order_relaxed);
}

void SetDesktopWriteHook(DesktopWriteHook hook) {
    writeHook.store(hook, std::memory_order_relaxed);
}

void SetDesktopSource(DesktopSource replacement) {
    source.store(replacement, std::memory_order_relaxed);
}

void MeasureDesktop(DesktopLayout& layout) {
    if (const DesktopSource replacement = source.load(std::memory_order_relaxed)) {
        replacement(layout);
        return;
    }
    layout.count = 0;
    Measuring measuring = {&layout};
    if (!EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&measuring))) {
        layout.count = 0;
    }
    layout.desktopWindow = RECT{};
    GetWindowRect(GetDesktopWindow(), &layout.desktopWindow);
    RECT all = {};
    for (int i = 0; i < layout.count; ++i) UnionRect(&all, &all, &layout.monitors[i].monitor);
    if (IsRectEmpty(&all)) {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        all = RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                   top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }
    if (IsRectEmpty(&all)) all = layout.desktopWindow;
    layout.virtualScreen = all;
    layout.shellWindow = GetShellWindow();
}

void PublishDesktop(const DesktopLayout& layout) {
    std::uint32_t free = 0;
    while (!writing.compare_exchange_weak(free, 1u, std::memory_order_acquire, std::memory_order_relaxed)) {
        free = 0;
        Sleep(0);
    }
    Packed packed;
    Pack(layout, packed);
    const std::uint32_t index = (latest.load(std::memory_order_relaxed) + 1) % Slots;
    Slot& slot = slots[index];
    const std::uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < HeaderWords; ++i) slot.words[i].store(packed.words[i], std::memory_order_relaxed);
    if (const DesktopWriteHook hook = writeHook.load(std::memory_order_relaxed)) hook();
    for (int i = HeaderWords; i < packed.used; ++i) slot.words[i].store(packed.words[i], std::memory_order_relaxed);
    slot.sequence.store(sequence + 2, std::memory_order_release);
    latest.store(index, std::memory_order_release);
    published.store(1, std::memory_order_release);
    writing.store(0, std::memory_order_release);
}

bool RemeasureDesktop() {
    DesktopLayout now;
    MeasureDesktop(now);
    if (published.load(std::memory_order_acquire)) {
        DesktopLayout before;
        ReadDesktop(before);
        if (SameDesktop(now, before)) return false;
    }
    PublishDesktop(now);
    return true;
}

// A reader sent to a slot that the writer is refilling (it would have to
// publish Slots - 1 layouts meanwhile) reads again from the new index.
void ReadDesktop(DesktopLayout& layout) {
    if (!published.load(std::memory_order_acquire)) {
        MeasureDesktop(layout);
        return;
    }
    for (int tries = 0; !TryRead(layout); ++tries) {
        if (tries >= 4) Sleep(0);
    }
}

int DesktopFactorAt(POINT point) {
    DesktopLayout layout;
    ReadDesktop(layout);
    const int index = MonitorNearest(layout, point);
    if (index < 0) return PixelFactorAt(point);
    const int factor = layout.monitors[index].factor;
    return factor > 0 ? factor : 1;
}
