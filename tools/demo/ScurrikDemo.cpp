// The no-display run's demo, played against a running Scurrik as a user
// would: it lays the bread beside the egg, opens a window of its own next to
// the egg for the creatures to hide under, lifts that window away once they
// have rested there (so that they take off) and puts it back while they
// fly over it, strikes a few creatures with
// real clicks, and notes ten times a second what it sees of the program's
// windows.
//   ScurrikDemo LOG SECONDS
// Each line of LOG is an observation or an event, led by the Unix time in
// milliseconds:
//   T seen visible=N under=N bread=N above=N over=N
//   T event WHAT ...
// visible: creatures shown; under: below the demo window in the z-order with
// their centre inside it; bread: touching the bread; above: topmost (flying
// over the windows, or not yet back under them); over: topmost and on the
// demo window. Exits with 0, or 1 when no copy of Scurrik runs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int CreatureCount = 20;
constexpr UINT_PTR StepTimer = 1;
constexpr UINT StepMs = 100;
constexpr int WindowWidth = 230;
constexpr int WindowHeight = 170;

// The demo's course, in milliseconds after its start.
constexpr DWORD StrikeTimes[] = {9000, 16000, 30000};
constexpr DWORD LiftTime = 21000;
constexpr DWORD BackTime = 23000;

struct Demo {
    FILE* log = nullptr;
    DWORD start = 0;
    DWORD seconds = 40;
    HWND window = nullptr;
    HWND egg = nullptr;
    HWND bread = nullptr;
    int nextStrike = 0;
    bool lifted = false;
    bool back = false;
    int liftedBy = 0;
};

Demo demo;

long long UnixMs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return static_cast<long long>((ticks.QuadPart - 116444736000000000ULL) / 10000ULL);
}

// Writes an event line: what the demo did, with its numbers.
void Note(const char* what, long a = 0, long b = 0, long c = 0, long d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, what, a, b, c, d);
    std::fprintf(demo.log, "%lld event %s\n", UnixMs(), text);
    std::fflush(demo.log);
}

HWND Creature(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "Scurrik%d", index);
    return FindWindowA(name, nullptr);
}

RECT RectOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

