// The floor of the benchmarks: the least that showing a herd needs. Twenty
// see-through 25x25 popups, each moved one step in its own period and
// repainted with one icon, and nothing else: no probing of the screen, no
// restacking, no life cycle. At a display scale of whole-pixel factor N (the
// primary monitor's, as the prefix's LogPixels gives it) the windows are
// 25N pixels, the steps N times as long, and the icon is painted by the
// program's own pixel-art painter (ui/PixelArt.h): at factor 1 the key
// colour and the icon, above it a copy of a bitmap scaled once.
//
//   Floor.exe [count [interval [mode]]]     (defaults 20 500 owner)
//
// The periods span the range over which the program spreads its creatures'
// periods, interval - interval/4 + (r mod interval/2), 375 to 624 ms at
// 500 ms, but evenly rather than at random, so that their mean is the
// interval whatever the count: the herd's periods are drawn afresh at every
// hatching, and the floor must not be cheaper or dearer by the luck of a draw.
// "owner" moves every window from the thread that owns it, on a timer of
// its own, which is the least work: no window call crosses a thread.
// "workers" moves each window from a worker thread of its own that waits out
// the period, as the program's design does, so that the cost of that design
// can be told apart from the cost of the rest of the program. Two more words
// add, one at a time, what the program's every move also does, to find where
// its cost above the floor goes: "+bottom" stacks the window at the bottom of
// the z-order with each move, "+probe" asks the window manager which window
// lies under the window's centre before each move (e.g. "workers+bottom+probe"),
// and "+cluster" starts every window at the same point, as a herd hatches at
// its egg, so that the windows overlap as the creatures' do. "layered" is the
// floor of the other way to draw: each worker hands its window's position
// and picture (the icon with per-pixel alpha, drawn into a DIB section of
// the worker's own, ui/AlphaArt.h) to the system in one UpdateLayeredWindow
// call, and the owning thread paints nothing.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/DisplayScale.h"
#include "platform/Relaxed.h"
#include "res/resource.h"
#include "ui/AlphaArt.h"
#include "ui/PixelArt.h"

namespace {

constexpr int MaxWindows = 20;
constexpr int DesignSize = 25;
constexpr COLORREF Key = 0x00FF00FF;  // the program's see-through colour
constexpr UINT_PTR StepTimer = 1;
const char ClassName[] = "BenchFloor";

// An adult's walking steps, by heading (0 up, clockwise).
const POINT Steps[8] = {{0, -7}, {5, -5}, {7, 0}, {5, 5}, {0, 7}, {-5, 5}, {-7, 0}, {-5, -5}};

// The C library's generator; each walker has its own, with a fixed seed, so
// that every run walks alike and no two threads share one.
struct Generator {
    std::uint32_t seed;
    int Next() {
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 32767u);
    }
};

struct Walker {
    // Set before the window is shown and the mover starts.
    HWND window = nullptr;
    UINT period = 0;
    // Written by the mover only (the owner's timer or the walker's worker).
    Generator random = {1};
    LONG x = 0;
    LONG y = 0;
    LONG heading = 0;
    // Written by the mover, read by the paint on the owner thread: a paint
    // between two steps draws the other frame, nothing worse.
    Relaxed<LONG> frame;
    // The layered way: the worker's own picture.
    AlphaSurface surface;
};

Walker Walkers[MaxWindows];
int WalkerCount = 0;
HICON Frames[2] = {};
HANDLE StopEvent = nullptr;
// Set before any window exists: the factor, and the window's side and the
// steps at it.
int Factor = 1;
int Size = DesignSize;
POINT ScaledSteps[8] = {};
// Set before any window moves.
bool Layered = false;
const std::uint32_t* AlphaFrames[2] = {};
bool RestackToBottom = false;
bool ProbeUnder = false;
bool StartInCluster = false;
int ScreenWidth = 0;
int ScreenHeight = 0;

Walker* WalkerOf(HWND window) {
    return reinterpret_cast<Walker*>(GetWindowLongPtrA(window, 0));
}

