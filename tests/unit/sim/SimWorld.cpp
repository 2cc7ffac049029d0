// The creature tests' desktop: windows that log their placements, the fake
// clock, the generator replay and the message pump.
#include "SimWorld.h"

#include <atomic>
#include <string>

#include "platform/Clock.h"
#include "ui/CreaturePicture.h"

namespace {

std::atomic<std::uint32_t> fakeNow{0};

std::uint32_t ReadFakeNow() {
    return fakeNow.load(std::memory_order_relaxed);
}

constexpr int CreatureClasses = 3;

const char* ClassName(TestWindow::Kind kind, int creature) {
    static std::string names[CreatureClasses];
    switch (kind) {
    case TestWindow::Kind::Prop:
        return "SimTestProp";
    case TestWindow::Kind::App:
        return "SimTestApp";
    case TestWindow::Kind::Child:
        return "SimTestChild";
    case TestWindow::Kind::Creature:
        break;
    }
    names[creature] = "SimTestScurrik" + std::to_string(creature);
    return names[creature].c_str();
}

void RegisterOnce(const char* name) {
    WNDCLASSA existing = {};
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &existing)) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TestWindow::Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

int nextCreatureClass = 0;

// The multiplicative inverse of the generator's factor modulo 2^32, so that
// a wanted draw can be turned back into the seed before it.
constexpr std::uint32_t InverseFactor() {
    std::uint32_t inverse = 214013u;  // correct to 3 bits; each step doubles that
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    return inverse;
}
static_assert(214013u * InverseFactor() == 1u, "inverse of the generator's factor");

}  // namespace

