#include "ui/GuestWindow.h"

#include "app/Shell.h"

LRESULT RefuseActivation() {
    return MA_NOACTIVATE;
}

bool CloseProgram() {
    StartShutdown();
    return true;
}

bool OnlyCloseCommand(WPARAM command) {
    if ((command & 0xFFF0) == SC_CLOSE) StartShutdown();
    return true;
}
