// A profile of the program's start-up: the window-system calls that start-up
// makes, in its order and number, each step timed inside the process, so that
// the time from launch to "every window exists" can be split up. A variant
// makes one step the other way, to show what that step would cost then.
//
//   StartupSteps.exe [program|sprites-last|class-icons|plain-windows]
//
// "program" registers the classes with their small icon given and loads the
// sprites before the windows, as the program does; "sprites-last" loads them
// after the tray icon instead (sooner windows, but props that cannot paint
// until the loading is done); "class-icons" registers them with the class
// icon only, so that the system makes a small one per class (the program's
// start-up before that change);
// "plain-windows" creates the creature and prop windows without
// WS_EX_LAYERED. Prints one line of "step_ms=..." pairs on the standard
// output; windows_ms is the time from main() until every window exists.
#include <windows.h>

#include <shellapi.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "res/resource.h"

namespace {

constexpr int CreatureWindows = 20;
constexpr COLORREF Key = 0x00FF00FF;
HINSTANCE Instance = nullptr;
int IconCount = 0;

double Now() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// ms from the creation of this process until now, by the system's clock.
double SinceProcessCreation() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER a, b;
    a.LowPart = created.dwLowDateTime;
    a.HighPart = created.dwHighDateTime;
    b.LowPart = now.dwLowDateTime;
    b.HighPart = now.dwHighDateTime;
    return static_cast<double>(b.QuadPart - a.QuadPart) / 10000.0;
}

LRESULT CALLBACK PlainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

bool Register(const char* name, UINT style, int extra, HCURSOR cursor, bool smallIcon) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = PlainWndProc;
    windowClass.cbWndExtra = extra;
    windowClass.hInstance = Instance;
    windowClass.hIcon = LoadIconA(Instance, MAKEINTRESOURCEA(IDI_APP));
    if (smallIcon) {
        windowClass.hIconSm = static_cast<HICON>(
            LoadImageA(Instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                       GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    }
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass) != 0;
}

// As the program loads its sprites: each at its own 32x32 size.
BOOL CALLBACK LoadOneIcon(HMODULE module, LPCSTR, LPSTR name, LONG_PTR) {
    if (LoadImageA(module, name, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)) ++IconCount;
    return TRUE;
}

HWND Popup(const char* className, int size, bool layered) {
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | (layered ? WS_EX_LAYERED : 0),
                                        className, className, WS_POPUP, 0, 0, size, size, nullptr,
                                        nullptr, Instance, nullptr);
    if (window && layered) SetLayeredWindowAttributes(window, Key, 255, LWA_COLORKEY);
    return window;
}

HANDLE StopEvent = nullptr;

DWORD WINAPI IdleWorker(void*) {
    WaitForSingleObject(StopEvent, INFINITE);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* variant = argc > 1 ? argv[1] : "program";
    const bool smallIcons = std::strcmp(variant, "class-icons") != 0;
    const bool spritesFirst = std::strcmp(variant, "sprites-last") != 0;
    const bool layered = std::strcmp(variant, "plain-windows") != 0;
    Instance = GetModuleHandleA(nullptr);
    const double entered = SinceProcessCreation();

    const double start = Now();
    double t = start;
    double steps[8] = {};
    int step = 0;
    auto lap = [&] {
        const double now = Now();
        steps[step++] = now - t;
        t = now;
    };

    // The main, egg and bread classes, then one class per creature.
    const HCURSOR hand = LoadCursorA(Instance, MAKEINTRESOURCEA(IDC_HAND_CURSOR));
    Register("StepsMain", 0, 0, LoadCursorA(nullptr, IDC_ARROW), smallIcons);
    Register("StepsEgg", 0, 0, hand, smallIcons);
    Register("StepsBread", 0, 0, hand, smallIcons);
    const HCURSOR spray = LoadCursorA(Instance, MAKEINTRESOURCEA(IDC_SPRAY_CURSOR));
    for (int i = 0; i < CreatureWindows; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Steps%d", i);
        Register(name, CS_SAVEBITS, sizeof(LONG_PTR), spray, smallIcons);
    }
    LoadCursorA(Instance, MAKEINTRESOURCEA(IDC_SLIPPER_CURSOR));
    LoadCursorA(Instance, MAKEINTRESOURCEA(IDC_SPRAYING_CURSOR));
    lap();

    // Every icon of the module, as the sprite tables and the props load them.
    double icons = 0;
    if (spritesFirst) {
        const double before = Now();
        EnumResourceNamesA(Instance, RT_GROUP_ICON, LoadOneIcon, 0);
        icons = Now() - before;
        t = Now();
    }

    InitCommonControls();
    const HWND main = CreateWindowExA(WS_EX_TOOLWINDOW, "StepsMain", "StepsMain",
                                      WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                      nullptr, Instance, nullptr);
    lap();

    const HWND egg = Popup("StepsEgg", 16, layered);
    const HWND bread = Popup("StepsBread", 23, layered);
    for (int i = 0; i < CreatureWindows; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Steps%d", i);
        const HWND creature = Popup(name, 1, layered);
        SetWindowPos(creature, HWND_BOTTOM, 0, 0, 1, 1, SWP_HIDEWINDOW | SWP_NOACTIVATE);
    }
    lap();

    SetWindowPos(egg, HWND_BOTTOM, 300, 300, 16, 16, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetWindowPos(bread, HWND_BOTTOM, 500, 400, 23, 23, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    lap();
    const double windows = Now() - start;

    StopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[CreatureWindows] = {};
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, IdleWorker, nullptr, 0, nullptr);
        SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
    }
    lap();

    NOTIFYICONDATAA tray = {};
    tray.cbSize = sizeof tray;
    tray.hWnd = main;
    tray.uID = 1;
    tray.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    tray.uCallbackMessage = WM_USER;
    tray.hIcon = static_cast<HICON>(LoadImageA(Instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                               16, 16, 0));
    lstrcpynA(tray.szTip, "Steps", ARRAYSIZE(tray.szTip));
    Shell_NotifyIconA(NIM_ADD, &tray);
    lap();

    if (!spritesFirst) {
        const double before = Now();
        EnumResourceNamesA(Instance, RT_GROUP_ICON, LoadOneIcon, 0);
        icons = Now() - before;
    }

    std::printf("steps variant=%s entered_ms=%.1f classes_ms=%.1f icons_ms=%.1f icons=%d "
                "main_window_ms=%.1f popups_ms=%.1f show_props_ms=%.1f threads_ms=%.1f "
                "tray_ms=%.1f windows_ms=%.1f\n",
                variant, entered, steps[0], icons, IconCount, steps[1], steps[2], steps[3], steps[4],
                steps[5], windows);
    std::fflush(stdout);

    Shell_NotifyIconA(NIM_DELETE, &tray);
    SetEvent(StopEvent);
    WaitForMultipleObjects(CreatureWindows, threads, TRUE, 5000);
    return 0;
}
