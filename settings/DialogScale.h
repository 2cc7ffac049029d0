// Keeps a dialog laid out for the display scale of the monitor it is on: its
// font of the template's point size at that scale (in the template's face,
// or in the one settings/DialogFace.h puts in its place where the template's
// has no glyphs for the texts), and every control where
// the template's dialog units put it with that font, as the dialog manager
// lays out a dialog when it creates it. Windows lays a dialog out once, at
// one scale; a dialog that opens on a monitor of another scale, or moves to
// one (WM_DPICHANGED), is laid out again here.
#pragma once

#include <windows.h>

// The point size of the templates' FONT.
constexpr int DialogPointSize = 9;

// First thing at WM_INITDIALOG, before the dialog is moved: keeps the
// template's layout (in dialog units) with the dialog, as the dialog manager
// made it, before any change of scale can reach it, and tells the dialog
// manager of Windows 10 1703 and later to leave the dialog's size, font and
// layout to this file on a change of scale (looked up at run time; older
// systems never rescale a dialog themselves). `iconId` names the icon of the
// dialog's module that its icon controls (SS_ICON) show at the large-icon
// size of the scale, or 0. Answers false where the layout cannot be read.
bool RecordDialogLayout(HWND dialog, int iconId);

// Once the dialog is where it opens: lays it out for its monitor's scale
// where it is laid out for another (the dialog manager lays a dialog out at
// the system's scale), sized for that layout. Records the layout first where
// RecordDialogLayout has not run. Answers whether the dialog changed its
// size (its caller centres it again).
bool FitDialogToMonitor(HWND dialog, int iconId);

// Moves the dialog as little as it takes into the work area of the monitor
// that holds most of it (a dialog larger than the area keeps its top-left
// corner there).
void KeepDialogInWorkArea(HWND dialog);

// WM_GETDPISCALEDSIZE (Windows 10 1703), named here for the headers of
// older systems.
constexpr UINT GetDpiScaledSizeMsg = 0x02E4;

// WM_GETDPISCALEDSIZE: the window size the dialog's layout has at the new
// scale, so that the rectangle the system then suggests has it. Answers
// false (the system scales the size itself) before the layout is recorded.
bool DialogSizeForDpi(HWND dialog, UINT dpi, SIZE* size);

// A dialog procedure's whole answer to WM_GETDPISCALEDSIZE: the size of
// DialogSizeForDpi, and TRUE as the message's result where there is one.
INT_PTR AnswerDpiScaledSize(HWND dialog, WPARAM wParam, LPARAM lParam);

// WM_DPICHANGED: the dialog goes to the corner the system suggests, with
// the font, the places and the size of its layout at the new scale (the
// size the template gives there, whatever the suggestion's), and into the
// work area of its monitor (once the user's move has ended, if one runs). A change that comes before the layout is
// recorded only moves the dialog to the suggested rectangle.
void OnDialogDpiChanged(HWND dialog, UINT dpi, const RECT& suggested);

// WM_ENTERSIZEMOVE (entering) and WM_EXITSIZEMOVE: a change of scale
// while the user moves the dialog leaves it where the move puts it, and the
// end of the move brings it into its monitor's work area.
void OnDialogMoveLoop(HWND dialog, bool entering);

// WM_NCDESTROY, once the controls are gone: the font, the icon and the
// layout kept for the dialog go.
void ReleaseDialogScale(HWND dialog);

// The dpi the dialog is laid out for here; 0 while it has the dialog
// manager's layout (before FitDialogToMonitor or a change of scale).
UINT DialogDpi(HWND dialog);

// The height of a font of the templates' point size at a dpi, as LOGFONT
// has it (negative: the character height).
LONG DialogFontHeight(UINT dpi);
