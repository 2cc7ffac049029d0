#include "AppTestSupport.h"

#include <shellapi.h>

#include "app/MainWindow.h"
#include "app/Shell.h"
#include "settings/Settings.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

std::vector<Event> events;

namespace {

int clock = 0;

void Log(Event::Kind kind, int record) {
    events.push_back({kind, record, ++clock});
}

// The one fake tray alive; this thread only.
struct TrayState {
    bool accepting = false;
    bool late = false;
    bool holds = false;
    int adds = 0;
    int modifies = 0;
    int deletes = 0;
    int iconWidth = 0;   // of the last icon the shell was given
    int iconHeight = 0;
    int iconChanges = 0;
    int versions = 0;    // NIM_SETVERSION requests
    UINT version = 0;    // the last one's
    int tiplessChanges = 0;  // NIM_MODIFY requests without NIF_SHOWTIP under version 4
    std::wstring tip;    // of the last request that carried one
} tray;

// The shell's copy of the request, as Shell_NotifyIcon hands it over here:
// the record's fields in a fixed layout, then the icon's bitmap, of which
// the header gives the size.
constexpr size_t FlagsAt = 8;
constexpr size_t TipAt = 16;
constexpr size_t TipLength = 128;  // characters
constexpr size_t VersionAt = 792;
constexpr size_t IconWidthAt = 944;
constexpr size_t IconHeightAt = 948;
constexpr size_t RecordSize = 960;

UINT WordAt(const COPYDATASTRUCT& data, size_t offset) {
    UINT value = 0;
    if (data.cbData >= offset + sizeof value) {
        CopyMemory(&value, static_cast<const BYTE*>(data.lpData) + offset, sizeof value);
    }
    return value;
}

void ReadRequest(const COPYDATASTRUCT& data) {
    if (data.dwData == NIM_SETVERSION) {
        ++tray.versions;
        tray.version = WordAt(data, VersionAt);
        return;
    }
    if (data.dwData == NIM_MODIFY && tray.version == NOTIFYICON_VERSION_4 &&
        !(WordAt(data, FlagsAt) & NIF_SHOWTIP)) {
        ++tray.tiplessChanges;
    }
    if ((WordAt(data, FlagsAt) & NIF_TIP) && data.cbData >= TipAt + TipLength * sizeof(wchar_t)) {
        wchar_t tip[TipLength + 1] = {};
        CopyMemory(tip, static_cast<const BYTE*>(data.lpData) + TipAt, TipLength * sizeof(wchar_t));
        tray.tip = tip;
    }
    if (!(WordAt(data, FlagsAt) & NIF_ICON) || data.cbData <= RecordSize) return;
    tray.iconWidth = static_cast<int>(WordAt(data, IconWidthAt));
    tray.iconHeight = static_cast<int>(WordAt(data, IconHeightAt));
    ++tray.iconChanges;
}

LRESULT CALLBACK FakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
    // Shell_NotifyIcon hands the shell its request with the NIM_ code.
    const COPYDATASTRUCT& request = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ReadRequest(request);
    switch (request.dwData) {
    case NIM_ADD:
        ++tray.adds;
        Log(Event::Kind::TrayAdd, -1);
        if (!tray.accepting || tray.holds) return FALSE;
        tray.holds = true;
        return tray.late ? FALSE : TRUE;
    case NIM_MODIFY:
        ++tray.modifies;
        Log(Event::Kind::TrayModify, -1);
        return tray.holds ? TRUE : FALSE;
    case NIM_SETVERSION:
        return tray.holds ? TRUE : FALSE;
    case NIM_DELETE:
        ++tray.deletes;
        Log(Event::Kind::TrayDelete, -1);
        if (!tray.holds) return FALSE;
        tray.holds = false;
        return TRUE;
    default:
        return FALSE;
    }
}

