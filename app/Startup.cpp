// Start-up on the main thread: the single-instance guard and hand-over, the
// window classes, every window the program will have, the first creatures,
// the message loop, and what follows it.
#include "app/Shell.h"

#include <cstdio>
#include <ctime>

#include <commctrl.h>

#include "app/CloseRunning.h"
#include "app/DesktopChange.h"
#include "app/HideHotkey.h"
#include "app/MainWindow.h"
#include "app/RestWatch.h"
#include "app/RunningMark.h"
#include "app/Shutdown.h"
#include "app/Tray.h"
#include "platform/EfficiencyMode.h"
#include "platform/NativeWindows.h"
#include "platform/Random.h"
#include "platform/SystemMetrics.h"
#include "res/resource.h"
#include "settings/DialogFace.h"
#include "settings/Settings.h"
#include "settings/StartAtLogon.h"
#include "sim/MainQueue.h"
#include "sim/Scurrik.h"
#include "sim/World.h"
#include "ui/CaptureExclusion.h"
#include "ui/AlphaArt.h"
#include "ui/PropWindows.h"
#include "ui/ScaledCursors.h"
#include "ui/ScurrikWindow.h"
#include "ui/Sprites.h"
#include "ui/Transparency.h"

HINSTANCE Instance = nullptr;
HWND MainWindow = nullptr;

