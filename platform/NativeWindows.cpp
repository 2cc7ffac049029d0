// The native windows' places as the companion reports them: the reading of
// its lines, their checks, and the list that the workers and the props'
// paint look up.
#include "platform/NativeWindows.h"

#include <atomic>
#include <cstring>

#include "platform/Wine.h"

namespace {

// The list in the X server's root coordinates, topmost first. Written by the
// reading thread (or a test), read by the workers and the main thread; both
// under listLock, held only while the list is copied or searched. `count`
// is also read alone, without the lock, to skip every look while the list is
// empty (on Windows, or with no companion, it always is).
struct NativeList {
    int count = 0;
    RECT rects[NativeWindowsMax] = {};
};
NativeList nativeList;
std::atomic<int> nativeCount{0};
SRWLOCK listLock = SRWLOCK_INIT;

HWND notifyWindow = nullptr;  // written before the thread starts, read by it
UINT notifyMessage = 0;

// The longest line the companion writes (64 windows of four numbers) fits
// with room to spare; a longer one is not the companion's and is dropped.
constexpr int LineMax = 4096;
// Coordinates and sizes beyond this are no screen's.
constexpr long CoordinateLimit = 1L << 20;

// Where Wine's virtual screen lies: the X root's origin is its top left.
POINT RootOrigin() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
}

// One decimal number, optionally negative, after spaces; false at the end
// of the line or at anything else.
bool ReadNumber(const char* line, int length, int& at, long& value) {
    while (at < length && line[at] == ' ') ++at;
    bool negative = false;
    if (at < length && line[at] == '-') {
        negative = true;
        ++at;
    }
    const int first = at;
    long number = 0;
    while (at < length && line[at] >= '0' && line[at] <= '9') {
        number = number * 10 + (line[at] - '0');
        if (number > CoordinateLimit) return false;
        ++at;
    }
    if (at == first) return false;
    if (at < length && line[at] != ' ') return false;
    value = negative ? -number : number;
    return true;
}

bool ParseLine(const char* line, int length, NativeList& list) {
    int at = 0;
    long count = 0;
    if (!ReadNumber(line, length, at, count) || count < 0 || count > NativeWindowsMax) return false;
    list.count = static_cast<int>(count);
    for (int i = 0; i < list.count; ++i) {
        long x = 0, y = 0, width = 0, height = 0;
        if (!ReadNumber(line, length, at, x) || !ReadNumber(line, length, at, y) ||
            !ReadNumber(line, length, at, width) || !ReadNumber(line, length, at, height)) {
            return false;
        }
        if (width <= 0 || height <= 0) return false;
        list.rects[i] = {x, y, x + width, y + height};
    }
    while (at < length && line[at] == ' ') ++at;
    return at == length;
}

bool SameList(const NativeList& a, const NativeList& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        if (!EqualRect(&a.rects[i], &b.rects[i])) return false;
    }
    return true;
}

// Installs the list; true when it differs from the one before.
bool Install(const NativeList& list) {
    AcquireSRWLockExclusive(&listLock);
    const bool changed = !SameList(nativeList, list);
    if (changed) {
        nativeList = list;
        nativeCount.store(list.count, std::memory_order_relaxed);
    }
    ReleaseSRWLockExclusive(&listLock);
    return changed;
}

enum class Taken { No, Same, Changed };

Taken TakeLine(const char* line, int length) {
    NativeList list;
    if (length < 0 || length > LineMax || !ParseLine(line, length, list)) return Taken::No;
    return Install(list) ? Taken::Changed : Taken::Same;
}

void Announce() {
    if (notifyWindow) PostMessageA(notifyWindow, notifyMessage, 0, 0);
}

// The reading thread: whole lines from the pipe, each checked and taken;
// a line that does not check out is dropped. At the pipe's end (the
// companion has ended: ReadFile fails with ERROR_BROKEN_PIPE, or reads
// nothing) no native window is known any more.
DWORD WINAPI ReadLines(void* input) {
    const HANDLE pipe = static_cast<HANDLE>(input);
    static char line[LineMax];
    int length = 0;
    bool overlong = false;
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!overlong && TakeLine(line, length) == Taken::Changed) Announce();
                length = 0;
                overlong = false;
            } else if (length < LineMax) {
                line[length++] = c;
            } else {
                overlong = true;
            }
        }
    }
    if (Install(NativeList())) Announce();
    return 0;
}

}  // namespace

void StartNativeWindows(HWND notify, UINT message) {
    if (!RunsUnderWine()) return;
    char source[16] = {};
    const DWORD length = GetEnvironmentVariableA("SCURRIK_NATIVE_WINDOWS", source, sizeof source);
    if (length == 0 || length >= sizeof source || std::strcmp(source, "stdin") != 0) return;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_PIPE) return;
    notifyWindow = notify;
    notifyMessage = message;
    // Never joined: it waits in the pipe's read, which ends with the
    // companion, or with the process.
    const HANDLE thread = CreateThread(nullptr, 16 * 1024, ReadLines, input, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                       nullptr);
    if (thread) CloseHandle(thread);
}

bool TakeNativeWindowsLine(const char* line, int length) {
    return TakeLine(line, length) != Taken::No;
}

bool NativeWindowAt(POINT point, RECT* rect) {
    if (nativeCount.load(std::memory_order_relaxed) == 0) return false;
    const POINT origin = RootOrigin();
    const POINT root = {point.x - origin.x, point.y - origin.y};
    bool found = false;
    AcquireSRWLockShared(&listLock);
    for (int i = 0; i < nativeList.count && !found; ++i) {
        if (PtInRect(&nativeList.rects[i], root)) {
            found = true;
            if (rect) *rect = nativeList.rects[i];
        }
    }
    ReleaseSRWLockShared(&listLock);
    if (found && rect) OffsetRect(rect, origin.x, origin.y);
    return found;
}

int NativeWindowsOver(const RECT& area, RECT* rects, int max) {
    if (nativeCount.load(std::memory_order_relaxed) == 0 || max <= 0) return 0;
    const POINT origin = RootOrigin();
    RECT root = area;
    OffsetRect(&root, -origin.x, -origin.y);
    int written = 0;
    AcquireSRWLockShared(&listLock);
    for (int i = 0; i < nativeList.count && written < max; ++i) {
        RECT meet = {};
        if (IntersectRect(&meet, &nativeList.rects[i], &root)) rects[written++] = nativeList.rects[i];
    }
    ReleaseSRWLockShared(&listLock);
    for (int i = 0; i < written; ++i) OffsetRect(&rects[i], origin.x, origin.y);
    return written;
}