// A creature window as the program's are to their workers: its hatching's
// show and the settling after it are served here.
LRESULT CALLBACK LoggingCreatureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ShowInPlaceMsg || (message == WM_TIMER && wParam == SettleTimer)) {
        for (Scurrik& record : ScurrikTable) {
            if (record.window != window) continue;
            if (message == ShowInPlaceMsg) {
                OnShowInPlaceMsg(record, wParam);
            } else if (!SettleInPlace(record)) {
                KillTimer(window, SettleTimer);
            }
        }
        return 0;
    }
    if (message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)) {
        for (int i = 0; i < ScurrikCount; ++i) {
            if (ScurrikTable[i].window == window) Log(Event::Kind::CreatureHidden, i);
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* className, WNDPROC procedure, DWORD style, int size, DWORD exStyle = 0) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_TOOLWINDOW | exStyle, className, className, style, 0, 0, size, size,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

FakeTray::FakeTray(bool accepting) {
    tray = TrayState();
    tray.accepting = accepting;
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = FakeTrayProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "Shell_TrayWnd";
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
    window = CreateWindowExA(0, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
}

FakeTray::~FakeTray() {
    DestroyWindow(window);
}

void FakeTray::Accept(bool accepting) {
    tray.accepting = accepting;
}

void FakeTray::AnswerLate(bool late) {
    tray.late = late;
}

void FakeTray::Restart(bool accepting) {
    tray.accepting = accepting;
    tray.holds = false;
}

SIZE FakeTray::IconSize() const {
    return {tray.iconWidth, tray.iconHeight};
}

int FakeTray::IconChanges() const {
    return tray.iconChanges;
}

UINT FakeTray::Version() const {
    return tray.versions > 0 ? tray.version : 0;
}

int FakeTray::TiplessChanges() const {
    return tray.tiplessChanges;
}

std::wstring FakeTray::Tip() const {
    return tray.tip;
}

bool FakeTray::Holds() const {
    return tray.holds;
}

int FakeTray::Requests(Event::Kind kind) const {
    switch (kind) {
    case Event::Kind::TrayAdd: return tray.adds;
    case Event::Kind::TrayModify: return tray.modifies;
    case Event::Kind::TrayDelete: return tray.deletes;
    default: return 0;
    }
}

HWND PrepareMainWindow() {
    if (!MainWindow) {
        Instance = GetModuleHandleA(nullptr);
        MainWindow = MakeWindow("AppTestMain", MainWndProc, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                200);
    }
    return MainWindow;
}

void PrepareCreatureWindows() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    DesktopWindow = GetDesktopWindow();
    EggWindow = MakeWindow("AppTestEgg", DefWindowProcA, WS_POPUP, 16);
    BreadWindow = MakeWindow("AppTestBread", DefWindowProcA, WS_POPUP, 23);
    EggPos.x = 300;
    EggPos.y = 300;
    BreadPos.x = 600;
    BreadPos.y = 300;
    for (Scurrik& record : ScurrikTable) {
        // Layered, as the program's: each worker gives its window its picture.
        record.window = MakeWindow("AppTestCreature", LoggingCreatureProc, WS_POPUP, 1, WS_EX_LAYERED);
    }
}

void StartBusyCreatures(int count) {
    PrepareCreatureWindows();
    settings.Interval = 5;
    settings.NumberOfScurrik = static_cast<std::uint32_t>(count);
    for (int i = 0; i < count; ++i) ScurrikTable[i].Start();
}

bool PumpUntil(bool (*done)(), DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return done();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

bool AnyCreatureShown() {
    for (const Scurrik& record : ScurrikTable) {
        if (IsWindowVisible(record.window)) return true;
    }
    return false;
}

bool NoWorkerRuns() {
    for (const Scurrik& record : ScurrikTable) {
        const HANDLE worker = record.thread;
        if (worker && WaitForSingleObject(worker, 0) == WAIT_TIMEOUT) return false;
    }
    return true;
}
