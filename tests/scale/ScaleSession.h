// What the scale tests share: the scale the session was opened with, the
// program's resources, and screenshots of the session's display.
#pragma once

#include <windows.h>

#include <string>

// SCURRIK_LOGPIXELS of the session (96 where it is not set).
UINT SessionDpi();

// Scurrik.exe's resources, loaded as a data file.
HINSTANCE Program();

// Saves the part of the display that the window covers as a PNG in the
// build tree's test-output folder; answers whether it was saved.
bool SaveWindowShot(HWND window, const std::string& name);
