// Which system commands reach default processing. The default window
// procedure asks the thread's computer-based-training hook (HCBT_SYSCOMMAND)
// before it carries out a WM_SYSCOMMAND; the watch records each command and
// cancels it, so that no screen saver starts and no task list opens.
#pragma once

#include <windows.h>

#include <vector>

class SystemCommandWatch {
public:
    SystemCommandWatch() {
        Seen().clear();
        hook = SetWindowsHookExA(WH_CBT, Watch, nullptr, GetCurrentThreadId());
    }
    ~SystemCommandWatch() {
        if (hook) UnhookWindowsHookEx(hook);
    }
    SystemCommandWatch(const SystemCommandWatch&) = delete;
    SystemCommandWatch& operator=(const SystemCommandWatch&) = delete;

    bool Installed() const { return hook != nullptr; }

    // Sends the command to the window; whether it reached default processing.
    bool ReachesDefault(HWND window, WPARAM command, LPARAM lParam = 0) {
        Seen().clear();
        SendMessageA(window, WM_SYSCOMMAND, command, lParam);
        for (WPARAM seen : Seen()) {
            if (seen == command) return true;
        }
        return false;
    }

private:
    // This thread only.
    static std::vector<WPARAM>& Seen() {
        static std::vector<WPARAM> seen;
        return seen;
    }
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_SYSCOMMAND) {
            Seen().push_back(wParam);
            return 1;  // not carried out
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook = nullptr;
};

// What a creature or prop window answers to each system command: the
// system's own go on to default processing; what would move, size,
// minimise, maximise or restore the window, or open its menu, is ignored.
struct GuestCommandCase {
    WPARAM command;
    LPARAM lParam;
    bool passed;
};
inline constexpr GuestCommandCase GuestCommandCases[] = {
    {SC_SCREENSAVE, 0, true}, {SC_MONITORPOWER, 2, true}, {SC_TASKLIST, 0, true},
    {SC_HOTKEY, 0, true},     {SC_MOVE, 0, false},        {SC_SIZE, 0, false},
    {SC_MINIMIZE, 0, false},  {SC_MAXIMIZE, 0, false},    {SC_RESTORE, 0, false},
    {SC_KEYMENU, ' ', false}, {SC_MOUSEMENU, 0, false},
};
