// SettingsFixture: the program's process-wide windows and records, arranged
// on the test thread.
#include "SettingsFixture.h"

#include "DialogTestSupport.h"
#include "app/Shell.h"
#include "settings/Settings.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

// Sets up the process-wide state that the dialog tests share: settings, main and bread windows,
// and creature records. SetUp reloads the defaults, makes the windows on its first run only, and
// resets the two globals here, which the window procedures below fill in. StartCreatures then
// starts workers, and TearDown stops them and waits for their threads to go.
std::vector<int> hiddenCreatures;
bool mainWindowClosed = false;

namespace {

LRESULT CALLBACK TestMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows uses the low four bits of wParam itself, hence the mask. The close goes no further,
    // so the window survives for later tests.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        mainWindowClosed = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Subclass of the creature windows: logs each hide, which a stop makes.
WNDPROC creatureDefault = nullptr;
LRESULT CALLBACK LoggingCreatureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)) {
        for (int i = 0; i < ScurrikCount; ++i) {
            if (ScurrikTable[i].window == window) hiddenCreatures.push_back(i);
        }
    }
    return CallWindowProcW(creatureDefault, window, message, wParam, lParam);
}

HWND MakeWindow(const wchar_t* className, WNDPROC procedure, DWORD style, int width, int height) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(WS_EX_TOOLWINDOW, className, className, style, 0, 0, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void PrepareWindows() {
    // The windows last for the whole process. A second pass would store LoggingCreatureProc as its
    // own predecessor, and it would call itself without end.
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    MainWindow = MakeWindow(L"DialogTestMain", TestMainWndProc, WS_CAPTION | WS_SYSMENU, 100, 100);
    BreadWindow = MakeWindow(L"DialogTestBread", DefWindowProcW, WS_POPUP, 23, 23);
    DesktopWindow = GetDesktopWindow();
    // Must come before the loop, which subclasses the windows bound here.
    BindCreatureWindows();
    for (Scurrik& record : ScurrikTable) {
        creatureDefault = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            record.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LoggingCreatureProc)));
    }
}

}  // namespace

void SettingsFixture::SetUp() {
    DeleteSettingsKey();
    LoadSettings();
    // Workers must not tick here: a tick moves the creature's window, which
    // this thread serves only while it pumps.
    settings.Interval = 3600000;
    PrepareWindows();
    mainWindowClosed = false;
    hiddenCreatures.clear();
    // Taken before any creature starts, so workers count as additional threads.
    baselineThreads = ProcessThreadIds();
}

void SettingsFixture::TearDown() {
    StopAllCreatures();
    for (const Scurrik& record : ScurrikTable) ShowWindow(record.window, SW_HIDE);
    PumpUntil([this] { return OnlyWorkersBeyond(baselineThreads); }, 10);
    DeleteSettingsKey();
}

void SettingsFixture::StartCreatures(int count) {
    settings.NumberOfScurrik = static_cast<std::uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        ScurrikTable[i].Start();
        ShowWindow(ScurrikTable[i].window, SW_SHOWNOACTIVATE);
    }
    // Starts the log afresh, so a test sees only later hides.
    hiddenCreatures.clear();
}

bool SettingsFixture::RunningExactly(int count) {
    for (int i = 0; i < ScurrikCount; ++i) {
        const HANDLE worker = ScurrikTable[i].thread;
        const bool running = worker && WaitForSingleObject(worker, 0) == WAIT_TIMEOUT;
        // A handle kept after its thread has ended fails too: with count 4, record 5 must have no
        // handle at all.
        if (running != (i < count) || (!running && worker)) return false;
    }
    return true;
}

bool SettingsFixture::Settled(int count) const {
    return RunningExactly(count) && OnlyWorkersBeyond(baselineThreads);
}

DWORD SettingsFixture::WorkerId(int index) {
    const HANDLE worker = ScurrikTable[index].thread;
    // Zero means that the record has no worker.
    return worker ? GetThreadId(worker) : 0;
}
