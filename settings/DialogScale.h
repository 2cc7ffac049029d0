// Keeps a dialog laid out for the display scale of the monitor it is on: its
// font of the template's point size at that scale, and every control where
// the template's dialog units put it with that font, as the dialog manager
// lays out a dialog when it creates it. Windows lays a dialog out once, at
// one scale; a dialog that opens on a monitor of another scale, or moves to
// one (WM_DPICHANGED), is laid out again here.
#pragma once

#include <windows.h>

// The point size of the templates' FONT.
constexpr int DialogPointSize = 9;

// At WM_INITDIALOG, once the dialog is on the monitor it opens on: keeps the
// template's layout with the dialog and lays it out anew for the monitor's
// scale when the dialog manager made it for another. `iconId` names the icon
// of the dialog's module that its icon controls (SS_ICON) show at the
// large-icon size of the scale, or 0. Answers whether the dialog changed its
// size (its caller centres it again).
bool FitDialogToMonitor(HWND dialog, int iconId);

// WM_DPICHANGED: the dialog takes the rectangle the system suggests, and its
// controls the font and the places of the new scale.
void OnDialogDpiChanged(HWND dialog, UINT dpi, const RECT& suggested);

// WM_NCDESTROY, once the controls are gone: the font, the icon and the
// layout kept for the dialog go.
void ReleaseDialogScale(HWND dialog);

// The dpi the dialog is laid out for now; 0 before FitDialogToMonitor.
UINT DialogDpi(HWND dialog);

// The height of a font of the templates' point size at a dpi, as LOGFONT
// has it (negative: the character height).
LONG DialogFontHeight(UINT dpi);
