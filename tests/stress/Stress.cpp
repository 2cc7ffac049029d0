/*
 * Takes figures of another process from outside and judges them. Measure fills one Sample from
 * several separate system queries; ResourceGauges chooses from a first sample which numbers to
 * compare, and StopsGrowing follows one gauge through a series of samples. The rest works with
 * system file times: WatchShutdown stamps the time, makes the request, serves messages until the
 * process ends or the deadline passes, and takes the delay from the recorded exit time. Nothing is
 * kept between calls.
 */
#include "Stress.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace stress {

// The comparison is exact, so an unset variable, an empty one and "LONG" all give the short form.
bool LongForm() {
    const char* form = std::getenv("SCURRIK_STRESS");
    return form && std::strcmp(form, "long") == 0;
}

int ByForm(int shortValue, int longValue) {
    return LongForm() ? longValue : shortValue;
}

// atoi gives 0 for text without a leading number, so "abc", "0" and "-5" fall back, while "90s"
// gives 90.
int SecondsOr(int fallback) {
    const char* seconds = std::getenv("SCURRIK_STRESS_SECONDS");
    if (!seconds) return fallback;
    const int value = std::atoi(seconds);
    return value > 0 ? value : fallback;
}

namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
constexpr ULONG ProcessList = 5;  // SystemProcessInformation
// The one status worth another attempt: the buffer was too small for the list.
constexpr LONG LengthMismatch = static_cast<LONG>(0xC0000004);

// Threads and handles of one process, from the system's process list.
void CountThreadsAndHandles(DWORD processId, Sample& sample) {
    const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return;
    std::vector<unsigned char> buffer(256 * 1024);
    LONG status = 0;
    // The list can grow between two calls, so the new size takes the larger of twice the old one
    // and the size asked for plus 4096 spare bytes. With 262144 bytes and 700000 needed, the next
    // buffer has 704096.
    for (int attempt = 0; attempt < 6; ++attempt) {
        ULONG needed = 0;
        status = query(ProcessList, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status != LengthMismatch) break;
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
    }
    // Also reached when the sixth attempt was still too small; the sample then keeps the counts it
    // came with.
    if (status != 0) return;
    size_t offset = 0;
    for (;;) {
        SYSTEM_PROCESS_INFORMATION entry;
        // Copied out, because the byte buffer holds no typed object to refer to. NextEntryOffset
        // counts from the current entry, not from the start of the buffer, and 0 marks the last
        // one.
        std::memcpy(&entry, buffer.data() + offset, sizeof entry);
        if (reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId) == processId) {
            sample.threads = entry.NumberOfThreads;
            sample.handles = entry.HandleCount;
            return;
        }
        if (entry.NextEntryOffset == 0) return;
        offset += entry.NextEntryOffset;
    }
}

// Travels through the window enumerations as their LPARAM: whose windows to count, and the count
// so far.
struct WindowCount {
    DWORD processId;
    DWORD count;
};

bool Owns(HWND window, DWORD processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == processId;
}

BOOL CALLBACK CountChild(HWND window, LPARAM data) {
    auto& counted = *reinterpret_cast<WindowCount*>(data);
    if (Owns(window, counted.processId)) ++counted.count;
    return TRUE;
}

// EnumChildWindows goes down to grandchildren by itself, so CountChild need not recurse. Children
// are looked at even where the top-level window belongs to another process. Returning TRUE keeps
// the enumeration going.
BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
    CountChild(window, data);
    EnumChildWindows(window, CountChild, data);
    return TRUE;
}

// Top-level, child and message-only windows of the process.
DWORD CountWindows(DWORD processId) {
    WindowCount counted = {processId, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counted));
    // EnumWindows does not list message-only windows, so they are walked separately, each search
    // starting behind the window found last.
    for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr)) {
        if (Owns(w, processId)) ++counted.count;
    }
    return counted.count;
}

using QueryInformationProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);

// Wine's entry of the GDI handle table (GDI_HANDLE_ENTRY, 64-bit fields in
// every process so that 32- and 64-bit processes share one layout).
struct GdiHandleEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t userPointer;
};
// The table is copied as raw bytes, so padding would shift every later field: 8 + 4 + 2 + 1 + 1 +
// 8 = 24.
static_assert(sizeof(GdiHandleEntry) == 24, "Wine's GDI_HANDLE_ENTRY");
constexpr size_t GdiHandleEntries = 0x10000;
// GdiSharedHandleTable in the PEB of a 32-bit process.
constexpr size_t GdiTableInPeb = 0x94;

// Follows two addresses that are valid only in the other process, the PEB and the table it points
// to, so both are read with ReadProcessMemory. A failed or short read gives 0, not a partial
// count.
DWORD GdiHandleTableEntries(HANDLE process) {
    const auto query = reinterpret_cast<QueryInformationProcess>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    if (!query) return 0;
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG length = 0;
    if (query(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0 ||
        !basic.PebBaseAddress) {
        return 0;
    }
    std::uint32_t table = 0;
    SIZE_T read = 0;
    const auto* tableField = reinterpret_cast<const unsigned char*>(basic.PebBaseAddress) + GdiTableInPeb;
    if (!ReadProcessMemory(process, tableField, &table, sizeof table, &read) || read != sizeof table ||
        table == 0) {
        return 0;
    }
    // 65536 entries of 24 bytes are 1572864 bytes, more than a default stack of 1 MB holds.
    std::vector<GdiHandleEntry> entries(GdiHandleEntries);
    const SIZE_T bytes = entries.size() * sizeof(GdiHandleEntry);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(table)),
                           entries.data(), bytes, &read) ||
        read != bytes) {
        return 0;
    }
    DWORD used = 0;
    for (const GdiHandleEntry& entry : entries) {
        if (entry.type != 0) ++used;
    }
    return used;
}

}  // namespace

