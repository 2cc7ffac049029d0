// The benchmarks' probe: runs inside the Wine prefix of a benchmark session,
// next to the programs it measures, and sees them as Windows sees them. It
// writes the settings, waits for a herd, times start-up and shutdown from
// CreateProcess with a fine polling loop, and reads a process's memory as the
// process itself would report it. Every result is one line "key=value ...".
//
//   BenchProbe set NAME VALUE [NAME VALUE ...]   digits: REG_DWORD, else REG_SZ
//   BenchProbe herd-settings COUNT INTERVAL      all nine settings, adults
//   BenchProbe wait-herd MINVISIBLE SECONDS      until that many creatures show
//   BenchProbe visible                           creatures shown now
//   BenchProbe startup ROUNDS                    empty program and Scurrik, in turn,
//                                                and a second start of Scurrik
//   BenchProbe shutdown ROUNDS CLICKS INTERVAL   close with creatures struck down
//   BenchProbe memory CLASS                      the memory of that window's process
//   BenchProbe close                             Scurrik's Close, and the wait
//   BenchProbe rest pause|hide                   the tray menu's Pause or Hide, chosen
//   BenchProbe wake ROUNDS                       from each return (pause, hide, sleep)
//                                                to the first move
//   BenchProbe costs COUNT                       COUNT messages of the same mix, each sent
//                                                and answered in turn: the time of each
//                                                kind, by message and window
//   BenchProbe flood RATE SECONDS [KIND]         the stray messages of the stress suite's
//                                                mix posted to Scurrik's windows at RATE a
//                                                second (0: none), then its Close, and the wait
#include <windows.h>

#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "StrayMix.h"

namespace {

const char SettingsKey[] = "Software\\Fennacre\\Scurrik\\Settings";
constexpr int CreatureCount = 20;

double Now() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::string BesideMe(const char* file) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of("\\/") + 1) + file;
}

// ---- settings

void PutValue(HKEY key, const char* name, const char* value) {
    const bool number = *value && std::strspn(value, "0123456789") == std::strlen(value);
    if (number) {
        const DWORD n = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    } else {
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(std::strlen(value) + 1));
    }
}

bool PutValues(int count, const char* const* pairs) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    for (int i = 0; i + 1 < count; i += 2) PutValue(key, pairs[i], pairs[i + 1]);
    RegCloseKey(key);
    return true;
}

// Every value is written: a key that exists but lacks a boolean reads that
// boolean as off. Adults, so that the creatures are 25x25 as the floor's
// windows are; everything else at its default.
bool PutHerdSettings(unsigned count, unsigned interval) {
    char countText[16];
    char intervalText[16];
    std::snprintf(countText, sizeof countText, "%u", count);
    std::snprintf(intervalText, sizeof intervalText, "%u", interval);
    const char* values[] = {
        "Interval", intervalText, "NumberOfScurrik", countText, "SenseOfSmell", "5",
        "HideIcon", "No", "ActiveBehindWnd", "Yes", "FeelHunger", "Yes",
        "Adult", "Yes", "Draw", "No", "FlyOverWindow", "No",
    };
    return PutValues(static_cast<int>(sizeof values / sizeof values[0]), values);
}

// ---- windows

HWND Creature(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "Scurrik%d", index);
    return FindWindowA(name, nullptr);
}

int VisibleCreatures() {
    int visible = 0;
    for (int i = 0; i < CreatureCount; ++i) {
        const HWND w = Creature(i);
        if (w && IsWindowVisible(w)) ++visible;
    }
    return visible;
}

DWORD OwnerOf(HWND window) {
    DWORD id = 0;
    if (window) GetWindowThreadProcessId(window, &id);
    return id;
}

// ---- launching

struct Launched {
    HANDLE process = nullptr;
    DWORD id = 0;
    double start = 0;  // ms, just before CreateProcess
};

bool Launch(const std::string& exe, Launched& launched) {
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    launched.start = Now();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    launched.process = info.hProcess;
    launched.id = info.dwProcessId;
    return true;
}

// Polls about once a millisecond: the time of the first poll that sees the
// condition, in ms after `since`, or -1 when `timeoutMs` passes first.
template <typename Condition>
double PollUntil(Condition condition, double since, double timeoutMs) {
    for (;;) {
        if (condition()) return Now() - since;
        if (Now() - since > timeoutMs) return -1;
        Sleep(1);
    }
}

