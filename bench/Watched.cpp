// The program itself with a watch on its main thread's messages, for the
// benchmarks only: per second, the messages it took from its posted queue,
// the longest time one of them had waited there, the paints, and the calls
// that other threads (the workers) made into its windows. Written at the
// end to the file that SCURRIK_WATCH names, one line a second.
#include <windows.h>

#include <cstdio>

#include "app/Shell.h"

namespace {

struct Second {
    unsigned posted = 0;       // taken from the posted queue (paints not counted)
    unsigned paints = 0;       // WM_PAINT
    unsigned sentByOthers = 0; // messages that another thread sent
    unsigned moves = 0;        // WM_WINDOWPOSCHANGED: window moves, mostly the workers'
    unsigned longestWait = 0;  // ms a posted message waited, the longest
    unsigned longestMessage = 0;  // which message that was
};

constexpr unsigned Seconds = 900;
Second seconds[Seconds];
DWORD began = 0;

// The main thread alone touches the table: both hooks are its own.
Second& ThisSecond() {
    const DWORD s = (GetTickCount() - began) / 1000;
    return seconds[s < Seconds ? s : Seconds - 1];
}

LRESULT CALLBACK OnGetMessage(int code, WPARAM removed, LPARAM lParam) {
    if (code == HC_ACTION && removed == PM_REMOVE) {
        const MSG& message = *reinterpret_cast<const MSG*>(lParam);
        Second& second = ThisSecond();
        if (message.message == WM_PAINT) {
            ++second.paints;
        } else {
            ++second.posted;
            // A pointer move that the system makes up when a window moves
            // under the pointer carries the time of the last real input, not
            // of its making: moves are counted, but their waits are not.
            const DWORD waited = message.message == WM_MOUSEMOVE ? 0 : GetTickCount() - message.time;
            if (waited < 0x7FFFFFFF && waited > second.longestWait) {
                second.longestWait = waited;
                second.longestMessage = message.message;
            }
        }
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// wParam is zero for a message that another thread sent. A worker's
// SetWindowPos reaches the window's thread as the system's own request, which
// no hook sees; the WM_WINDOWPOSCHANGED that it sends there counts the move.
LRESULT CALLBACK OnCallWndProc(int code, WPARAM fromThisThread, LPARAM lParam) {
    if (code == HC_ACTION) {
        Second& second = ThisSecond();
        if (fromThisThread == 0) ++second.sentByOthers;
        if (reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_WINDOWPOSCHANGED) ++second.moves;
    }
    return CallNextHookEx(nullptr, code, fromThisThread, lParam);
}

void WriteWatch() {
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("SCURRIK_WATCH", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const DWORD last = (GetTickCount() - began) / 1000;
    for (DWORD s = 0; s <= last && s < Seconds; ++s) {
        const Second& second = seconds[s];
        char line[160];
        const int n = std::snprintf(line, sizeof line,
                                    "second=%lu posted=%u paints=%u sent=%u moves=%u "
                                    "longest_wait_ms=%u longest_message=0x%x\n",
                                    static_cast<unsigned long>(s), second.posted, second.paints,
                                    second.sentByOthers, second.moves, second.longestWait,
                                    second.longestMessage);
        DWORD written = 0;
        if (n > 0) WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
    }
    CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    began = GetTickCount();
    const DWORD thread = GetCurrentThreadId();
    const HHOOK getMessage = SetWindowsHookExA(WH_GETMESSAGE, OnGetMessage, nullptr, thread);
    const HHOOK callWndProc = SetWindowsHookExA(WH_CALLWNDPROC, OnCallWndProc, nullptr, thread);
    const int code = RunProgram(instance, ParseCommandLine(commandLine));
    if (getMessage) UnhookWindowsHookEx(getMessage);
    if (callWndProc) UnhookWindowsHookEx(callWndProc);
    WriteWatch();
    return code;
}