bool Touch(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

bool Topmost(HWND window) {
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Whether a window lies below the demo window in the z-order.
bool BelowDemo(HWND window) {
    for (HWND next = GetWindow(demo.window, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (next == window) return true;
    }
    return false;
}

struct Seen {
    bool visible = false;
    bool under = false;
    bool atBread = false;
    bool above = false;
    bool over = false;
    RECT rect = {};
};

Seen Look(HWND creature) {
    Seen seen;
    if (!creature || !IsWindowVisible(creature)) return seen;
    seen.visible = true;
    seen.rect = RectOf(creature);
    const RECT window = RectOf(demo.window);
    const int cx = (seen.rect.left + seen.rect.right) / 2;
    const int cy = (seen.rect.top + seen.rect.bottom) / 2;
    seen.above = Topmost(creature);
    seen.under = !seen.above && IsWindowVisible(demo.window) && Inside(window, cx, cy) &&
                 BelowDemo(creature);
    seen.over = seen.above && IsWindowVisible(demo.window) && Touch(window, seen.rect);
    seen.atBread = demo.bread && IsWindowVisible(demo.bread) && Touch(RectOf(demo.bread), seen.rect);
    return seen;
}

void Observe() {
    int visible = 0, under = 0, atBread = 0, above = 0, over = 0;
    for (int i = 0; i < CreatureCount; ++i) {
        const Seen seen = Look(Creature(i));
        visible += seen.visible;
        under += seen.under;
        atBread += seen.atBread;
        above += seen.above;
        over += seen.over;
    }
    std::fprintf(demo.log, "%lld seen visible=%d under=%d bread=%d above=%d over=%d\n", UnixMs(),
                 visible, under, atBread, above, over);
    std::fflush(demo.log);
}

void SendMouse(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void MoveMouse(int x, int y) {
    SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE);
}

// Moves the pointer to the screen's bottom-right corner, where it startles
// nobody and hides nothing.
void MouseAside() {
    MoveMouse(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// Whether the screen has more room right of the egg than left of it: the
// window goes to that side, the bread to the other.
bool RoomRight() {
    const RECT egg = RectOf(demo.egg);
    return GetSystemMetrics(SM_CXSCREEN) - egg.right > egg.left;
}

// Drags the bread by hand to just beside the egg, where creatures that hatch
// and walk off that way cross it.
void LayBread() {
    const RECT egg = RectOf(demo.egg);
    const RECT bread = RectOf(demo.bread);
    const POINT from = {(bread.left + bread.right) / 2, (bread.top + bread.bottom) / 2};
    // The bread's centre; its near edge lies 4 px from the egg.
    const int x = RoomRight() ? egg.left - 16 : egg.right + 16;
    const POINT to = {Clamp(x, 12, GetSystemMetrics(SM_CXSCREEN) - 12),
                      Clamp(egg.top + 12, 12, GetSystemMetrics(SM_CYSCREEN) - 12)};
    MoveMouse(from.x, from.y);
    Sleep(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(50);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        MoveMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        Sleep(25);
    }
    SendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(50);
    MouseAside();
    const RECT laid = RectOf(demo.bread);
    Note(IsWindowVisible(demo.bread) ? "bread laid at %ld,%ld, %ldx%ld, shown"
                                     : "bread laid at %ld,%ld, %ldx%ld, hidden",
         laid.left, laid.top, laid.right - laid.left, laid.bottom - laid.top);
}

// Opens the demo window beside the egg, so that creatures walking off that
// way go under it.
void OpenWindow(HINSTANCE instance) {
    const RECT egg = RectOf(demo.egg);
    const int x = RoomRight() ? egg.right + 24 : egg.left - 24 - WindowWidth;
    const int y = egg.top - WindowHeight / 2;
    demo.window = CreateWindowExW(0, L"ScurrikDemoWindow", L"A window", WS_OVERLAPPED | WS_CAPTION,
                                  Clamp(x, 0, GetSystemMetrics(SM_CXSCREEN) - WindowWidth),
                                  Clamp(y, 0, GetSystemMetrics(SM_CYSCREEN) - WindowHeight),
                                  WindowWidth, WindowHeight, nullptr, nullptr, instance, nullptr);
    ShowWindow(demo.window, SW_SHOWNOACTIVATE);
    const RECT rect = RectOf(demo.window);
    Note("window opened at %ld,%ld", rect.left, rect.top);
}

// Slides the window by dy pixels, in steps as a user's drag would.
void SlideWindow(int dy) {
    const RECT rect = RectOf(demo.window);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        SetWindowPos(demo.window, nullptr, rect.left, rect.top + dy * i / steps, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(demo.window);
        Sleep(50);
    }
}

// Slides the window up or down, to the side with more room, uncovering the
// creatures that rest under it: those that rested long enough take off.
void LiftWindow() {
    const RECT rect = RectOf(demo.window);
    const int down = GetSystemMetrics(SM_CYSCREEN) - rect.bottom;
    demo.liftedBy = down > rect.top ? (down < 220 ? down : 220) : -(rect.top < 220 ? rect.top : 220);
    SlideWindow(demo.liftedBy);
    Note("window lifted by %ld px", demo.liftedBy);
}

// Puts the window back while the creatures fly: those in flight pass over
// it, those on the ground go under it again.
void PutWindowBack() {
    SlideWindow(-demo.liftedBy);
    Note("window put back");
}

// Clicks a creature that is in the open: not under the window, not on the
// bread and not flying, the one nearest the egg.
void Strike() {
    const RECT egg = RectOf(demo.egg);
    int best = -1;
    long long bestDistance = 0;
    POINT at = {};
    for (int i = 0; i < CreatureCount; ++i) {
        const HWND creature = Creature(i);
        const Seen seen = Look(creature);
        if (!seen.visible || seen.under || seen.atBread || seen.above) continue;
        if (Touch(RectOf(demo.window), seen.rect) || Touch(egg, seen.rect)) continue;
        const int cx = (seen.rect.left + seen.rect.right) / 2;
        const int cy = (seen.rect.top + seen.rect.bottom) / 2;
        const long long dx = cx - egg.left, dy = cy - egg.top;
        const long long distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            at = {cx, cy};
        }
    }
    if (best < 0) {
        Note("no creature in the open to strike");
        return;
    }
    MoveMouse(at.x, at.y);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Note("struck creature %ld at %ld,%ld", best, at.x, at.y);
    Sleep(100);
    MouseAside();
}

// One step of the course: what is due now, then an observation.
void OnStepTimer(HWND window) {
    const DWORD elapsed = GetTickCount() - demo.start;
    if (!demo.lifted && elapsed >= LiftTime) {
        demo.lifted = true;
        LiftWindow();
    }
    if (!demo.back && elapsed >= BackTime) {
        demo.back = true;
        PutWindowBack();
    }
    const int strikes = static_cast<int>(sizeof StrikeTimes / sizeof StrikeTimes[0]);
    if (demo.nextStrike < strikes && elapsed >= StrikeTimes[demo.nextStrike]) {
        ++demo.nextStrike;
        Strike();
    }
    Observe();
    if (elapsed >= demo.seconds * 1000 || !FindWindowA("Scurrik", nullptr)) DestroyWindow(window);
}

// Some text, so that the window looks like another program's.
void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    client.left += 8;
    client.top += 8;
    DrawTextW(dc, L"Another program's window.\nCreatures that walk under\nit hide and rest there.",
              -1, &client, DT_LEFT | DT_TOP);
    EndPaint(window, &paint);
}

// The course is over (or Scurrik is gone): the demo ends.
void OnDestroy() {
    PostQuitMessage(0);
}

LRESULT CALLBACK DemoWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER: OnStepTimer(window); return 0;
    case WM_PAINT: OnPaint(window); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (fopen_s(&demo.log, argv[1], "w") != 0 || !demo.log) return 2;
    demo.seconds = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    demo.egg = FindWindowA("ScurrikEgg", nullptr);
    demo.bread = FindWindowA("Bread", nullptr);
    if (!demo.egg || !demo.bread) return 1;
    demo.start = GetTickCount();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DemoWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"ScurrikDemoWindow";
    if (!RegisterClassW(&windowClass)) return 2;
    LayBread();
    OpenWindow(instance);
    SetTimer(demo.window, StepTimer, StepMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    Note("done");
    std::fclose(demo.log);
    return 0;
}
