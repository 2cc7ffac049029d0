// The no-display run's demo, played against Scurrik as a user would: it
// waits for the program's egg to show (it may start before the program), and
// looks from then on, so that its record begins before the first hatching;
// it lays the bread beside the egg, opens a window of its own next to
// the egg for the creatures to hide under, lifts that window away once they
// have rested there (so that they take off) and puts it back while they
// fly over it, drops the bread in the way of a creature walking in the open
// (up to three times, until one has reached it),
// strikes a few creatures with real clicks (more, until one was seen dying
// on its back), and notes ten times a second what it sees of the program's
// windows, on the screen too.
//   ScurrikDemo LOG SECONDS
// Each line of LOG is an observation or an event, led by the Unix time in
// milliseconds:
//   T seen visible=N under=N bread=N above=N over=N drawn=N stale=N ghost=N scene=N
//   T event WHAT ...
//   T pointer X Y [click]
//   T scene LEFT TOP RIGHT BOTTOM
//   T hidden
//   T back LEFT TOP RIGHT BOTTOM
// visible: creatures shown; under: below the demo window in the z-order with
// their centre inside it; bread: touching the bread; above: topmost (flying
// over the windows, or not yet back under them); over: topmost and on the
// demo window; drawn: under in the z-order and yet drawn over the demo
// window on the screen; stale: pixels of the demo window that show neither
// its paint nor a creature or prop there (left behind by a creature's
// window, not painted over); ghost: the stale pixels when they were more
// than one creature's at this look and the one before; scene: shown inside
// the scene, the part of the screen where the demo plays (the egg, the
// bread, the window at its home), noted once the window is open, and again
// at the end with the way of the struck creature on its back that the
// pictures show; the run's pictures are cut to the last one. "hidden" is the
// time of the last look before the egg showed, which found nothing of the
// program on the screen yet; it is noted just before the egg's event (when
// the demo found the egg hidden at all). "back" is that creature lying on
// its back, noted once it has lain still for half a second after its panic
// run, not under the window, and the nearest the scene so far or the first
// near it (the last note holds). "pointer" is where the demo put the mouse
// pointer, and whether it clicked there. Exits with 0, or 1 when no copy of
// Scurrik shows its egg within 30 s.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

