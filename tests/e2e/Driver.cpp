#include "Driver.h"

#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "res/resource.h"

namespace e2e {

const char SettingsKey[] = "Software\\Fennacre\\Scurrik\\Settings";

std::string ProgramPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of("\\/") + 1) + "Scurrik.exe";
}

Program::~Program() {
    if (Running()) Kill();
    if (mainThread) CloseHandle(mainThread);
    if (process) CloseHandle(process);
}

bool Program::Start(bool suspended, const std::string& arguments) {
    return Launch(suspended, arguments, nullptr);
}

bool Program::StartWithInput(HANDLE input) {
    return Launch(false, "", input);
}

bool Program::Launch(bool suspended, const std::string& arguments, HANDLE input) {
    std::string command = "\"" + ProgramPath() + "\"";
    if (!arguments.empty()) command += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (input) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        // The test's own output stays the test's alone.
        startup.hStdOutput = nullptr;
        startup.hStdError = nullptr;
    }
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, input ? TRUE : FALSE,
                        suspended ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &info)) {
        return false;
    }
    if (mainThread) CloseHandle(mainThread);
    mainThread = nullptr;
    if (suspended) {
        mainThread = info.hThread;
    } else {
        CloseHandle(info.hThread);
    }
    if (process) CloseHandle(process);
    process = info.hProcess;
    processId = info.dwProcessId;
    return true;
}

void Program::Resume() {
    if (!mainThread) return;
    ResumeThread(mainThread);
    CloseHandle(mainThread);
    mainThread = nullptr;
}

bool Program::WaitReady(DWORD timeoutMs) {
    return WaitFor(
        [&] {
            const HWND main = e2e::MainWindow();
            if (!main) return false;
            DWORD owner = 0;
            GetWindowThreadProcessId(main, &owner);
            // Every window exists and the props are placed just before the
            // first creatures start.
            return owner == processId && CreatureWindow(19) != nullptr &&
                   Visible(EggWindow()) && Visible(BreadWindow());
        },
        timeoutMs);
}

bool Program::WaitLoop(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    if (!WaitFor([&] { return PriorityClass() == IDLE_PRIORITY_CLASS || !Running(); }, timeoutMs) ||
        PriorityClass() != IDLE_PRIORITY_CLASS) {
        return false;
    }
    const DWORD spent = GetTickCount() - start;
    return Answers(e2e::MainWindow(), timeoutMs > spent ? timeoutMs - spent : 1);
}

DWORD Program::PriorityClass() const {
    return process ? GetPriorityClass(process) : 0;
}

long Program::WaitExit(DWORD timeoutMs) {
    if (!process || WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
}

bool Program::Running() const {
    return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

void Program::Kill() {
    if (!process) return;
    TerminateProcess(process, 99);
    WaitForSingleObject(process, 10000);
}

void KillAllCopies() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const HWND main = MainWindow();
        if (!main) return;
        DWORD id = 0;
        GetWindowThreadProcessId(main, &id);
        const HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!p) return;
        TerminateProcess(p, 99);
        WaitForSingleObject(p, 10000);
        CloseHandle(p);
        Pause(100);
    }
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start >= timeoutMs) return condition();
        Pause(20);
    }
}

bool HoldsSteadily(const std::function<bool()>& condition, DWORD steadyMs, DWORD timeoutMs) {
    bool holding = false;
    DWORD since = 0;
    return WaitFor(
        [&] {
            if (!condition()) {
                holding = false;
                return false;
            }
            if (!holding) {
                holding = true;
                since = GetTickCount();
            }
            return GetTickCount() - since >= steadyMs;
        },
        timeoutMs);
}