namespace {

const char MutexName[] = "scurrikMutex";
const char MainClass[] = "Scurrik";
const char EggClass[] = "ScurrikEgg";
const char BreadClass[] = "Bread";

// The small class icon is given, loaded once and shared: without it the
// system makes a small copy of the icon for each of the 23 classes, which
// under Wine costs some 3 ms a class at start-up.
bool RegisterClassWith(const char* name, WNDPROC procedure, UINT style, int windowExtra,
                       HCURSOR cursor) {
    static const HICON smallIcon = static_cast<HICON>(
        LoadImageA(Instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = windowExtra;
    windowClass.hInstance = Instance;
    windowClass.hIcon = LoadIconA(Instance, MAKEINTRESOURCEA(IDI_APP));
    windowClass.hCursor = cursor;
    windowClass.lpszClassName = name;
    windowClass.hIconSm = smallIcon;
    return RegisterClassExA(&windowClass) != 0;
}

void CreatureClassName(int index, char (&name)[16]) {
    std::snprintf(name, sizeof name, "%s%d", "Scurrik", index);
}

// One of the program's cursors at the cursor size of the primary monitor's
// scale (another monitor's size is chosen as the pointer enters a window,
// ui/ScaledCursors), as a whole multiple of the 32 pixels it is drawn at: the image of
// that size in the resource, never one stretched by the system. Kept for
// the run, as LoadCursor's are.
HCURSOR LoadProgramCursor(int id) {
    return LoadCursorForDpi(Instance, id, CursorsDpi, 32);
}

// Every creature window has a class of its own, so that the class cursor a
// hatching sets (spray can or slipper) shows over that creature only.
bool RegisterWindowClasses(HINSTANCE instance) {
    SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    Instance = instance;
    CursorsDpi = PrimaryMonitorDpi();
    HandCursor = LoadProgramCursor(IDC_HAND_CURSOR);
    const HCURSOR hand = HandCursor;
    if (!RegisterClassWith(MainClass, MainWndProc, 0, 0, LoadCursorA(nullptr, IDC_ARROW)) ||
        !RegisterClassWith(EggClass, EggWndProc, 0, 0, hand) ||
        !RegisterClassWith(BreadClass, BreadWndProc, 0, 0, hand)) {
        return false;
    }
    SprayCursor = LoadProgramCursor(IDC_SPRAY_CURSOR);
    for (int i = 0; i < ScurrikCount; ++i) {
        char name[16];
        CreatureClassName(i, name);
        if (!RegisterClassWith(name, ScurrikWndProc, CS_SAVEBITS, sizeof(LONG_PTR), SprayCursor)) {
            return false;
        }
    }
    SlipperCursor = LoadProgramCursor(IDC_SLIPPER_CURSOR);
    SprayingCursor = LoadProgramCursor(IDC_SPRAYING_CURSOR);
    return true;
}

// A layered popup, see-through where its picture is: a creature's worker
// gives it its picture with per-pixel alpha (ui/CreaturePicture.h), which a
// window given layered attributes could not take; a prop is given the
// colour key (`keyed`). Not the WS_EX_TRANSPARENT of old, which on a layered
// window would let every click through and leave the creatures
// unclickable. A click or a drag never activates it (WS_EX_NOACTIVATE, and
// the windows answer MA_NOACTIVATE): the user's window keeps the foreground
// and the keyboard focus.
HWND CreateLayeredPopup(const char* className, int width, int height, bool keyed) {
    const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE,
                                        className, className, WS_POPUP, 0, 0, width, height,
                                        nullptr, nullptr, Instance, nullptr);
    if (window && keyed) MakeSeeThrough(window);
    return window;
}

// How long a request to close the running copy (the uninstaller's) waits
// for a copy in the middle of its start-up, which holds the mutex until its
// main window exists: one stuck there would hold up the uninstaller for
// good. After the bound the request goes on unguarded.
constexpr DWORD CloseRequestGuardMs = 10000;

// Closes the start-up mutex on every path out of start-up. `waitMs` bounds
// the wait for it; Held() tells whether it was taken.
class MutexHolder {
public:
    explicit MutexHolder(DWORD waitMs) : mutex(CreateMutexA(nullptr, FALSE, MutexName)) {
        // An abandoned mutex counts as acquired; without one, start-up runs
        // unguarded.
        if (!mutex) return;
        const DWORD woke = WaitForSingleObject(mutex, waitMs);
        held = woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED;
    }
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;
    ~MutexHolder() { Release(); }
    bool Held() const { return held; }
    void Release() {
        if (!mutex) return;
        if (held) ReleaseMutex(mutex);
        CloseHandle(mutex);
        mutex = nullptr;
        held = false;
    }

private:
    HANDLE mutex;
    bool held = false;
};

bool CreateAppWindows(MutexHolder& guard) {
    // The sliders and the hotkey control of the settings dialog.
    const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_HOTKEY_CLASS};
    InitCommonControlsEx(&controls);
    MainWindow = CreateWindowExA(WS_EX_TOOLWINDOW, MainClass, MainClass,
                                 WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 Instance, nullptr);
    if (!MainWindow) return false;
    // A copy started meanwhile looks only for the main window, and finds it
    // from now on: it need not wait for the other windows to end (ten copies
    // started together would otherwise all wait out this whole start-up).
    guard.Release();
    EggWindow = CreateLayeredPopup(EggClass, EggSize, EggSize, true);
    if (!EggWindow) return false;
    BreadWindow = CreateLayeredPopup(BreadClass, BreadSize, BreadSize, true);
    if (!BreadWindow) return false;
    // Each window binds to the next unbound record on its first message,
    // which arrives during its creation: window i gets record i.
    // Each creature window gets a blank per-pixel picture while still
    // hidden: Wine's X11 driver makes a layered window's X window anew, on
    // top of every other, at its first such picture; made here, it lies
    // under the windows that open later, as its place in the z-order says,
    // instead of over those that opened before its first hatching.
    AlphaSurface blank;
    const bool haveBlank = MakeAlphaSurface(blank, 1);
    for (int i = 0; i < ScurrikCount; ++i) {
        char name[16];
        CreatureClassName(i, name);
        const HWND creature = CreateLayeredPopup(name, 1, 1, false);
        if (!creature) return false;
        SetWindowPos(creature, HWND_BOTTOM, 0, 0, 1, 1, SWP_HIDEWINDOW | SWP_NOACTIVATE);
        if (haveBlank) ShowAlphaSurface(creature, blank, nullptr, 1, 1);
    }
    if (haveBlank) {
        DeleteDC(blank.dc);
        DeleteObject(blank.section);
    }
    // Before any of them shows: not one frame of the herd in a capture. A
    // system that refuses it turns the choice off, so that the box shows it
    // unticked and later starts neither try nor say it again; this start
    // says so once the loop runs.
    if (!ApplyCaptureExclusion()) {
        settings.HideFromCapture = 0;
        SaveSettings();
        PostMessageW(MainWindow, CaptureRefusedMsg, 0, 0);
    }
    DesktopWindow = GetDesktopWindow();
    PlaceBreadAndEgg();
    WatchDesktop(MainWindow);
    WatchMainQueue(MainWindow);
    // Under Wine beside the run command's companion: the Linux desktop's
    // own windows, as cover.
    StartNativeWindows(MainWindow, NativeWindowsMsg);
    // A start in a locked session rests from the first.
    StartWatchingRest(MainWindow);
    // The workers read DesktopWindow, EggPos and BreadPos: all are set now.
    const std::uint32_t count = settings.NumberOfScurrik;
    for (std::uint32_t i = 0; i < count && i < ScurrikCount; ++i) ScurrikTable[i].Start();
    ShowWindow(MainWindow, SW_HIDE);
    return true;
}

// The program ends with 0 on every path: also when the loop fails, and when
// a quit message with another code was posted from elsewhere.
void RunMessageLoop() {
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

int RunProgram(HINSTANCE instance, StartRequest request) {
    MutexHolder guard(request == StartRequest::Run ? INFINITE : CloseRequestGuardMs);
    // The uninstaller's request (or a script's): the running copy, found
    // under the guard so that one in the middle of its start-up is found
    // too, ends in order, and this one with it. 0 when none runs any more;
    // a copy that kept the guard past its bound without a main window may
    // still run.
    // A shortcut's /hide or /pause: the running copy, found the same way,
    // toggles the hide or the pause as its menu item does, and this copy
    // ends at once. 1 when no copy runs: nothing was done.
    if (request == StartRequest::Hide || request == StartRequest::Pause) {
        const HWND running = FindWindowA(MainClass, nullptr);
        guard.Release();
        const UINT toggle = request == StartRequest::Hide ? ToggleHideMsg : TogglePauseMsg;
        return running && PostMessageA(running, toggle, 0, 0) ? 0 : 1;
    }
    if (request != StartRequest::Run) {
        const bool guarded = guard.Held();
        const HWND running = FindWindowA(MainClass, nullptr);
        guard.Release();
        bool done = CloseRunningCopy(running) && (guarded || running != nullptr);
        if (request == StartRequest::Uninstall) done = DisableStartAtLogon() && done;
        return done ? 0 : 1;
    }
    // Another copy runs: it opens its settings dialog, and this one ends.
    // The user started this copy, so it may hand the foreground on: the
    // dialog then opens in front of the active window, not behind it.
    if (const HWND running = FindWindowA(MainClass, nullptr)) {
        guard.Release();
        DWORD runningProcess = 0;
        GetWindowThreadProcessId(running, &runningProcess);
        if (runningProcess) AllowSetForegroundWindow(runningProcess);
        PostMessageA(running, OpenSettingsMsg, 0, 0);
        return 0;
    }
    if (!RegisterWindowClasses(instance)) return 0;
    LoadSettings();
    // Whether the dialogs' font has glyphs for their texts, once a run.
    ChooseDialogFace(Instance);
    // Before the windows: the egg and the bread show as they are created,
    // and a window that shows before the loop can paint it stays a blank
    // square on the desktop (and lets clicks through) for as long as the
    // loading would take; under load that was long enough to be seen.
    LoadSprites(Instance);
    if (!CreateAppWindows(guard)) return 0;
    // A key held by another program leaves the program without one; the
    // settings dialog says so when the user chooses it.
    ApplyHideHotkey(MainWindow);

    if (!settings.HideIcon) ShowTray();
    SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS);
    MarkRunning();
    AskForEfficiencyMode();
    RunMessageLoop();
    // A loop that ended other than by the orderly shutdown (a quit message
    // from elsewhere, a shutdown that found no thread to run on) leaves
    // creatures running: they are stopped before the records are torn down.
    FinishAfterLoop();
    UnmarkRunning();
    return 0;
}