// Waits for the process, polling, so that the end is seen within about a
// millisecond; the ms from `since`, or -1.
double WaitExit(HANDLE process, double since, double timeoutMs) {
    for (;;) {
        if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return Now() - since;
        if (Now() - since > timeoutMs) return -1;
    }
}

void Finish(Launched& launched) {
    if (WaitForSingleObject(launched.process, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(launched.process, 99);
        WaitForSingleObject(launched.process, 10000);
    }
    CloseHandle(launched.process);
    launched.process = nullptr;
}

HWND MainOf(const Launched& launched) {
    const HWND main = FindWindowA("Scurrik", nullptr);
    return OwnerOf(main) == launched.id ? main : nullptr;
}

// Every window exists and the egg and the bread are placed: the last thing
// start-up does before it starts the creatures.
bool AllWindowsExist(const Launched& launched) {
    if (!MainOf(launched) || !Creature(CreatureCount - 1)) return false;
    const HWND egg = FindWindowA("ScurrikEgg", nullptr);
    const HWND bread = FindWindowA("Bread", nullptr);
    return egg && bread && IsWindowVisible(egg) && IsWindowVisible(bread);
}

struct DialogSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (OwnerOf(window) == search.processId && IsWindowVisible(window) &&
        std::strcmp(className, "#32770") == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The dialog the process shows: after a second start, its settings dialog.
HWND DialogOf(const Launched& launched) {
    DialogSearch search = {launched.id, nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A second start while `running` runs: the new copy finds it, asks it for
// its settings dialog and ends. The ms from the second CreateProcess until
// the second process has ended, and until the running copy's dialog shows;
// the dialog is closed again afterwards.
void SecondStart(const Launched& running, double& ended, double& dialogShown) {
    ended = -1;
    dialogShown = -1;
    Launched second;
    if (!Launch(BesideMe("Scurrik.exe"), second)) return;
    ended = WaitExit(second.process, second.start, 20000);
    dialogShown = PollUntil([&] { return DialogOf(running) != nullptr; }, second.start, 20000);
    Finish(second);
    if (const HWND dialog = DialogOf(running)) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        PollUntil([&] { return DialogOf(running) == nullptr; }, Now(), 10000);
    }
}

bool CloseScurrik(Launched& launched) {
    const HWND main = MainOf(launched);
    if (main) PostMessageA(main, WM_COMMAND, SC_CLOSE, 0);
    const bool ended = WaitExit(launched.process, Now(), 20000) >= 0;
    Finish(launched);
    return ended;
}

// ---- start-up

void StartEmpty(int round) {
    Launched launched;
    if (!Launch(BesideMe("Empty.exe"), launched)) {
        std::printf("empty round=%d error=launch\n", round);
        return;
    }
    HWND window = nullptr;
    const double shown = PollUntil(
        [&] {
            window = FindWindowA("BenchEmpty", nullptr);
            return window && OwnerOf(window) == launched.id && IsWindowVisible(window);
        },
        launched.start, 20000);
    std::printf("empty round=%d window_ms=%.1f\n", round, shown);
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    Finish(launched);
}

void StartScurrik(int round, unsigned interval) {
    PutHerdSettings(CreatureCount, interval);
    Launched launched;
    if (!Launch(BesideMe("Scurrik.exe"), launched)) {
        std::printf("scurrik round=%d interval=%u error=launch\n", round, interval);
        return;
    }
    // The milestones of start-up as seen from outside: the main window (the
    // classes, settings and sprites are done), the first and the last
    // creature window, and the egg and the bread shown.
    const double main = PollUntil([&] { return MainOf(launched) != nullptr; }, launched.start,
                                  20000);
    const double first = PollUntil([] { return Creature(0) != nullptr; }, launched.start, 20000);
    const double last = PollUntil([] { return Creature(CreatureCount - 1) != nullptr; },
                                  launched.start, 20000);
    const double windows = PollUntil([&] { return AllWindowsExist(launched); }, launched.start,
                                     20000);
    HWND creatures[CreatureCount] = {};
    for (int i = 0; i < CreatureCount; ++i) creatures[i] = Creature(i);
    const double hatched = PollUntil(
        [&] {
            for (const HWND w : creatures) {
                if (w && IsWindowVisible(w)) return true;
            }
            return false;
        },
        launched.start, 30000);
    double secondEnded = -1;
    double secondDialog = -1;
    SecondStart(launched, secondEnded, secondDialog);
    std::printf("scurrik round=%d interval=%u main_ms=%.1f first_window_ms=%.1f "
                "last_window_ms=%.1f windows_ms=%.1f hatch_ms=%.1f second_exit_ms=%.1f "
                "second_dialog_ms=%.1f\n",
                round, interval, main, first, last, windows, hatched, secondEnded, secondDialog);
    CloseScurrik(launched);
}

// Round 0 warms the prefix and the disk cache; the script leaves it out.
int Startup(int rounds) {
    for (int round = 0; round <= rounds; ++round) {
        StartEmpty(round);
        StartScurrik(round, 500);
        StartScurrik(round, 1);
        std::fflush(stdout);
    }
    return 0;
}

// ---- shutdown

// A click as the program receives it from the mouse; sent, so that it has
// been handled (the handler holds the main thread for 300 ms) on return.
void Strike(HWND creature) {
    DWORD_PTR result = 0;
    const LPARAM point = MAKELPARAM(12, 12);
    SendMessageTimeoutA(creature, WM_LBUTTONDOWN, MK_LBUTTON, point, SMTO_NORMAL, 5000, &result);
    SendMessageTimeoutA(creature, WM_LBUTTONUP, 0, point, SMTO_NORMAL, 5000, &result);
}

int Shutdown(int rounds, int clicks, unsigned interval) {
    for (int round = 0; round < rounds; ++round) {
        PutHerdSettings(CreatureCount, interval);
        Launched launched;
        if (!Launch(BesideMe("Scurrik.exe"), launched)) {
            std::printf("shutdown round=%d error=launch\n", round);
            continue;
        }
        PollUntil([&] { return AllWindowsExist(launched); }, launched.start, 20000);
        // Most of the herd out: each creature hatches with one chance in 16
        // a tick.
        PollUntil([] { return VisibleCreatures() >= 16; }, Now(), 40000);
        int struck = 0;
        for (int i = 0; i < CreatureCount && struck < clicks; ++i) {
            const HWND w = Creature(i);
            if (w && IsWindowVisible(w)) {
                Strike(w);
                ++struck;
            }
        }
        // Each struck creature starts its ending sequence at its next tick,
        // at most 1.25 intervals later; a spray run lasts seconds at the
        // default interval, a swat two seconds.
        Sleep(interval * 5 / 4 + 275);
        const int visible = VisibleCreatures();
        HWND creatures[CreatureCount] = {};
        for (int i = 0; i < CreatureCount; ++i) creatures[i] = Creature(i);
        const HWND main = MainOf(launched);
        const double start = Now();
        PostMessageA(main, WM_COMMAND, SC_CLOSE, 0);
        double hidden = -1;
        double gone = -1;
        double ended = -1;
        // The end is looked for every millisecond; the windows, which cost
        // the program's server a call each, every fifth.
        for (unsigned poll = 0;; ++poll) {
            if (WaitForSingleObject(launched.process, 1) == WAIT_OBJECT_0) {
                ended = Now() - start;
                break;
            }
            const double t = Now() - start;
            if (t > 20000) break;
            if (poll % 5 != 0) continue;
            if (hidden < 0) {
                bool any = false;
                for (const HWND w : creatures) any = any || (w && IsWindowVisible(w));
                if (!any) hidden = t;
            }
            if (gone < 0 && !IsWindow(main)) gone = t;
        }
        std::printf("shutdown round=%d interval=%u visible=%d struck=%d hidden_ms=%.1f "
                    "main_gone_ms=%.1f exit_ms=%.1f\n",
                    round, interval, visible, struck, hidden, gone, ended);
        std::fflush(stdout);
        Finish(launched);
    }
    return 0;
}

// ---- memory

int Memory(const char* className) {
    const DWORD id = OwnerOf(FindWindowA(className, nullptr));
    const HANDLE process =
        id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id) : nullptr;
    if (!process) {
        std::printf("memory class=%s error=no-process\n", className);
        return 1;
    }
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    // The committed pages by kind, as VirtualQueryEx walks the address space.
    unsigned long long committed[3] = {};  // private, image, mapped
    MEMORY_BASIC_INFORMATION region = {};
    for (std::uintptr_t address = 0;
         VirtualQueryEx(process, reinterpret_cast<void*>(address), &region, sizeof region) ==
         sizeof region;) {
        if (region.State == MEM_COMMIT) {
            if (region.Type == MEM_PRIVATE) committed[0] += region.RegionSize;
            if (region.Type == MEM_IMAGE) committed[1] += region.RegionSize;
            if (region.Type == MEM_MAPPED) committed[2] += region.RegionSize;
        }
        const std::uintptr_t next =
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    // Wine fills PrivateUsage only for the calling process itself, with the
    // same number as PagefileUsage; the probe's own pair shows it.
    PROCESS_MEMORY_COUNTERS_EX own = {};
    own.cb = sizeof own;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&own),
                         sizeof own);
    std::printf("memory class=%s private_usage=%lu working_set=%lu pagefile=%lu "
                "probe_private_usage=%lu probe_pagefile=%lu "
                "committed_private=%llu committed_image=%llu committed_mapped=%llu\n",
                className, static_cast<unsigned long>(counters.PrivateUsage),
                static_cast<unsigned long>(counters.WorkingSetSize),
                static_cast<unsigned long>(counters.PagefileUsage),
                static_cast<unsigned long>(own.PrivateUsage),
                static_cast<unsigned long>(own.PagefileUsage), committed[0], committed[1],
                committed[2]);
    CloseHandle(process);
    return 0;
}

int Close() {
    const HWND main = FindWindowA("Scurrik", nullptr);
    const DWORD id = OwnerOf(main);
    const HANDLE process = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
    if (!process) return 1;
    const double start = Now();
    PostMessageA(main, WM_COMMAND, SC_CLOSE, 0);
    const double ended = WaitExit(process, start, 20000);
    CloseHandle(process);
    std::printf("close exit_ms=%.1f\n", ended);
    return ended >= 0 ? 0 : 1;
}

// ---- rest

// The tray menu's two items, as their menu commands.
constexpr WPARAM PauseCommand = 40003;
constexpr WPARAM HideCommand = 40004;

HWND ScurrikMain() {
    return FindWindowA("Scurrik", nullptr);
}

// Sent, so that the choice has been made on return.
void Choose(WPARAM command) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(ScurrikMain(), WM_SYSCOMMAND, command, 0, SMTO_NORMAL, 5000, &result);
}

