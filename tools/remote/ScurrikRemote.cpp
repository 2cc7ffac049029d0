// Drives a running Scurrik from outside, for the run and bench scripts:
//   ScurrikRemote wait [seconds]   waits until the main window exists (0:
//                                  whether it exists now)
//   ScurrikRemote close            asks for the orderly shutdown (the tray
//                                  menu's Close) and waits for the exit
//   ScurrikRemote message TITLE [seconds]
//                                  waits for a message box of that title
//                                  (another program's, such as the
//                                  installer's), prints its texts in UTF-8,
//                                  one a line, and closes it with OK
// Exits with 0 on success, 1 on time-out or when no copy runs.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

HWND FindMain() {
    return FindWindowA("Scurrik", nullptr);
}

// Looks at once, and then every 100 ms: "wait 0" asks whether a copy runs.
int Wait(DWORD seconds) {
    for (DWORD waited = 0;; ++waited) {
        if (FindMain()) return 0;
        if (waited >= seconds * 10) return 1;
        Sleep(100);
    }
}

int Close() {
    const HWND main = FindMain();
    if (!main) return 1;
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    PostMessageA(main, WM_COMMAND, SC_CLOSE, 0);
    if (!process) return 0;
    const DWORD result = WaitForSingleObject(process, 10000);
    CloseHandle(process);
    return result == WAIT_OBJECT_0 ? 0 : 1;
}

// Writes a window's text as a line of UTF-8.
BOOL CALLBACK PrintText(HWND window, LPARAM) {
    wchar_t text[1024] = {};
    const int length = GetWindowTextW(window, text, 1024);
    if (length <= 0) return TRUE;
    char line[4096] = {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, line, sizeof line - 1, nullptr,
                                          nullptr);
    if (bytes <= 0) return TRUE;
    line[bytes] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(bytes) + 1, &written, nullptr);
    return TRUE;
}

int Message(const char* title, DWORD seconds) {
    wchar_t wide[256] = {};
    if (!MultiByteToWideChar(CP_UTF8, 0, title, -1, wide, 256)) return 2;
    for (DWORD waited = 0;; ++waited) {
        // A message box is of the dialog class.
        if (const HWND box = FindWindowW(L"#32770", wide)) {
            EnumChildWindows(box, PrintText, 0);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        if (waited >= seconds * 10) return 1;
        Sleep(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "wait") == 0) {
        return Wait(argc >= 3 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 30);
    }
    if (argc >= 2 && std::strcmp(argv[1], "close") == 0) return Close();
    if (argc >= 3 && std::strcmp(argv[1], "message") == 0) {
        return Message(argv[2], argc >= 4 ? static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) : 30);
    }
    return 2;
}