namespace {

constexpr int CreatureCount = 20;
constexpr UINT_PTR StepTimer = 1;
constexpr UINT StepMs = 100;
constexpr int WindowWidth = 230;
constexpr int WindowHeight = 170;

// The demo's course, in milliseconds after the egg showed. The strikes after
// the third are made only while no struck creature has been seen on its back
// near the scene (one in four is swatted flat instead, and a sprayed one
// runs off before it dies).
constexpr DWORD StrikeTimes[] = {9000, 16000, 30000, 33000, 36000};
constexpr int SureStrikes = 3;
constexpr DWORD LiftTime = 21000;
constexpr DWORD BackTime = 23000;
// The bread is dropped in a creature's way at the first of these times, and
// again at the next ones until a creature has been seen at it.
constexpr DWORD TemptTimes[] = {12000, 14500, 17500};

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
    int nextTempt = 0;
    bool breadReached = false;
    RECT scene = {};
    // The demo window's client area as it paints it, for comparing with the
    // screen: 0x00RRGGBB words, row by row.
    HDC paintedDc = nullptr;
    std::uint32_t* painted = nullptr;
    int paintedWidth = 0, paintedHeight = 0;
    // Per creature: since when it has been seen drawn over the window at
    // every look (0: not at the last look).
    DWORD drawnSince[CreatureCount] = {};
    int drawnNotes = 0;
    // The stale pixels of the window at the last look, and how many ghosts
    // were noted.
    int staleBefore = 0;
    int ghostNotes = 0;
    RECT lastRect[CreatureCount] = {};
    // The creature struck last (-1: none being watched), until it vanishes:
    // whether it has run since the strike, since when it lies still, and
    // whether it was noted on its back.
    int struck = -1;
    RECT struckAt = {};  // where it was struck
    RECT struckRect = {};
    bool struckRan = false;
    DWORD stillSince = 0;
    bool struckNoted = false;
    // Deaths on the back seen near the scene (within NearScene of it).
    int nearBacks = 0;
    long long deathDistance = 0;
    // Where the creature seen on its back nearest the scene (the first of
    // those near it) was struck and where it died, for the last scene.
    RECT death = {};
    // While the window slides, the course waits: the slide looks itself.
    bool sliding = false;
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

// The demo window's client area on the screen.
RECT ClientOnScreen() {
    RECT client = {};
    GetClientRect(demo.window, &client);
    MapWindowPoints(demo.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// What the demo window paints: a plain face with some text, so that it
// looks like another program's window.
void PaintContent(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text = client;
    text.left += 8;
    text.top += 8;
    DrawTextW(dc, L"Another program's window.\nCreatures that walk under\nit hide and rest there.", -1,
              &text, DT_LEFT | DT_TOP);
}

BITMAPINFO TopDown(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Paints the client area once more, into memory, as the screen should show
// it wherever no creature is drawn over it.
void PaintIntoMemory() {
    RECT client = {};
    GetClientRect(demo.window, &client);
    demo.paintedWidth = client.right;
    demo.paintedHeight = client.bottom;
    BITMAPINFO info = TopDown(client.right, client.bottom);
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    demo.paintedDc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!demo.paintedDc || !bitmap || !bits) return;
    SelectObject(demo.paintedDc, bitmap);
    PaintContent(demo.paintedDc, client);
    GdiFlush();
    demo.painted = static_cast<std::uint32_t*>(bits);
}

// The rectangles of every shown creature, the egg and the bread, after
// the `count` already in `rects`; answers the new count.
int AddWhereTheyAre(RECT* rects, int count) {
    for (int i = 0; i < CreatureCount; ++i) {
        const HWND creature = Creature(i);
        if (creature && IsWindowVisible(creature)) rects[count++] = RectOf(creature);
    }
    rects[count++] = RectOf(demo.egg);
    rects[count++] = RectOf(demo.bread);
    return count;
}

constexpr int MostSkips = 2 * (CreatureCount + 2);

// How many pixels of the screen over `rect`, inside the demo window's
// client area and outside `skip` (the creatures that are above the windows
// and may fly over it), differ from what the window paints there. With
// `skipWhereTheyAre`, also outside every creature and prop where it stands
// once the screen has been read.
int DrawnOver(const RECT& rect, const RECT* given, int givenCount, bool skipWhereTheyAre = false) {
    if (!demo.painted) return 0;
    const RECT client = ClientOnScreen();
    RECT part = {};
    if (!IntersectRect(&part, &rect, &client)) return 0;
    const int width = part.right - part.left, height = part.bottom - part.top;
    BITMAPINFO info = TopDown(width, height);
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int differ = 0;
    if (memory && bitmap && bits) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, part.left, part.top, SRCCOPY);
        GdiFlush();
        RECT skip[MostSkips];
        int skipCount = 0;
        for (int i = 0; i < givenCount && skipCount < CreatureCount + 2; ++i) skip[skipCount++] = given[i];
        if (skipWhereTheyAre) skipCount = AddWhereTheyAre(skip, skipCount);
        const auto* shot = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const POINT at = {part.left + x, part.top + y};
                bool skipped = false;
                for (int i = 0; i < skipCount && !skipped; ++i) skipped = PtInRect(&skip[i], at) != 0;
                if (skipped) continue;
                const int px = at.x - client.left, py = at.y - client.top;
                if (px >= demo.paintedWidth || py >= demo.paintedHeight) continue;
                const std::uint32_t want = demo.painted[py * demo.paintedWidth + px] & 0xFFFFFFu;
                if ((shot[y * width + x] & 0xFFFFFFu) != want) ++differ;
            }
        }
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return differ;
}

