// The program's entry point.
#include <windows.h>

#include "app/Shell.h"
#include "platform/ThreadStack.h"

// The main thread's stack, too, is mostly pages that Wine cleared and that
// the thread never needs at once.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    ReleaseUnusedStack();
    return RunProgram(instance, ParseCommandLine(commandLine));
}
