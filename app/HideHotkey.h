// The global hotkey that hides and shows the herd: registered on the main
// window from settings.HideHotkey at start-up and whenever the settings
// dialog's OK changes it.
#pragma once

#include <windows.h>

// Registers settings.HideHotkey on the main window in place of any hotkey
// registered before (none when it is 0). False when another program holds
// that key, so that the dialog can say so; the program runs on without it.
bool ApplyHideHotkey(HWND mainWindow);

// Whether a WM_HOTKEY's id is the hide hotkey's.
bool IsHideHotkey(WPARAM id);

// RegisterHotKey, or a test's stand-in that sees the modifiers asked for
// (Wine shows no key repeat of a held chord); null puts the system's back.
using HotkeyRegistrar = BOOL(WINAPI*)(HWND, int, UINT, UINT);
void SetHotkeyRegistrar(HotkeyRegistrar registrar);