void Pause(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

void ClearSettings() {
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
}

namespace {

HKEY OpenKey() {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    return key;
}

struct FindData {
    const char* className;
    DWORD processId;
    HWND found;
};

}  // namespace

void PutDword(const char* name, std::uint32_t value) {
    const HKEY key = OpenKey();
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void PutText(const char* name, const char* text) {
    const HKEY key = OpenKey();
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

void PutRaw(const char* name, DWORD type, const std::vector<unsigned char>& bytes) {
    const HKEY key = OpenKey();
    RegSetValueExA(key, name, 0, type, bytes.empty() ? nullptr : bytes.data(),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

bool GetDword(const char* name, std::uint32_t& value) {
    std::vector<unsigned char> bytes;
    if (GetRaw(name, bytes) != REG_DWORD || bytes.size() != 4) return false;
    std::memcpy(&value, bytes.data(), 4);
    return true;
}

DWORD GetRaw(const char* name, std::vector<unsigned char>& bytes) {
    HKEY key = nullptr;
    bytes.clear();
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0;
    DWORD length = 256;
    bytes.resize(length);
    if (RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &length) != ERROR_SUCCESS) {
        type = 0;
        length = 0;
    }
    bytes.resize(length);
    RegCloseKey(key);
    return type;
}

HWND MainWindow() {
    return FindWindowA("Scurrik", nullptr);
}

HWND CreatureWindow(int index) {
    const std::string name = "Scurrik" + std::to_string(index);
    return FindWindowA(name.c_str(), nullptr);
}

HWND EggWindow() {
    return FindWindowA("ScurrikEgg", nullptr);
}

HWND BreadWindow() {
    return FindWindowA("Bread", nullptr);
}

RECT WindowRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

bool Visible(HWND window) {
    return window && IsWindowVisible(window);
}

bool Topmost(HWND window) {
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

namespace {

struct ZSearch {
    HWND window;
    int index;
    int found;
};

BOOL CALLBACK CountToWindow(HWND w, LPARAM data) {
    ZSearch& search = *reinterpret_cast<ZSearch*>(data);
    if (w == search.window) {
        search.found = search.index;
        return FALSE;
    }
    ++search.index;
    return TRUE;
}

}  // namespace

// From one list of the top-level windows, taken at once: a walk with
// GW_HWNDNEXT loses its way when a window it stands on is restacked
// meanwhile (every creature goes to the bottom at each of its moves), and
// then misses the window it looks for.
int ZIndex(HWND window) {
    ZSearch search = {window, 0, -1};
    EnumWindows(CountToWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<int> VisibleCreatures() {
    std::vector<int> result;
    for (int i = 0; i < 20; ++i) {
        if (Visible(CreatureWindow(i))) result.push_back(i);
    }
    return result;
}

bool Answers(HWND window, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return window &&
           SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

DWORD ThreadCount(DWORD processId) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

namespace {

void SendMouse(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void MoveMouse(int x, int y) {
    SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE);
}

void Click(int x, int y) {
    SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE);
    Pause(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pause(30);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

void Drag(POINT from, POINT to, int steps) {
    SetCursorPos(from.x, from.y);
    SendMouse(MOUSEEVENTF_MOVE);
    Pause(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pause(50);
    for (int i = 1; i <= steps; ++i) {
        SetCursorPos(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        SendMouse(MOUSEEVENTF_MOVE);
        Pause(30);
    }
    Pause(50);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Pause(100);
}

void PressLeftAt(int x, int y) {
    MoveMouse(x, y);
    Pause(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
}

void ReleaseLeft() {
    SendMouse(MOUSEEVENTF_LEFTUP);
}

namespace {

// The last press of each button by ClickWith, on the test thread only.
struct Press {
    POINT at;
    DWORD tick;
    bool made;
};
Press lastPress[2] = {};

// Two presses of a button close together in place and time are a
// double-click, which the system reports as such (the tray icon's second
// press within the double-click time is WM_RBUTTONDBLCLK, and opens
// nothing). A click meant on its own waits until it cannot be the second.
void AwaitSinglePress(const Press& last, int x, int y) {
    if (!last.made) return;
    const int width = GetSystemMetrics(SM_CXDOUBLECLK);
    const int height = GetSystemMetrics(SM_CYDOUBLECLK);
    if (std::abs(x - last.at.x) * 2 > width || std::abs(y - last.at.y) * 2 > height) return;
    const DWORD since = GetTickCount() - last.tick;
    const DWORD doubleClick = GetDoubleClickTime();
    if (since <= doubleClick) Pause(doubleClick - since + 50);
}

}  // namespace

void ClickWith(Button button, int x, int y) {
    const bool left = button == Button::Left;
    Press& last = lastPress[left ? 0 : 1];
    AwaitSinglePress(last, x, y);
    last = {{x, y}, GetTickCount(), true};
    SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE);
    Pause(30);
    SendMouse(left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN);
    Pause(30);
    SendMouse(left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP);
}

void PressKey(WORD virtualKey) {
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = virtualKey;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

namespace {

struct DialogSearch {
    DWORD processId;
    const wchar_t* caption;
    std::vector<HWND> found;
};

BOOL CALLBACK FindDialogs(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    wchar_t className[32] = {};
    wchar_t caption[64] = {};
    GetClassNameW(window, className, 32);
    GetWindowTextW(window, caption, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window) &&
        lstrcmpW(className, L"#32770") == 0 && lstrcmpW(caption, search.caption) == 0) {
        search.found.push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> ProgramDialogs(DWORD processId, const wchar_t* caption) {
    DialogSearch search = {processId, caption, {}};
    EnumWindows(FindDialogs, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ProgramDialog(DWORD processId, const wchar_t* caption) {
    const std::vector<HWND> found = ProgramDialogs(processId, caption);
    return found.empty() ? nullptr : found.front();
}

HWND WaitProgramDialog(DWORD processId, const wchar_t* caption, DWORD timeoutMs) {
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = ProgramDialog(processId, caption)) != nullptr; }, timeoutMs);
    return dialog;
}

bool WaitProgramDialogGone(DWORD processId, const wchar_t* caption, DWORD timeoutMs) {
    return WaitFor([&] { return ProgramDialog(processId, caption) == nullptr; }, timeoutMs);
}

HWND OpenSettingsDialog(DWORD processId) {
    PostMessageW(MainWindow(), OpenSettingsMsg, 0, 0);
    // A liveness bound, as for the tray menu: at a short Interval on a
    // loaded machine the main thread serves the creatures' window calls,
    // which come before the posted request, and with twenty creatures at
    // Interval 40 beside another whole test run the dialog has been seen
    // to take more than fifteen seconds.
    return WaitProgramDialog(processId, L"设置", 60000);
}

void PressButton(HWND dialog, int id) {
    PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SetTrackbar(HWND dialog, int id, int position) {
    SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}

bool ChangeCount(DWORD processId, int count) {
    const HWND dialog = OpenSettingsDialog(processId);
    if (!dialog) return false;
    SetTrackbar(dialog, IDC_COUNT, count);
    PressButton(dialog, IDOK);
    return WaitProgramDialogGone(processId, L"设置");
}

namespace {

struct ShownSearch {
    const char* className;
    HWND found;
};

BOOL CALLBACK FindShown(HWND window, LPARAM parameter) {
    ShownSearch& search = *reinterpret_cast<ShownSearch*>(parameter);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, search.className) != 0 || !IsWindowVisible(window)) return TRUE;
    search.found = window;
    return FALSE;
}

// The first shown top-level window of a class, found by the class's name:
// under a window manager, after a copy of the program had opened its
// dialogs and ended, FindWindow was seen to find no window of the tray's
// class (nor the open menu) while the tray window was shown, and
// WindowFromPoint found it.
HWND ShownWindowOfClass(const char* className) {
    ShownSearch search = {className, nullptr};
    EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND TrayWindow() {
    return ShownWindowOfClass("__winex11_standalone_tray");
}

POINT TrayIconPoint() {
    POINT p = {10, 10};
    ClientToScreen(TrayWindow(), &p);
    return p;
}

bool TrayIconUncovered() {
    const HWND tray = TrayWindow();
    return tray && GetAncestor(WindowFromPoint(TrayIconPoint()), GA_ROOT) == tray;
}

bool OpenTrayMenu(Button button) {
    // The shell shows its tray window a moment after the first icon arrives;
    // a window over the icon (a dialog, a menu closing) would take the press.
    if (!WaitFor(TrayIconUncovered, 10000)) return false;
    const POINT p = TrayIconPoint();
    MoveMouse(p.x, p.y);
    Pause(20);
    ClickWith(button, p.x, p.y);
    // A liveness bound: at a short Interval on a loaded machine the main
    // thread serves the creatures' window calls, which come before the
    // posted request to show the menu, and the menu has been seen to take
    // more than five seconds.
    return WaitFor([] { return OpenMenu() != nullptr; }, 20000);
}

HWND OpenMenu() {
    return ShownWindowOfClass("#32768");
}

bool WaitMenuGone(DWORD timeoutMs) {
    return WaitFor([] { return OpenMenu() == nullptr; }, timeoutMs);
}

RECT HighlightedItem(HWND menu) {
    const RECT none = {};
    if (!Visible(menu)) return none;
    const RECT r = WindowRect(menu);
    const ScreenImage image = CaptureScreen(r);
    const COLORREF marks[] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENUHILIGHT)};
    const int width = r.right - r.left;
    int top = -1;
    int bottom = -1;
    for (int y = r.top; y < r.bottom; ++y) {
        int marked = 0;
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = image.At(x, y);
            if (c == marks[0] || c == marks[1]) ++marked;
        }
        // The highlight fills the row but for the item's text and frame.
        if (marked * 3 >= width) {
            if (top < 0) top = y;
            bottom = y + 1;
        }
    }
    if (top < 0) return none;
    return RECT{r.left, top, r.right, bottom};
}

std::vector<RECT> MenuItems(HWND menu) {
    RECT current = HighlightedItem(menu);
    if (!IsRectEmpty(&current)) return {};
    std::vector<RECT> items;
    for (int step = 0; step < 32; ++step) {
        PressKey(VK_DOWN);
        RECT next = {};
        const bool moved = WaitFor(
            [&] {
                next = HighlightedItem(menu);
                return !IsRectEmpty(&next) && !EqualRect(&next, &current);
            },
            3000);
        if (!moved) return {};
        if (!items.empty() && EqualRect(&next, &items.front())) return items;
        items.push_back(next);
        current = next;
    }
    return {};
}

bool SendTrayCallback(UINT mouseMessage) {
    DWORD_PTR result = 0;
    // The callback message is WM_USER; wParam is the icon id.
    return SendMessageTimeoutA(MainWindow(), WM_USER, 1, static_cast<LPARAM>(mouseMessage),
                               SMTO_NORMAL, 5000, &result) != 0;
}

bool SendTrayEvent4(UINT event, POINT anchor) {
    DWORD_PTR result = 0;
    const WPARAM where = MAKEWPARAM(static_cast<WORD>(anchor.x), static_cast<WORD>(anchor.y));
    return SendMessageTimeoutA(MainWindow(), WM_USER, where, MAKELPARAM(event, 1), SMTO_NORMAL, 5000, &result) != 0;
}

namespace {

NOTIFYICONDATAA ProgramIconRecord() {
    NOTIFYICONDATAA record = {};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = MainWindow();
    record.uID = 1;
    return record;
}

}  // namespace

bool ShellHoldsProgramIcon() {
    NOTIFYICONDATAA record = ProgramIconRecord();
    return record.hWnd && Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

bool DeleteProgramTrayIcon() {
    NOTIFYICONDATAA record = ProgramIconRecord();
    return record.hWnd && Shell_NotifyIconA(NIM_DELETE, &record) != FALSE;
}

void BroadcastTaskbarCreated() {
    const UINT message = RegisterWindowMessageA("TaskbarCreated");
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
}

namespace {

// Written and read on the test thread only (the shell window's procedure):
// the requests that the stand-in shell has answered, and its answer.
std::vector<std::pair<DWORD, HWND>> shellRequests;
BOOL shellAnswer = FALSE;

LRESULT CALLBACK StandInShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        // Shell_NotifyIcon under Wine hands the shell its request with the
        // NIM_ code as the data's kind and the icon's window as wParam.
        const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        shellRequests.emplace_back(static_cast<DWORD>(request->dwData),
                                   reinterpret_cast<HWND>(wParam));
        return shellAnswer;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

StandInShell::StandInShell(Answer answer) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c = {};
        c.lpfnWndProc = StandInShellProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "Shell_TrayWnd";
        registered = RegisterClassA(&c) != 0;
    }
    shellRequests.clear();
    shellAnswer = answer == Answer::Accept ? TRUE : FALSE;
    // Created last, it lies above the real shell's hidden window in the
    // z-order, where the search for the tray window looks first.
    window = CreateWindowExA(0, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
}

StandInShell::~StandInShell() {
    Go();
}

bool StandInShell::Found() const {
    return window && FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr) == window;
}

int StandInShell::Requests(DWORD kind) const {
    int count = 0;
    for (const auto& request : shellRequests) {
        if (request.first == kind) ++count;
    }
    return count;
}

int StandInShell::RequestsFrom(DWORD kind, HWND from) const {
    int count = 0;
    for (const auto& request : shellRequests) {
        if (request.first == kind && request.second == from) ++count;
    }
    return count;
}

void StandInShell::Go() {
    if (window) DestroyWindow(window);
    window = nullptr;
}

namespace {

// Written by the silent shell's thread, read by the test thread.
std::atomic<HWND> silentWindow{nullptr};
std::atomic<bool> silentAnswered{false};
constexpr DWORD SilentBoundMs = 20000;

LRESULT CALLBACK SilentShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        silentAnswered.store(true);
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Makes the window, then sleeps without serving a message until woken.
DWORD WINAPI SilentShellThread(void* wake) {
    // Of the tray's class, as programs look for it; the stand-in's class
    // may be registered already, so the silent procedure is put in place
    // before any request can come.
    WNDCLASSA tray = {};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), "Shell_TrayWnd", &tray)) {
        tray.lpfnWndProc = DefWindowProcA;
        tray.hInstance = GetModuleHandleA(nullptr);
        tray.lpszClassName = "Shell_TrayWnd";
        RegisterClassA(&tray);
    }
    const HWND window = CreateWindowExA(0, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    if (window) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SilentShellProc));
    silentWindow.store(window);
    WaitForSingleObject(static_cast<HANDLE>(wake), SilentBoundMs);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (window) DestroyWindow(window);
    return 0;
}

}  // namespace

SilentShell::SilentShell() {
    silentWindow.store(nullptr);
    silentAnswered.store(false);
    wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, SilentShellThread, wake, 0, nullptr);
    WaitFor([] { return silentWindow.load() != nullptr; }, 5000);
}

SilentShell::~SilentShell() {
    if (wake) SetEvent(wake);
    if (thread) {
        WaitForSingleObject(thread, SilentBoundMs);
        CloseHandle(thread);
    }
    if (wake) CloseHandle(wake);
    silentWindow.store(nullptr);
}

bool SilentShell::Found() const {
    const HWND window = silentWindow.load();
    return window && FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr) == window;
}

bool SilentShell::Answered() const {
    return silentAnswered.load();
}

namespace {

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND CreateCoverWindow(int x, int y, int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c = {};
        c.lpfnWndProc = CoverProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        c.lpszClassName = "E2ECover";
        RegisterClassA(&c);
        registered = true;
    }
    const HWND window = CreateWindowExA(0, "E2ECover", "Cover", WS_POPUP | WS_VISIBLE, x, y, width,
                                        height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) UpdateWindow(window);
    return window;
}

COLORREF ScreenPixel(int x, int y) {
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

bool ScreenImage::Contains(int x, int y) const {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

COLORREF ScreenImage::At(int x, int y) const {
    if (!Contains(x, y) || pixels.empty()) return CLR_INVALID;
    const size_t width = static_cast<size_t>(rect.right - rect.left);
    return pixels[static_cast<size_t>(y - rect.top) * width + static_cast<size_t>(x - rect.left)];
}

ScreenImage CaptureScreen(const RECT& rect) {
    ScreenImage image;
    image.rect = rect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return image;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && bitmap && bits) {
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        GdiFlush();
        const auto* words = static_cast<const std::uint32_t*>(bits);
        image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const std::uint32_t v = words[i];  // 0x00RRGGBB
            image.pixels[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

}  // namespace e2e