// A creature that shows this many pixels over the window, at every look for
// a second, is drawn over it: a strip of a step's width may show for the
// moment between its cut and its move, and one at rest is cut only at its
// next look at what covers it, within 200 ms after the window came.
constexpr int DrawnPixels = 20;
constexpr DWORD DrawnMs = 1000;

// Pixels of the window's client area that show neither what it paints nor a
// creature or a prop (where it stood before the screen was read or stands
// after): what a creature's window leaves on it when the creature is cut or
// hidden, until the window paints there again. A strip may show for the
// moment between a cut and the window's next paint, and a creature flying
// over the window may be drawn a step behind where the system has it; a
// ghost is more than one creature's pixels, at two looks in a row.
constexpr int GhostPixels = 100;

int StalePixels() {
    if (!demo.window || !IsWindowVisible(demo.window)) return 0;
    RECT before[CreatureCount + 2];
    const int count = AddWhereTheyAre(before, 0);
    return DrawnOver(ClientOnScreen(), before, count, true);
}

// A sprayed creature runs off in a panic and then lies on its back, still,
// for a second and a half before it vanishes; a swatted one lies flat where
// it was struck. Still for half a second after a run is on its back: the
// run's pauses grow to under 0.4 s.
constexpr DWORD OnBackStillMs = 500;

// How far a rectangle lies outside the scene, the larger of its two gaps.
long long DistanceFromScene(const RECT& rect) {
    const long long dx = rect.right < demo.scene.left ? demo.scene.left - rect.right
                         : rect.left > demo.scene.right ? rect.left - demo.scene.right : 0;
    const long long dy = rect.bottom < demo.scene.top ? demo.scene.top - rect.bottom
                         : rect.top > demo.scene.bottom ? rect.top - demo.scene.bottom : 0;
    return dx > dy ? dx : dy;
}

// A death this near the scene is in its pictures without cutting them much
// larger.
constexpr long long NearScene = 30;

void WatchStruck(const Seen* seen) {
    if (demo.struck < 0) return;
    const Seen& now = seen[demo.struck];
    if (!now.visible) {
        demo.struck = -1;
        return;
    }
    const DWORD tick = GetTickCount() | 1u;
    if (!EqualRect(&now.rect, &demo.struckRect)) {
        demo.struckRan = true;
        demo.stillSince = 0;
        demo.struckRect = now.rect;
        return;
    }
    if (!demo.stillSince) demo.stillSince = tick;
    if (demo.struckRan && !demo.struckNoted && tick - demo.stillSince >= OnBackStillMs) {
        demo.struckNoted = true;
        Note("creature %ld on its back at %ld,%ld", demo.struck, now.rect.left, now.rect.top);
        // One that lies under the window is not seen.
        if (Touch(RectOf(demo.window), now.rect)) return;
        const long long distance = DistanceFromScene(now.rect);
        if (demo.nearBacks > 0 || (!IsRectEmpty(&demo.death) && distance >= demo.deathDistance)) return;
        if (distance <= NearScene) ++demo.nearBacks;
        demo.deathDistance = distance;
        UnionRect(&demo.death, &demo.struckAt, &now.rect);
        std::fprintf(demo.log, "%lld back %ld %ld %ld %ld\n", UnixMs(), now.rect.left, now.rect.top,
                     now.rect.right, now.rect.bottom);
        std::fflush(demo.log);
    }
}

