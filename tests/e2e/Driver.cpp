#include "Driver.h"

#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstring>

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

bool Program::Start(bool suspended) {
    std::string command = "\"" + ProgramPath() + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE,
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

int ZIndex(HWND window) {
    int index = 0;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT), ++index) {
        if (w == window) return index;
    }
    return -1;
}

std::vector<int> VisibleCreatures() {
    std::vector<int> result;
    for (int i = 0; i < 20; ++i) {
        if (Visible(CreatureWindow(i))) result.push_back(i);
    }
    return result;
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
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    wchar_t className[32] = {};
    wchar_t caption[64] = {};
    GetClassNameW(window, className, 32);
    GetWindowTextW(window, caption, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window) &&
        lstrcmpW(className, L"#32770") == 0 && lstrcmpW(caption, search.caption) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND ProgramDialog(DWORD processId, const wchar_t* caption) {
    DialogSearch search = {processId, caption, nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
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
    return WaitProgramDialog(processId, L"设置");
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

HWND TrayWindow() {
    const HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    return Visible(tray) ? tray : nullptr;
}

bool OpenTrayMenu() {
    // The shell shows its tray window a moment after the first icon arrives.
    WaitFor([] { return TrayWindow() != nullptr; }, 10000);
    const HWND tray = TrayWindow();
    if (!tray) return false;
    POINT p = {10, 10};
    ClientToScreen(tray, &p);
    SetCursorPos(p.x, p.y);
    SendMouse(MOUSEEVENTF_MOVE);
    Pause(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pause(30);
    SendMouse(MOUSEEVENTF_LEFTUP);
    return WaitFor([] { return OpenMenu() != nullptr; }, 5000);
}

HWND OpenMenu() {
    const HWND menu = FindWindowA("#32768", nullptr);
    return Visible(menu) ? menu : nullptr;
}

bool DeleteProgramTrayIcon() {
    NOTIFYICONDATAA record = {};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = MainWindow();
    record.uID = 1;
    return record.hWnd && Shell_NotifyIconA(NIM_DELETE, &record) != FALSE;
}

void BroadcastTaskbarCreated() {
    const UINT message = RegisterWindowMessageA("TaskbarCreated");
    DWORD_PTR result = 0;
    SendMessageTimeoutA(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
}

namespace {

// Written and read on the test thread only (the shell window's procedure).
int refusedAdds = 0;

LRESULT CALLBACK RefusingShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        // Shell_NotifyIcon hands the shell its request with the NIM_ code.
        const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (request->dwData == NIM_ADD) ++refusedAdds;
        return FALSE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

RefusingShell::RefusingShell() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c = {};
        c.lpfnWndProc = RefusingShellProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "Shell_TrayWnd";
        registered = RegisterClassA(&c) != 0;
    }
    refusedAdds = 0;
    // Created last, it lies above the real shell's hidden window in the
    // z-order, where the search for the tray window looks first.
    window = CreateWindowExA(0, "Shell_TrayWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
}

RefusingShell::~RefusingShell() {
    Go();
}

bool RefusingShell::Found() const {
    return window && FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr) == window;
}

int RefusingShell::Adds() const {
    return refusedAdds;
}

void RefusingShell::Go() {
    if (window) DestroyWindow(window);
    window = nullptr;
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
    Pause(100);
    return window;
}

COLORREF ScreenPixel(int x, int y) {
    const HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

}  // namespace e2e
