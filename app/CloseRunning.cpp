// Ending the running copy from outside, for `Scurrik.exe /close` and
// `/uninstall`: the request goes to its main window, and the caller waits
// for the process, so that its files are free once the call returns.
#include "app/CloseRunning.h"

namespace {

// A process handle that closes itself.
class ProcessHandle {
public:
    explicit ProcessHandle(DWORD process)
        : handle(process ? OpenProcess(SYNCHRONIZE, FALSE, process) : nullptr) {}
    ~ProcessHandle() {
        if (handle) CloseHandle(handle);
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    HANDLE Get() const { return handle; }

private:
    HANDLE handle;
};

// Without a handle of the process (it ended meanwhile, or the system
// refused one), the window is watched instead: once it is gone the shutdown
// has done its work, and only the process's own teardown is left.
bool WindowGoneWithin(HWND window, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (IsWindow(window)) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(50);
    }
    return true;
}

}  // namespace

bool CloseRunningCopy(HWND running, DWORD milliseconds) {
    if (!running || !IsWindow(running)) return true;
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    // The handle is taken before the request, so that a process that ends
    // at once is still the one waited for, not a new one with its id.
    const ProcessHandle handle(process);
    // Posted, not sent: the copy may be inside a modal loop (its settings
    // or About box), which serves posted messages too; a send would wait on
    // a copy that is busy for as long as it is busy.
    if (!PostMessageW(running, WM_CLOSE, 0, 0)) return !IsWindow(running);
    if (!handle.Get()) return WindowGoneWithin(running, milliseconds);
    return WaitForSingleObject(handle.Get(), milliseconds) == WAIT_OBJECT_0;
}
