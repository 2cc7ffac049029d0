// The shared helpers of the dialog tests.
#include "DialogTestSupport.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/HideHotkey.h"
#include "app/Shell.h"
#include "settings/Settings.h"
#include "settings/StopSurplus.h"
#include "sim/Scurrik.h"

namespace {

std::wstring ProgramDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path);
    return directory.substr(0, directory.find_last_of(L"\\/") + 1);
}

}  // namespace

HMODULE ProgramResources() {
    static HMODULE module = nullptr;
    if (!module) {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_HOTKEY_CLASS};
        InitCommonControlsEx(&controls);
        const std::wstring exe = ProgramDirectory() + L"Scurrik.exe";
        module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    EXPECT_NE(nullptr, module) << "Scurrik.exe must lie next to the test program";
    return module;
}

ModelessDialog::ModelessDialog(const wchar_t* templateName, DLGPROC procedure, HWND owner) {
    window = CreateDialogParamW(ProgramResources(), templateName, owner, procedure, 0);
    EXPECT_NE(nullptr, window);
}

ModelessDialog::~ModelessDialog() {
    if (window) DestroyWindow(window);
}

void ModelessDialog::Click(int id) const {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

void ModelessDialog::SetText(int id, const wchar_t* text) const {
    SetDlgItemTextW(window, id, text);
}

void ModelessDialog::SetSlider(int id, int position) const {
    SendDlgItemMessageW(window, id, TBM_SETPOS, TRUE, position);
}

void ModelessDialog::SetCheck(int id, bool checked) const {
    CheckDlgButton(window, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool ModelessDialog::Checked(int id) const {
    return IsDlgButtonChecked(window, id) == BST_CHECKED;
}

std::wstring ModelessDialog::Text(int id) const {
    wchar_t text[256] = {};
    GetDlgItemTextW(window, id, text, 256);
    return text;
}

void PumpPending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        PumpPending();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    PumpPending();
    return done();
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void BindCreatureWindows() {
    static bool bound = false;
    if (bound) return;
    bound = true;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DialogTestCreature";
    RegisterClassW(&windowClass);
    for (Scurrik& record : ScurrikTable) {
        record.window = CreateWindowExW(WS_EX_TOOLWINDOW, L"DialogTestCreature", L"", WS_POPUP, 0, 0, 1,
                                        1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
}

void StopAllCreatures() {
    settings.NumberOfScurrik = 0;
    ApplyCreatureCount();
    EXPECT_TRUE(PumpUntil([] {
        for (const Scurrik& record : ScurrikTable) {
            if (record.thread) return false;
        }
        return true;
    }));
}

std::set<DWORD> ProcessThreadIds() {
    const DWORD self = GetCurrentProcessId();
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    std::set<DWORD> ids;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) ids.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

bool OnlyWorkersBeyond(const std::set<DWORD>& baseline) {
    std::set<DWORD> workers;
    for (const Scurrik& record : ScurrikTable) {
        if (record.thread) workers.insert(GetThreadId(record.thread));
    }
    for (const DWORD id : ProcessThreadIds()) {
        if (!baseline.count(id) && !workers.count(id)) return false;
    }
    return true;
}

void DeleteSettingsKey() {
    RegDeleteKeyA(HKEY_CURRENT_USER, SettingsKey);
}

namespace {

bool ReadValue(const char* name, DWORD expectedType, std::vector<unsigned char>* data) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD length = 64;
    data->assign(64, 0);
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, data->data(), &length);
    RegCloseKey(key);
    data->resize(length);
    return status == ERROR_SUCCESS && type == expectedType;
}

}  // namespace

bool ReadDword(const char* name, DWORD* value) {
    std::vector<unsigned char> data;
    if (!ReadValue(name, REG_DWORD, &data) || data.size() != 4) return false;
    *value = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
             static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
    return true;
}

bool ReadText(const char* name, std::string* text) {
    std::vector<unsigned char> data;
    if (!ReadValue(name, REG_SZ, &data) || data.empty() || data.back() != 0) return false;
    text->assign(data.begin(), data.end() - 1);
    return true;
}

bool IsChildTestRun() {
    return std::getenv("SCURRIK_CHILD_TEST") != nullptr;
}

namespace {

// The tests that a child's --gtest_output=xml report says ran to the end
// (result "completed"); -1 when there is no report or a test was skipped.
int CompletedTests(const std::wstring& report) {
    const HANDLE file = CreateFileW(report.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    int completed = 0;
    for (std::size_t at = text.find("<testcase "); at != std::string::npos; at = text.find("<testcase ", at + 1)) {
        const std::string element = text.substr(at, text.find('>', at) - at);
        if (element.find("result=\"completed\"") != std::string::npos) {
            ++completed;
        } else {
            return -1;
        }
    }
    return completed;
}

}  // namespace

DWORD RunChildTests(const wchar_t* filter) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The child reports what it ran: a filter that matches nothing, or a
    // child that skips its tests, must not pass for a child that passed.
    wchar_t folder[MAX_PATH] = {};
    wchar_t report[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"gtc", 0, report);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" --gtest_filter=" + filter +
                               L" \"--gtest_output=xml:" + report + L"\"";
    // A dialog's OK here has registered the hide hotkey for this process; the
    // child's OK would find the key taken and say so in a message box that
    // nobody closes. The key goes for the child's run.
    const std::uint32_t hotkey = settings.HideHotkey;
    settings.HideHotkey = 0;
    if (MainWindow) ApplyHideHotkey(MainWindow);
    settings.HideHotkey = hotkey;
    SetEnvironmentVariableW(L"SCURRIK_CHILD_TEST", L"1");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableW(L"SCURRIK_CHILD_TEST", nullptr);
    if (!started) {
        DeleteFileW(report);
        return ~0u;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = ~0u;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    const int completed = CompletedTests(report);
    DeleteFileW(report);
    if (code == 0 && completed < 1) {
        ADD_FAILURE() << "the child process ran no test of its filter to the end (" << completed << ")";
        return ~1u;
    }
    return code;
}
