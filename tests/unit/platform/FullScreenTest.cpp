// What counts as a full-screen program in front: a borderless foreground
// window over its whole monitor, not a maximised window, not a window that
// leaves part of the monitor free, and not one in the background.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/FullScreen.h"

namespace {

// The static's initialiser registers the window class on the first call only, since registering
// the same name twice fails. No style passed in has WS_VISIBLE, so the window stays hidden until
// the caller shows it.
HWND MakeWindow(DWORD style, int x, int y, int width, int height) {
    static const bool registered = [] {
        WNDCLASSA c = {};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "FullScreenTestWindow";
        return RegisterClassA(&c) != 0;
    }();
    (void)registered;
    return CreateWindowExA(0, "FullScreenTestWindow", "", style, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Handles what is already queued for this thread and returns without waiting for more.
void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

TEST(FullScreen, OnlyAForegroundWindowOverItsWholeMonitorCounts) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* name;
        DWORD style;
        RECT place;
        int show;
        bool front;  // made the foreground window
        bool fullScreen;
    };
    const Case cases[] = {
        {"a borderless window over the whole screen", WS_POPUP, {0, 0, width, height}, SW_SHOW, true, true},
        {"the same, larger than the screen", WS_POPUP, {-10, -10, width + 10, height + 10}, SW_SHOW, true,
         true},
        {"a window that leaves a row free", WS_POPUP, {0, 0, width, height - 1}, SW_SHOW, true, false},
        {"a maximised window", WS_OVERLAPPEDWINDOW, {50, 50, 400, 300}, SW_MAXIMIZE, true, false},
        {"a window over the whole screen behind another", WS_POPUP, {0, 0, width, height}, SW_SHOWNA, false,
         false},
    };
    const HWND other = MakeWindow(WS_OVERLAPPEDWINDOW, 10, 10, 200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with this window in front, so the background case has a known
        // foreground window to stay behind.
        ShowWindow(other, SW_SHOW);
        SetForegroundWindow(other);
        // The cases give edges, the window takes a size: -10 to width + 10 becomes width + 20.
        const HWND window = MakeWindow(c.style, c.place.left, c.place.top, c.place.right - c.place.left,
                                       c.place.bottom - c.place.top);
        // SW_SHOWNA shows the window without activating it, which leaves the other one in front.
        ShowWindow(window, c.show);
        if (c.front) SetForegroundWindow(window);
        Pump();
        // The system may refuse a change of foreground window. Without this check the next answer
        // could be about some unrelated window.
        ASSERT_EQ(c.front ? window : other, GetForegroundWindow());
        EXPECT_EQ(c.fullScreen, FullScreenProgramInFront());
        DestroyWindow(window);
    }
    DestroyWindow(other);
}

}  // namespace