// On Windows a 0 is returned as it is, since the table read afterwards has Wine's layout.
DWORD GdiObjects(HANDLE process) {
    const DWORD counted = GetGuiResources(process, GR_GDIOBJECTS);
    if (counted != 0 || !e2e::UnderWine()) return counted;
    return GdiHandleTableEntries(process);
}

// Both arguments must name the same process, as some counts go by the id and others by the handle.
// atMs stays 0 here.
Sample Measure(HANDLE process, DWORD processId) {
    Sample sample;
    CountThreadsAndHandles(processId, sample);
    DWORD handles = 0;
    // Replaces the count from the process list only when this call yields one, so that a failure
    // does not wipe out the earlier figure.
    if (GetProcessHandleCount(process, &handles) && handles > 0) sample.handles = handles;
    sample.windows = CountWindows(processId);
    sample.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    sample.gdiObjects = GdiObjects(process);
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        sample.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    }
    return sample;
}

// The last value of each gauge is its margin in the gauge's own unit: 40 handles may become 48,
// but a single additional window is too many. USER objects are left out when they read 0, because
// StopsGrowing would fail them as not measured.
std::vector<Gauge> ResourceGauges(const Sample& first) {
    std::vector<Gauge> gauges = {
        {"handles", [](const Sample& s) { return std::uint64_t{s.handles}; }, 8},
        {"threads", [](const Sample& s) { return std::uint64_t{s.threads}; }, 2},
        {"windows", [](const Sample& s) { return std::uint64_t{s.windows}; }, 0},
        {"GDI objects", [](const Sample& s) { return std::uint64_t{s.gdiObjects}; }, 8},
        {"private bytes", [](const Sample& s) { return s.privateBytes; }, 256 * 1024},
    };
    if (first.userObjects != 0) {
        gauges.push_back(
            {"USER objects", [](const Sample& s) { return std::uint64_t{s.userObjects}; }, 8});
    }
    return gauges;
}

// Writes `why` on success too. With warmUp 3, margin 8 and the values 90, 100, 104, 107, 103, the
// reference is 104 and the highest later value 107, within 112; a 113 would fail. At least one
// sample must follow the warm-up.
bool StopsGrowing(const std::vector<Sample>& samples, size_t warmUp, const Gauge& gauge,
                  std::string& why) {
    if (warmUp == 0 || samples.size() < warmUp + 1) {
        why = std::string(gauge.name) + ": too few samples";
        return false;
    }
    const std::uint64_t warm = gauge.value(samples[warmUp - 1]);
    if (warm == 0) {
        why = std::string(gauge.name) + ": not measured (0)";
        return false;
    }
    std::uint64_t highest = warm;
    for (size_t i = warmUp; i < samples.size(); ++i) highest = std::max(highest, gauge.value(samples[i]));
    why = std::string(gauge.name) + ": " + std::to_string(warm) + " after the warm-up, at most " +
          std::to_string(highest) + " later (margin " + std::to_string(gauge.margin) + ")";
    return highest <= warm + gauge.margin;
}

FILETIME Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return now;
}

namespace {

long long Ticks(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<long long>(value.QuadPart);
}

// The exit time is undefined while a process runs, so the wait with timeout 0 first makes sure
// that it has ended.
bool Times(HANDLE process, FILETIME& created, FILETIME& exited) {
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return false;
    FILETIME kernel;
    FILETIME user;
    return GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
}

}  // namespace

// File times count in steps of 100 ns, 10000 to the millisecond. The division cuts towards zero:
// 25000 steps give 2.
long long Between(const FILETIME& from, const FILETIME& to) {
    return (Ticks(to) - Ticks(from)) / 10000;
}

long long ExitDelay(HANDLE process, const FILETIME& since) {
    FILETIME created;
    FILETIME exited;
    if (!Times(process, created, exited)) return -1;
    return Between(since, exited);
}

long long Lifetime(HANDLE process) {
    FILETIME created;
    FILETIME exited;
    if (!Times(process, created, exited)) return -1;
    return Between(created, exited);
}

Shutdown WatchShutdown(e2e::Program& program, const std::function<void()>& request) {
    Shutdown result;
    result.mostVisibleAtRequest = static_cast<int>(e2e::VisibleCreatures().size());
    const FILETIME start = Now();
    request();
    // Only the deadline uses this clock. It starts after the request returns, so a slow request
    // does not shorten the watch, though it does count in endedAfterMs. The unsigned difference
    // stays right when the tick count wraps.
    const DWORD began = GetTickCount();
    while (program.Running() && GetTickCount() - began < 2 * ShutdownBoundMs) {
        // The main window is looked up before the creatures: the other way round, a creature seen
        // while the main window still stood could be held against the program.
        const bool mainGone = e2e::MainWindow() == nullptr;
        if (mainGone && program.Running() && !e2e::VisibleCreatures().empty()) {
            result.creatureShownAfterMain = true;
        }
        // Serves this thread's windows (a refusing shell, a cover) meanwhile.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(1);
    }
    result.exitCode = program.WaitExit(0);
    // Past the deadline the process is killed, and endedAfterMs stays -1 so that the forced end is
    // not taken for a measured one.
    if (result.exitCode == -1) {
        program.Kill();
        return result;
    }
    result.endedAfterMs = ExitDelay(program.Process(), start);
    return result;
}

}  // namespace stress