void Observe() {
    int visible = 0, under = 0, atBread = 0, above = 0, over = 0, drawn = 0, inScene = 0, ghost = 0;
    Seen seen[CreatureCount];
    RECT aboveRects[CreatureCount] = {};
    int aboveCount = 0;
    for (int i = 0; i < CreatureCount; ++i) {
        seen[i] = Look(Creature(i));
        if (seen[i].above) aboveRects[aboveCount++] = seen[i].rect;
    }
    for (int i = 0; i < CreatureCount; ++i) {
        visible += seen[i].visible;
        under += seen[i].under;
        atBread += seen[i].atBread;
        above += seen[i].above;
        over += seen[i].over;
        RECT inside = {};
        if (seen[i].visible && IntersectRect(&inside, &seen[i].rect, &demo.scene)) ++inScene;
        bool shows = false;
        int pixels = 0;
        if (seen[i].under) {
            pixels = DrawnOver(seen[i].rect, aboveRects, aboveCount);
            // Read where it stood when the screen was: one that moved
            // meanwhile counts at its next look.
            const RECT now = RectOf(Creature(i));
            shows = pixels >= DrawnPixels && EqualRect(&now, &seen[i].rect) && BelowDemo(Creature(i));
        }
        const DWORD now = GetTickCount() | 1u;
        if (!shows) demo.drawnSince[i] = 0;
        else if (!demo.drawnSince[i]) demo.drawnSince[i] = now;
        if (shows && now - demo.drawnSince[i] >= DrawnMs) {
            ++drawn;
            if (demo.drawnNotes < 5) {
                ++demo.drawnNotes;
                Note("creature %ld drawn over the window at %ld,%ld: %ld pixels", i, seen[i].rect.left,
                     seen[i].rect.top, pixels);
            }
        }
    }
    const int stale = StalePixels();
    if (stale >= GhostPixels && demo.staleBefore >= GhostPixels) ghost = stale;
    demo.staleBefore = stale;
    if (ghost && demo.ghostNotes < 5) {
        ++demo.ghostNotes;
        Note("%ld pixels of the window show what is no longer there", ghost);
    }
    if (atBread > 0) demo.breadReached = true;
    WatchStruck(seen);
    std::fprintf(demo.log,
                 "%lld seen visible=%d under=%d bread=%d above=%d over=%d drawn=%d stale=%d ghost=%d scene=%d\n",
                 UnixMs(), visible, under, atBread, above, over, drawn, stale, ghost, inScene);
    std::fflush(demo.log);
    for (int i = 0; i < CreatureCount; ++i) demo.lastRect[i] = seen[i].rect;
}