int Rest(const char* how) {
    if (!ScurrikMain()) return 1;
    Choose(std::strcmp(how, "hide") == 0 ? HideCommand : PauseCommand);
    std::printf("rest %s\n", how);
    return 0;
}

// Sent from this process, as the system sends its power notices.
void SendPower(WPARAM event) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(ScurrikMain(), WM_POWERBROADCAST, event, 0, SMTO_NORMAL, 5000, &result);
}

struct Snapshot {
    RECT rects[CreatureCount] = {};
    bool shown[CreatureCount] = {};
};

Snapshot TakeSnapshot() {
    Snapshot s;
    for (int i = 0; i < CreatureCount; ++i) {
        const HWND w = Creature(i);
        s.shown[i] = w && IsWindowVisible(w);
        if (s.shown[i]) GetWindowRect(w, &s.rects[i]);
    }
    return s;
}

// A creature that was shown stands elsewhere (or was resized: it grew).
bool AnyMoved(const Snapshot& before) {
    for (int i = 0; i < CreatureCount; ++i) {
        if (!before.shown[i]) continue;
        RECT now = {};
        const HWND w = Creature(i);
        if (!w || !IsWindowVisible(w) || !GetWindowRect(w, &now)) continue;
        if (!EqualRect(&now, &before.rects[i])) return true;
    }
    return false;
}

