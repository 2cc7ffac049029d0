// Stand-ins for the application shell's symbols until the shell itself is
// in the tree; deleted then. They do what the dialogs can observe: the tray
// flag follows ShowTray and RemoveTray, and the shutdown ends with SC_CLOSE
// to the main window.
#include "app/MainWindow.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "settings/SettingsDialog.h"
#include "sim/Scurrik.h"

HINSTANCE Instance = nullptr;
HWND MainWindow = nullptr;
bool SettingsOpen = false;
bool TrayShown = false;
bool TrayAdded = false;
bool MenuPrepared = false;

void ShowTray() {
    TrayShown = true;
}

void RemoveTray() {
    TrayShown = false;
}

namespace {

DWORD WINAPI ShutdownProc(void*) {
    FinishPendingStops();
    for (int i = 0; i < ScurrikCount; ++i) {
        const HANDLE worker = ScurrikTable[i].thread;
        ScurrikTable[i].Stop();
        if (worker) CloseHandle(worker);
    }
    PostMessageW(MainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

}  // namespace

void StartShutdown() {
    const HANDLE thread = CreateThread(nullptr, 0, ShutdownProc, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
}
