// The program's menu in a font that has its glyphs. The menu is the main
// window's system menu, drawn by the system in its menu font; where that
// font (with the fonts the system links to it) has no glyphs for an item's
// text (a Wine prefix that maps no Chinese font), the main window draws the
// item itself in an installed font that has them. Elsewhere, on Windows
// among them, the menu stays the system's own. Main thread only.
#pragma once

#include <windows.h>

// Once the menu has its items (each time a layout is applied): every item
// whose text the system's menu font cannot draw becomes owner-drawn, its
// text kept with it. The check and the font are made then, never per paint.
void DrawMenuTextsInOwnFont(HMENU menu);

// WM_MEASUREITEM and WM_DRAWITEM of an owner-drawn item of the menu; false
// for anything that is not one of them.
bool MeasureOwnMenuItem(MEASUREITEMSTRUCT* item);
bool DrawOwnMenuItem(const DRAWITEMSTRUCT* item);

// WM_MENUCHAR: a key typed while `menu` is open chooses the owner-drawn
// item whose access key it is (the system knows no access key of an item
// it does not draw). False where no such item has that key.
bool OwnMenuItemForKey(wchar_t key, HMENU menu, LRESULT* result);

// The font the owner-drawn items are drawn in; null while none is.
HFONT OwnMenuFont();

// The text an owner-drawn item of the menu shows; null for any other item.
const wchar_t* OwnMenuItemText(HMENU menu, UINT position);
