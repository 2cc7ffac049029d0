// The settings dialog ("CONFIGBOX"): every setting, applied at once and
// saved on OK; Exit ends the program.
#pragma once

#include <windows.h>

#include "settings/Trackbar.h"

// The dialog procedure; the dialog runs modally on the main thread.
INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The open settings dialog, stored by SettingsDialogProc on every message.
// Main thread only.
extern HWND SettingsDialog;

// The count and smell sliders, attached again at every opening. Main thread.
extern Trackbar CountSlider;
extern Trackbar SmellSlider;

// The warning shown before the tray icon goes, and its caption.
extern const wchar_t RemoveTrayText[];
extern const wchar_t RemoveTrayCaption[];

// The captions of what OK may have to say: the start at log-on could not be
// changed or is turned off in the system's list; the hotkey is held by
// another program; the system refused to keep the herd out of captures.
extern const wchar_t StartAtLogonCaption[];
extern const wchar_t HotkeyCaption[];
extern const wchar_t CaptureCaption[];

// Tells the user that the system refused to keep the herd out of captures
// and that the choice is off; a message box of CaptureCaption.
void SayCaptureRefused(HWND owner);
