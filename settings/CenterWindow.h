// Places a window centred on another, kept on the screen.
#pragma once

#include <windows.h>

void CenterWindow(HWND window, HWND reference);