// Each round rests the herd for two seconds in one of the three ways, then
// ends the rest and times the first move from the moment the end was asked
// for. The hidden herd's places are taken once it is back in sight.
int Wake(int rounds) {
    if (!ScurrikMain()) return 1;
    const char* const ways[] = {"pause", "hide", "sleep"};
    for (int round = 0; round < rounds; ++round) {
        for (const char* way : ways) {
            const bool hide = std::strcmp(way, "hide") == 0;
            const bool sleep = std::strcmp(way, "sleep") == 0;
            if (sleep) {
                SendPower(PBT_APMSUSPEND);
            } else {
                Choose(hide ? HideCommand : PauseCommand);
            }
            Sleep(2000);
            const Snapshot before = hide ? Snapshot() : TakeSnapshot();
            const double start = Now();
            if (sleep) {
                SendPower(PBT_APMRESUMEAUTOMATIC);
            } else {
                Choose(hide ? HideCommand : PauseCommand);
            }
            const Snapshot back = hide ? TakeSnapshot() : before;
            const double moved = PollUntil([&] { return AnyMoved(back); }, start, 10000);
            std::printf("wake way=%s round=%d first_move_ms=%.1f\n", way, round, moved);
            Sleep(1000);
        }
    }
    return 0;
}

// The kind of a stray message, as the flood's filter names it.
const char* KindOf(const stray::Stray& s, UINT taskbarCreated) {
    if (s.message == WM_COMMAND) return "command";
    if (s.message == WM_SYSCOMMAND) return "syscommand";
    if (s.message == WM_TIMER) return "timer";
    if (s.message == WM_DESTROY) return "destroy";
    if (s.message == taskbarCreated) return "taskbar";
    if (s.message == WM_USER && s.wParam == 1) return "tray";
    if (s.message >= WM_APP && s.message < 0xC000) return "app";
    if (s.message >= WM_USER && s.message < WM_APP) return "user";
    if ((s.message >= WM_MOUSEFIRST && s.message <= WM_MOUSELAST) ||
        (s.message >= WM_NCMOUSEMOVE && s.message <= WM_NCMBUTTONDBLCLK) || s.message == WM_MOUSEACTIVATE) {
        return "mouse";
    }
    return "change";
}

