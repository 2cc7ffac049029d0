#include "ui/GuestWindow.h"

#include "app/Shell.h"

WNDPROC GuestDefault = DefWindowProcA;

LRESULT RefuseActivation() {
    return MA_NOACTIVATE;
}

bool CloseProgram() {
    StartShutdown();
    return true;
}

// The low four bits of a system command are the system's own.
bool ActsOnTheWindow(WPARAM command) {
    switch (command & 0xFFF0) {
    case SC_RESTORE:
    case SC_MOVE:
    case SC_SIZE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
    case SC_MOUSEMENU:
    case SC_DEFAULT:
    case SC_HSCROLL:
    case SC_VSCROLL:
    case SC_CONTEXTHELP:
        return true;
    default:
        return false;
    }
}

bool GuestSysCommand(WPARAM command) {
    if ((command & 0xFFF0) == SC_CLOSE) {
        StartShutdown();
        return true;
    }
    return ActsOnTheWindow(command);
}

bool NoFrameToPaint() {
    return true;
}
