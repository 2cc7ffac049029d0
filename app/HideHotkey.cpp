#include "app/HideHotkey.h"

bool ApplyHideHotkey(HWND mainWindow) {
    (void)mainWindow;
    return true;
}
