// An idle GUI process that a test session starts first in its Wine prefix,
// detached from every pipe, so that the explorer.exe that Wine starts with the
// first GUI process inherits nothing a test runner waits on. It owns one
// message-only window and runs until the session kills it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CreateWindowExA(0, "STATIC", "WineKeeper", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                    nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
