// Drives a running Scurrik from outside, for the run and bench scripts:
//   ScurrikRemote wait [seconds]   waits until the main window exists (0:
//                                  whether it exists now)
//   ScurrikRemote close            asks for the orderly shutdown (the tray
//                                  menu's Close) and waits for the exit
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

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "wait") == 0) {
        return Wait(argc >= 3 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 30);
    }
    if (argc >= 2 && std::strcmp(argv[1], "close") == 0) return Close();
    return 2;
}