// One step: keep the heading half of the time, turn 45 degrees either way a
// quarter of the time each; turn about at the edge of the screen.
void StepAndMove(Walker& walker) {
    const int r = walker.random.Next() & 3;
    LONG heading = walker.heading;
    if (r == 0) heading = (heading + 1) & 7;
    if (r == 3) heading = (heading + 7) & 7;
    LONG x = walker.x + ScaledSteps[heading].x;
    LONG y = walker.y + ScaledSteps[heading].y;
    if (x < 0 || y < 0 || x > ScreenWidth - Size || y > ScreenHeight - Size) {
        heading = (heading + 4) & 7;
        x = walker.x + ScaledSteps[heading].x;
        y = walker.y + ScaledSteps[heading].y;
    }
    walker.heading = heading;
    walker.x = x;
    walker.y = y;
    walker.frame = walker.frame.Load() ^ 1;
    if (ProbeUnder) {
        const POINT centre = {walker.x + Size / 2, walker.y + Size / 2};
        WindowFromPoint(centre);
    }
    if (Layered) {
        DrawAlphaArt(walker.surface.pixels, walker.surface.side, Size, Size,
                     AlphaFrames[walker.frame.Load() & 1], 0, 0, Factor);
        const POINT at = {x, y};
        ShowAlphaSurface(walker.window, walker.surface, &at, Size, Size);
        return;
    }
    if (RestackToBottom) {
        SetWindowPos(walker.window, HWND_BOTTOM, x, y, 0, 0,
                     SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    } else {
        SetWindowPos(walker.window, nullptr, x, y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    InvalidateRect(walker.window, nullptr, FALSE);
}

DWORD WINAPI WorkerProc(void* parameter) {
    Walker& walker = *static_cast<Walker*>(parameter);
    while (WaitForSingleObject(StopEvent, walker.period) == WAIT_TIMEOUT) StepAndMove(walker);
    return 0;
}

// The key colour everywhere and the icon over it, at the factor: the
// program's paint.
void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (const Walker* walker = WalkerOf(window)) {
        PaintWindowArt(window, dc, Frames[walker->frame.Load() & 1], 0, 0, Factor);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK FloorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_TIMER:
        if (Walker* walker = WalkerOf(window)) StepAndMove(*walker);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HICON LoadFrame(HINSTANCE instance, WORD id) {
    const HICON icon = LoadArt(instance, id);
    return icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int count = MaxWindows;
    UINT interval = 500;
    bool workers = false;
    if (__argc > 1) count = std::atoi(__argv[1]);
    if (__argc > 2) interval = static_cast<UINT>(std::strtoul(__argv[2], nullptr, 10));
    if (__argc > 3) {
        const char* mode = __argv[3];
        Layered = std::strncmp(mode, "layered", 7) == 0;
        workers = Layered || std::strncmp(mode, "workers", 7) == 0;
        RestackToBottom = std::strstr(mode, "+bottom") != nullptr;
        ProbeUnder = std::strstr(mode, "+probe") != nullptr;
        StartInCluster = std::strstr(mode, "+cluster") != nullptr;
    }
    if (count < 1) count = 1;
    if (count > MaxWindows) count = MaxWindows;
    if (interval < 1) interval = 1;

    Factor = PixelFactorAt(POINT{0, 0});
    Size = DesignSize * Factor;
    for (int i = 0; i < 8; ++i) ScaledSteps[i] = {Steps[i].x * Factor, Steps[i].y * Factor};
    Frames[0] = LoadFrame(instance, IDI_ADULT_WALK_UP_0);
    Frames[1] = LoadFrame(instance, IDI_ADULT_WALK_UP_1);
    AlphaFrames[0] = AlphaArtOf(Frames[0]);
    AlphaFrames[1] = AlphaArtOf(Frames[1]);
    StopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = GetSystemMetrics(SM_CYSCREEN);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FloorWndProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    if (!RegisterClassA(&windowClass)) return 1;

    const UINT half = interval / 2;
    Generator random = {1};
    for (int i = 0; i < count; ++i) {
        Walker& walker = Walkers[i];
        walker.random.seed = static_cast<std::uint32_t>(i + 2);
        const UINT step = static_cast<UINT>((2 * i + 1)) * half / (2 * static_cast<UINT>(count));
        walker.period = half == 0 ? interval : interval - half / 2 + step;
        walker.heading = random.Next() & 7;
        walker.x = StartInCluster ? ScreenWidth / 3 : 100 + (random.Next() % (ScreenWidth - 200));
        walker.y = StartInCluster ? ScreenHeight / 3 : 100 + (random.Next() % (ScreenHeight - 200));
        walker.window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_LAYERED, ClassName, ClassName,
                                        WS_POPUP, walker.x, walker.y, Size, Size, nullptr, nullptr,
                                        instance, nullptr);
        if (!walker.window) return 1;
        SetWindowLongPtrA(walker.window, 0, reinterpret_cast<LONG_PTR>(&walker));
        if (Layered) {
            if (!MakeAlphaSurface(walker.surface, ArtSize * Factor)) return 1;
            DrawAlphaArt(walker.surface.pixels, walker.surface.side, Size, Size, AlphaFrames[0], 0, 0, Factor);
            const POINT at = {walker.x, walker.y};
            ShowAlphaSurface(walker.window, walker.surface, &at, Size, Size);
        } else {
            SetLayeredWindowAttributes(walker.window, Key, 255, LWA_COLORKEY);
        }
        ShowWindow(walker.window, SW_SHOWNOACTIVATE);
        ++WalkerCount;
    }
    // The program runs at idle priority; so does the floor.
    SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS);
    for (int i = 0; i < WalkerCount; ++i) {
        Walker& walker = Walkers[i];
        if (workers) {
            const HANDLE thread = CreateThread(nullptr, 0, WorkerProc, &walker, 0, nullptr);
            if (thread) {
                SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
                CloseHandle(thread);
            }
        } else {
            SetTimer(walker.window, StepTimer, walker.period, nullptr);
        }
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    SetEvent(StopEvent);
    return 0;
}