void SendMouse(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

// Where the pointer is, for the run's pictures (the screen's own pictures
// leave it out).
void NotePointer(int x, int y, bool click) {
    std::fprintf(demo.log, "%lld pointer %d %d%s\n", UnixMs(), x, y, click ? " click" : "");
    std::fflush(demo.log);
}

void MoveMouse(int x, int y) {
    SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE);
    NotePointer(x, y, false);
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

// Drags the bread by hand, its centre to `to`, in `steps` moves.
void DragBread(POINT to, int steps) {
    const RECT bread = RectOf(demo.bread);
    const POINT from = {(bread.left + bread.right) / 2, (bread.top + bread.bottom) / 2};
    MoveMouse(from.x, from.y);
    Sleep(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(50);
    for (int i = 1; i <= steps; ++i) {
        MoveMouse(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        Sleep(25);
    }
    SendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(50);
    MouseAside();
}

// Drags the bread by hand to just beside the egg, where creatures that hatch
// and walk off that way cross it.
void LayBread() {
    const RECT egg = RectOf(demo.egg);
    // The bread's centre; its near edge lies 4 px from the egg.
    const int x = RoomRight() ? egg.left - 16 : egg.right + 16;
    DragBread({Clamp(x, 12, GetSystemMetrics(SM_CXSCREEN) - 12),
               Clamp(egg.top + 12, 12, GetSystemMetrics(SM_CYSCREEN) - 12)},
              12);
    const RECT laid = RectOf(demo.bread);
    Note(IsWindowVisible(demo.bread) ? "bread laid at %ld,%ld, %ldx%ld, shown"
                                     : "bread laid at %ld,%ld, %ldx%ld, hidden",
         laid.left, laid.top, laid.right - laid.left, laid.bottom - laid.top);
}

// Drops the bread a few steps ahead of a creature walking in the open, as
// a user tempts one: one that keeps its way walks onto it. The way is read
// from its last two looks.
void TemptCreature() {
    const RECT window = RectOf(demo.window);
    for (int i = 0; i < CreatureCount; ++i) {
        const Seen seen = Look(Creature(i));
        const RECT before = demo.lastRect[i];
        if (!seen.visible || seen.above || seen.under || Touch(window, seen.rect)) continue;
        const int dx = seen.rect.left - before.left, dy = seen.rect.top - before.top;
        if (IsRectEmpty(&before) || (dx == 0 && dy == 0) || dx * dx + dy * dy > 400) continue;
        const int cx = (seen.rect.left + seen.rect.right) / 2, cy = (seen.rect.top + seen.rect.bottom) / 2;
        // The drag takes about as long as four of its steps.
        const POINT to = {Clamp(cx + 5 * dx, 12, GetSystemMetrics(SM_CXSCREEN) - 12),
                          Clamp(cy + 5 * dy, 12, GetSystemMetrics(SM_CYSCREEN) - 12)};
        if (Touch(window, {to.x - 16, to.y - 16, to.x + 16, to.y + 16})) continue;
        // Where the pictures show it.
        RECT shown = demo.scene;
        InflateRect(&shown, -24, -24);
        if (!Inside(shown, to.x, to.y)) continue;
        DragBread(to, 4);
        Note("bread laid in the way of creature %ld at %ld,%ld", i, to.x, to.y);
        return;
    }
    Note("no creature in the open to tempt");
}

// How far the window is lifted: up or down, to the side with more room.
int LiftOffset(const RECT& rect) {
    const int down = GetSystemMetrics(SM_CYSCREEN) - rect.bottom;
    return down > rect.top ? (down < 220 ? down : 220) : -(rect.top < 220 ? rect.top : 220);
}

void WriteScene(const RECT& scene) {
    std::fprintf(demo.log, "%lld scene %ld %ld %ld %ld\n", UnixMs(), scene.left, scene.top, scene.right,
                 scene.bottom);
    std::fflush(demo.log);
}

RECT OnScreen(RECT rect) {
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&rect, &rect, &screen);
    return rect;
}

// The part of the screen where the demo plays: the egg, the bread and the
// window at its home, with a margin for the creatures around them. The
// window lifted slides out of it and back.
void NoteScene() {
    RECT scene = RectOf(demo.window);
    const RECT egg = RectOf(demo.egg);
    const RECT bread = RectOf(demo.bread);
    UnionRect(&scene, &scene, &egg);
    UnionRect(&scene, &scene, &bread);
    InflateRect(&scene, 60, 40);
    demo.scene = OnScreen(scene);
    WriteScene(demo.scene);
}

// The scene at the end: also the way of the creature on its back chosen
// above, from its strike to where it lay, so that the pictures show that
// death whole.
void NoteLastScene() {
    RECT scene = demo.scene;
    if (!IsRectEmpty(&demo.death)) {
        RECT death = demo.death;
        InflateRect(&death, 24, 24);
        UnionRect(&scene, &scene, &death);
    }
    WriteScene(OnScreen(scene));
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

// Waits `ms` while the demo's windows are served, so that the window
// repaints at once what the creatures it slides over uncover (a creature's
// window that is cut or hidden exposes the window's pixels). The step timer
// neither looks nor starts anything meanwhile: the slide looks after each of
// its steps.
void ServeFor(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            DispatchMessageW(&message);
        }
        const DWORD waited = GetTickCount() - start;
        if (waited >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - waited, QS_ALLINPUT);
    }
}

// Slides the window by dy pixels, in steps as a user's drag would.
void SlideWindow(int dy) {
    const RECT rect = RectOf(demo.window);
    const int steps = 10;
    demo.sliding = true;
    for (int i = 1; i <= steps; ++i) {
        SetWindowPos(demo.window, nullptr, rect.left, rect.top + dy * i / steps, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(demo.window);
        ServeFor(50);
        Observe();
    }
    demo.sliding = false;
}

// Slides the window up or down, to the side with more room, uncovering the
// creatures that rest under it: those that rested long enough take off.
void LiftWindow() {
    demo.liftedBy = LiftOffset(RectOf(demo.window));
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
// bread and not flying, the one nearest the middle of the scene, from where
// its panic run most often ends inside it.
void Strike() {
    const RECT egg = RectOf(demo.egg);
    const POINT middle = {(demo.scene.left + demo.scene.right) / 2, (demo.scene.top + demo.scene.bottom) / 2};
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
        const long long dx = cx - middle.x, dy = cy - middle.y;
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
    NotePointer(at.x, at.y, true);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Note("struck creature %ld at %ld,%ld", best, at.x, at.y);
    demo.struck = best;
    demo.struckAt = RectOf(Creature(best));
    demo.struckRect = demo.struckAt;
    demo.struckRan = false;
    demo.stillSince = 0;
    demo.struckNoted = false;
    Sleep(100);
    MouseAside();
}

// One step of the course: what is due now, then an observation.
void OnStepTimer(HWND window) {
    const DWORD elapsed = GetTickCount() - demo.start;
    if (demo.sliding) return;
    if (!demo.lifted && elapsed >= LiftTime) {
        demo.lifted = true;
        LiftWindow();
    }
    if (!demo.back && elapsed >= BackTime) {
        demo.back = true;
        PutWindowBack();
    }
    const int tempts = static_cast<int>(sizeof TemptTimes / sizeof TemptTimes[0]);
    if (demo.nextTempt < tempts && elapsed >= TemptTimes[demo.nextTempt]) {
        ++demo.nextTempt;
        if (!demo.breadReached) TemptCreature();
    }
    const int strikes = static_cast<int>(sizeof StrikeTimes / sizeof StrikeTimes[0]);
    if (demo.nextStrike < strikes && elapsed >= StrikeTimes[demo.nextStrike]) {
        if (demo.nextStrike < SureStrikes || (demo.nearBacks == 0 && demo.struck < 0)) Strike();
        ++demo.nextStrike;
    }
    Observe();
    if (elapsed >= demo.seconds * 1000 || !FindWindowA("Scurrik", nullptr)) DestroyWindow(window);
}

void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    PaintContent(dc, client);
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
    // The program may still be starting: its egg shows when its windows are
    // made and placed, just before the first creatures start. Each look's
    // time is taken before it, so that a look that finds the egg hidden
    // proves that nothing of the program was on the screen at that time
    // (its windows' styles change before their X windows map). The first
    // such look is announced, for whoever starts the program after it.
    const DWORD waitStart = GetTickCount();
    long long hiddenAt = -1;
    for (;;) {
        const long long lookAt = UnixMs();
        demo.egg = FindWindowA("ScurrikEgg", nullptr);
        if (demo.egg && IsWindowVisible(demo.egg)) break;
        if (hiddenAt < 0) Note("looking for the egg");
        hiddenAt = lookAt;
        if (GetTickCount() - waitStart >= 30000) return 1;
        Sleep(10);
    }
    if (hiddenAt >= 0) {
        std::fprintf(demo.log, "%lld hidden\n", hiddenAt);
    }
    Note("egg shown");
    demo.bread = FindWindowA("Bread", nullptr);
    if (!demo.bread) return 1;
    demo.start = GetTickCount();
    Observe();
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
    UpdateWindow(demo.window);
    PaintIntoMemory();
    NoteScene();
    SetTimer(demo.window, StepTimer, StepMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    NoteLastScene();
    Note("done");
    std::fclose(demo.log);
    return 0;
}