// The stray messages at an even rate, spread over every window of the
// program (only those of one kind, if named); the main window is asked for
// an answer every 100 ms meanwhile. Then the Close, timed to the program's
// end. A post that fails is counted; a full queue (on Windows at 10 000
// messages) fails with ERROR_NOT_ENOUGH_QUOTA, a message that may not be
// posted with ERROR_MESSAGE_SYNC_ONLY.
int Flood(int rate, int seconds, const char* kind) {
    const HWND main = FindWindowA("Scurrik", nullptr);
    const DWORD id = OwnerOf(main);
    const HANDLE process = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
    if (!process) return 1;
    std::vector<HWND> targets = {main, FindWindowA("ScurrikEgg", nullptr), FindWindowA("Bread", nullptr)};
    for (int i = 0; i < CreatureCount; ++i) targets.push_back(Creature(i));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    stray::Sequence sequence(2027);
    long long posted = 0;
    long long failed = 0;
    DWORD failure = 0;
    double slowestAnswer = 0;
    const double start = Now();
    double nextAsk = start;
    for (;;) {
        const double elapsed = Now() - start;
        if (elapsed >= seconds * 1000.0) break;
        const long long due = static_cast<long long>(elapsed * rate / 1000.0);
        while (posted + failed < due) {
            const HWND target = targets[sequence.Next(static_cast<std::uint32_t>(targets.size()))];
            const stray::Stray s = stray::NextStray(sequence, taskbarCreated);
            if (kind && std::strcmp(kind, KindOf(s, taskbarCreated)) != 0) continue;
            if (PostMessageA(target, s.message, s.wParam, s.lParam)) {
                ++posted;
            } else {
                ++failed;
                failure = GetLastError();
            }
        }
        if (Now() >= nextAsk) {
            const double asked = Now();
            DWORD_PTR result = 0;
            SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
            const double answer = Now() - asked;
            if (answer > slowestAnswer) slowestAnswer = answer;
            nextAsk = asked + 100;
        }
        Sleep(1);
    }
    const double closeAt = Now();
    PostMessageA(main, WM_COMMAND, SC_CLOSE, 0);
    const double ended = WaitExit(process, closeAt, 120000);
    CloseHandle(process);
    std::printf("flood rate=%d seconds=%d posted=%lld failed=%lld slowest_answer_ms=%.1f close_ms=%.1f "
                "last_failure=%lu\n",
                rate, seconds, posted, failed, slowestAnswer, ended, static_cast<unsigned long>(failure));
    return ended >= 0 ? 0 : 1;
}