TestWindow::TestWindow(Kind kind, int x, int y, int width, int height, HWND parent) {
    const char* name =
        ClassName(kind, kind == Kind::Creature ? nextCreatureClass++ % CreatureClasses : 0);
    RegisterOnce(name);
    const DWORD style = kind == Kind::Child ? WS_CHILD : WS_POPUP;
    // A creature window takes its picture and place from its worker in one
    // UpdateLayeredWindow call, as the program's do: layered, no attributes.
    const DWORD exStyle = kind == Kind::Creature ? WS_EX_LAYERED : 0;
    window = CreateWindowExA(exStyle, name, "", style, x, y, width, height, parent, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow() {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

RECT TestWindow::Rect() const {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

bool TestWindow::Topmost() const {
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

HCURSOR TestWindow::ClassCursor() const {
    return reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
}

bool TestWindow::Invalidated() const {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool pending = GetUpdateRgn(window, region, FALSE) > NULLREGION;
    DeleteObject(region);
    return pending;
}

RECT TestWindow::UpdateBox() const {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(window, region, FALSE);
    RECT box = {};
    GetRgnBox(region, &box);
    DeleteObject(region);
    return box;
}

// A creature window that the test moves in the z-order behind its
// placement's back is restacked at its next placement, as the program's
// own moves of that kind ask for; one put at the bottom is where a
// hatching puts it.
void TestWindow::Place(int x, int y, int width, int height, HWND insertAfter) {
    SetWindowPos(window, insertAfter, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (!record) return;
    const int index = static_cast<int>(record - ScurrikTable);
    if (insertAfter == HWND_BOTTOM) {
        PlacedAtBottom(index);
    } else {
        RestackAtNextPlacement(index);
    }
}

void TestWindow::Hide() {
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

namespace {

// The worker's UpdateLayeredWindow on a creature window, logged as a
// placement: the log is written on the window's own thread (the test
// thread), which the call waits for as a SetWindowPos from another thread
// would, and the system's call follows.
constexpr UINT LayeredUpdateMsg = WM_APP + 0x51;

BOOL WINAPI LoggedLayeredUpdate(HWND window, HDC screen, POINT* at, SIZE* size, HDC source,
                                POINT* origin, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    WINDOWPOS request = {};
    request.hwnd = window;
    request.flags = SWP_NOZORDER | SWP_NOACTIVATE | (at ? 0u : static_cast<UINT>(SWP_NOMOVE)) |
                    (size ? 0u : static_cast<UINT>(SWP_NOSIZE));
    if (at) {
        request.x = at->x;
        request.y = at->y;
    }
    if (size) {
        request.cx = size->cx;
        request.cy = size->cy;
    }
    SendMessageA(window, LayeredUpdateMsg, 0, reinterpret_cast<LPARAM>(&request));
    const BOOL shown = UpdateLayeredWindow(window, screen, at, size, source, origin, key, blend, flags);
    SendMessageA(window, LayeredUpdateMsg, 1, 0);
    return shown;
}

}  // namespace

void TestWindow::ClearLog() {
    changes.clear();
    placed.clear();
    paints = 0;
    paintStates.clear();
    ValidateRect(window, nullptr);
}

LRESULT CALLBACK TestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) {
        switch (message) {
        case WM_WINDOWPOSCHANGING:
            self->OnPositionChanging(*reinterpret_cast<const WINDOWPOS*>(lParam));
            break;
        case WM_WINDOWPOSCHANGED:
            self->OnPositionChanged();
            break;
        case WM_PAINT:
            self->OnPaint();
            return 0;
        case ShowInPlaceMsg:
            if (self->record) OnShowInPlaceMsg(*self->record, wParam);
            return 0;
        case WM_TIMER:
            if (wParam == SettleTimer && self->record && !SettleInPlace(*self->record)) {
                KillTimer(window, SettleTimer);
            }
            return 0;
        case LayeredUpdateMsg:
            if (wParam == 0) {
                self->OnPositionChanging(*reinterpret_cast<const WINDOWPOS*>(lParam));
            } else {
                self->OnPositionChanged();
            }
            return 0;
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Logs the request with the record's state of the moment, whether the window
// was still waiting for a repaint, and whether another thread held WindowLock.
void TestWindow::OnPositionChanging(const WINDOWPOS& request) {
    PositionChange change = {};
    change.request = request;
    change.time = GetTickCount();
    if (record) {
        change.state = record->state;
        change.frame = record->frame;
        change.direction = record->direction;
    }
    change.invalidated = Invalidated();
    if (TryEnterCriticalSection(&WindowLock)) {
        LeaveCriticalSection(&WindowLock);
    } else {
        change.lockTaken = true;
    }
    changes.push_back(change);
    if (onChanging) onChanging();
}

void TestWindow::OnPositionChanged() {
    placed.push_back(Rect());
}

void TestWindow::OnPaint() {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    ++paints;
    if (record) paintStates.push_back(record->state);
}

void PrintTo(ScurrikState state, std::ostream* out) {
    static const char* const names[] = {"Unborn", "Walking", "Flying",
                                        "Stricken", "Dying", "Squashed"};
    const auto value = static_cast<std::int32_t>(state);
    if (value >= 0 && value < 6) {
        *out << names[value];
    } else {
        *out << "state " << value;
    }
}

void PrintTo(Fate fate, std::ostream* out) {
    static const char* const names[] = {"Spray", "Swat", "Natural"};
    const auto value = static_cast<std::int32_t>(fate);
    if (value >= 0 && value < 3) {
        *out << names[value];
    } else {
        *out << "fate " << value;
    }
}

void PrintTo(ProbeResult result, std::ostream* out) {
    switch (result) {
    case ProbeResult::Covered:
        *out << "Covered";
        return;
    case ProbeResult::AtBread:
        *out << "AtBread";
        return;
    case ProbeResult::AtEgg:
        *out << "AtEgg";
        return;
    case ProbeResult::Open:
        *out << "Open";
        return;
    case ProbeResult::OverOther:
        *out << "OverOther";
        return;
    }
    *out << "probe " << static_cast<std::int32_t>(result);
}

void SetFakeNow(std::uint32_t now) {
    fakeNow.store(now, std::memory_order_relaxed);
}

std::uint32_t FakeNow() {
    return ReadFakeNow();
}

std::vector<int> DrawsAfter(std::uint32_t seed, int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        seed = NextRandomSeed(seed);
        draws.push_back(RandomOfSeed(seed));
    }
    return draws;
}

std::uint32_t SeedGiving(int value) {
    const std::uint32_t next = static_cast<std::uint32_t>(value) << 16;
    return (next - 2531011u) * InverseFactor();
}

std::uint32_t SeedWhere(int count, const std::function<bool(const std::vector<int>&)>& test) {
    for (std::uint32_t seed = 1; seed < 10000000u; ++seed) {
        if (test(DrawsAfter(seed, count))) return seed;
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

int DrawsSince(std::uint32_t seed) {
    const std::uint32_t now = RandomSeed();
    for (int n = 0; n <= 1000; ++n) {
        if (seed == now) return n;
        seed = NextRandomSeed(seed);
    }
    return -1;
}

bool PumpUntil(const std::function<bool()>& done, DWORD deadline) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done()) return true;
        if (GetTickCount() - start > deadline) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

bool PumpUntilSignalled(HANDLE handle, DWORD deadline) {
    return PumpUntil([handle] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; },
                     deadline);
}

void ResetRecord(Scurrik& creature) {
    creature.x = 0;
    creature.y = 0;
    creature.size = 0;
    creature.direction = 0;
    creature.state.Exchange(ScurrikState::Unborn);
    creature.flightCounter = 0;
    creature.lastProbe = ProbeResult::Open;
    creature.fate = Fate::Spray;
    creature.adult = 0;
    creature.satiety = 0;
    creature.fullSatiety = 0;
    creature.ticksPerMinute = 0;
    creature.hungry = 0;
    creature.lifetime = 0;
    creature.birthTick = 0;
    creature.age = 0;
    creature.tickCount = 0;
    creature.frame = 0;
    creature.tickInterval = 0;
    creature.reference = nullptr;
    creature.pauseTicks = 0;
}

void SimWorld::SetUp() {
    settings.Interval = DefaultInterval;
    settings.NumberOfScurrik = DefaultNumberOfScurrik;
    settings.SenseOfSmell = DefaultSenseOfSmell;
    settings.HideIcon = 0;
    settings.ActiveBehindWnd = 1;
    settings.FeelHunger = 1;
    settings.Adult = 0;
    settings.Draw = 0;
    settings.FlyOverWindow = 0;

    SetFakeNow(1000000);
    SetTickSource(ReadFakeNow);
    // No full-screen program in front, as looked at just now.
    FullScreenInFront = 0;
    FullScreenLookedAt = FakeNow();
    SeedRandom(12345);
    SmellRadiusSq = 0;

    SprayCursor = LoadCursorA(nullptr, IDC_CROSS);
    SprayingCursor = LoadCursorA(nullptr, IDC_WAIT);
    SlipperCursor = LoadCursorA(nullptr, IDC_HAND);

    savedIconView = DesktopIconView;
    DesktopWindow = GetDesktopWindow();
    egg = std::make_unique<TestWindow>(TestWindow::Kind::Prop, EggX, EggY, 16, 16);
    bread = std::make_unique<TestWindow>(TestWindow::Kind::Prop, BreadX, BreadY, 23, 23);
    egg->Place(EggX, EggY, 16, 16, HWND_BOTTOM);
    bread->Place(BreadX, BreadY, 23, 23, HWND_BOTTOM);
    EggWindow = egg->handle();
    BreadWindow = bread->handle();
    EggPos.x = EggX;
    EggPos.y = EggY;
    BreadPos.x = BreadX;
    BreadPos.y = BreadY;

    SetLayeredUpdate(LoggedLayeredUpdate);
    RestackCalls = 0;
    nextCreatureClass = 0;
    for (int i = 0; i < 3; ++i) {
        creatures[i] = std::make_unique<TestWindow>(TestWindow::Kind::Creature, 0, 0, 25, 25);
        Scurrik& record = ScurrikTable[i];
        ResetRecord(record);
        record.window = creatures[i]->handle();
        creatures[i]->record = &record;
        PlacedAtBottom(i);  // a new window, made at the bottom
        SetClassLongPtrA(record.window, GCLP_HCURSOR,
                         reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
        if (!record.stopEvent) record.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ResetEvent(record.stopEvent);
    }
}

void SimWorld::TearDown() {
    SetLayeredUpdate(nullptr);
    for (int i = 0; i < 3; ++i) {
        ResetRecord(ScurrikTable[i]);
        ScurrikTable[i].window = nullptr;
        creatures[i].reset();
    }
    egg.reset();
    bread.reset();
    EggWindow = nullptr;
    BreadWindow = nullptr;
    DesktopIconView = savedIconView;
    SetTickSource(nullptr);
}

Scurrik& SimWorld::Creature(int i, int x, int y, bool grown, ScurrikState state, int direction) {
    Scurrik& creature = ScurrikTable[i];
    ResetRecord(creature);
    creature.x = x;
    creature.y = y;
    creature.adult = grown ? 1 : 0;
    creature.size = grown ? 25 : 16;
    creature.direction = direction;
    creature.state.Exchange(state);
    creature.reference = DesktopIconView;
    creatures[i]->Place(x, y, creature.size, creature.size, HWND_BOTTOM);
    creatures[i]->ClearLog();
    return creature;
}

std::unique_ptr<TestWindow> SimWorld::MakeApp(int x, int y, int width, int height) {
    auto app = std::make_unique<TestWindow>(TestWindow::Kind::App, x, y, width, height);
    app->Place(x, y, width, height, HWND_TOP);
    return app;
}

namespace {

HWND MakeShellWindow(const char* className, DWORD style, int x, int y, int width, int height,
                     HWND parent) {
    WNDCLASSA c = {};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), className, &c) &&
        !GetClassInfoA(nullptr, className, &c)) {
        c = WNDCLASSA{};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = className;
        RegisterClassA(&c);
    }
    return CreateWindowExA(0, className, "", style, x, y, width, height, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

StandInDesktop::StandInDesktop(const char* hostClass, int x, int y, int width, int height) {
    host = MakeShellWindow(hostClass, WS_POPUP, x, y, width, height, nullptr);
    defView = MakeShellWindow("SHELLDLL_DefView", WS_CHILD | WS_VISIBLE, 0, 0, width, height, host);
    iconView = MakeShellWindow("SysListView32", WS_CHILD | WS_VISIBLE, 0, 0, width, height, defView);
    SetWindowPos(host, HWND_BOTTOM, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

StandInDesktop::~StandInDesktop() {
    DestroyWindow(host);
}