// What each kind of stray message costs the main thread: sent one at a
// time, so that each answer comes once it has been handled. The commands
// that open a dialog or the menu (which would wait for the user) are left
// out. WM_NULL to the main window is the cost of a round trip alone.
int Costs(int count) {
    const HWND main = FindWindowA("Scurrik", nullptr);
    if (!main) return 1;
    struct Kind {
        std::string name;
        int count = 0;
        double total = 0;
        double longest = 0;
    };
    std::vector<Kind> kinds;
    auto record = [&](const std::string& name, double ms) {
        for (Kind& k : kinds) {
            if (k.name == name) {
                ++k.count;
                k.total += ms;
                if (ms > k.longest) k.longest = ms;
                return;
            }
        }
        kinds.push_back({name, 1, ms, ms});
    };
    std::vector<HWND> targets = {main, FindWindowA("ScurrikEgg", nullptr), FindWindowA("Bread", nullptr)};
    for (int i = 0; i < CreatureCount; ++i) targets.push_back(Creature(i));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    stray::Sequence sequence(2027);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t t = sequence.Next(static_cast<std::uint32_t>(targets.size()));
        const stray::Stray s = stray::NextStray(sequence, taskbarCreated);
        const bool opens = ((s.message == WM_COMMAND || s.message == WM_SYSCOMMAND) &&
                            (s.wParam == 40001 || s.wParam == 40002)) ||
                           (s.message == WM_USER && t == 0 && s.wParam == 1);
        if (opens) continue;
        char name[64];
        const char* where = t == 0 ? "main" : t <= 2 ? "prop" : "creature";
        if (s.message == WM_SYSCOMMAND) {
            std::snprintf(name, sizeof name, "%s:syscommand_%04lx", where,
                          static_cast<unsigned long>(s.wParam & 0xFFF0));
        } else if (s.message >= WM_USER && s.message < 0xC000) {
            std::snprintf(name, sizeof name, "%s:%s", where, s.message >= WM_APP ? "app" : "user");
        } else if (s.message == taskbarCreated) {
            std::snprintf(name, sizeof name, "%s:taskbarcreated", where);
        } else {
            std::snprintf(name, sizeof name, "%s:%04x_%lx", where, s.message,
                          static_cast<unsigned long>(s.message == WM_SETTINGCHANGE ? s.wParam : 0));
        }
        const double start = Now();
        DWORD_PTR result = 0;
        SendMessageTimeoutA(targets[t], s.message, s.wParam, s.lParam, SMTO_NORMAL, 5000, &result);
        record(name, Now() - start);
    }
    for (int i = 0; i < 200; ++i) {
        const double start = Now();
        DWORD_PTR result = 0;
        SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        record("main:null", Now() - start);
    }
    for (const Kind& k : kinds) {
        std::printf("cost what=%s count=%d mean_ms=%.3f longest_ms=%.1f\n", k.name.c_str(), k.count,
                    k.total / k.count, k.longest);
    }
    return 0;
}

int Arg(int argc, char** argv, int i, int fallback) {
    return i < argc ? std::atoi(argv[i]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    int status = 2;
    if (mode == "set") {
        status = PutValues(argc - 2, argv + 2) ? 0 : 1;
    } else if (mode == "herd-settings") {
        status = PutHerdSettings(static_cast<unsigned>(Arg(argc, argv, 2, 20)),
                                 static_cast<unsigned>(Arg(argc, argv, 3, 500)))
                     ? 0
                     : 1;
    } else if (mode == "wait-herd") {
        const int wanted = Arg(argc, argv, 2, CreatureCount);
        const double start = Now();
        const double waited =
            PollUntil([&] { return VisibleCreatures() >= wanted; }, start, Arg(argc, argv, 3, 60) * 1000.0);
        std::printf("herd visible=%d waited_ms=%.0f\n", VisibleCreatures(), waited);
        status = waited >= 0 ? 0 : 1;
    } else if (mode == "visible") {
        std::printf("herd visible=%d\n", VisibleCreatures());
        status = 0;
    } else if (mode == "startup") {
        status = Startup(Arg(argc, argv, 2, 7));
    } else if (mode == "shutdown") {
        status = Shutdown(Arg(argc, argv, 2, 7), Arg(argc, argv, 3, 6),
                          static_cast<unsigned>(Arg(argc, argv, 4, 500)));
    } else if (mode == "memory" && argc > 2) {
        status = Memory(argv[2]);
    } else if (mode == "close") {
        status = Close();
    } else if (mode == "rest" && argc > 2) {
        status = Rest(argv[2]);
    } else if (mode == "wake") {
        status = Wake(Arg(argc, argv, 2, 5));
    } else if (mode == "costs") {
        status = Costs(Arg(argc, argv, 2, 4000));
    } else if (mode == "flood") {
        status = Flood(Arg(argc, argv, 2, 2000), Arg(argc, argv, 3, 20), argc > 4 ? argv[4] : nullptr);
    }
    std::fflush(stdout);
    return status;
}
