// Whether a font draws a text with real glyphs rather than empty boxes, and
// a font of the system that does: the program's texts are Chinese, and a
// system (or a Wine prefix) whose fonts for the dialogs and the menu have no
// Chinese glyphs and link to no font that has them shows them as boxes.
#pragma once

#include <windows.h>

// Whether the font selected into `dc` has a glyph of its own for every
// character of `text` (line breaks, tabs and the access keys' ampersands
// need none).
bool HasGlyphs(HDC dc, const wchar_t* text);

// Whether text drawn in the font that `font` describes comes out with real
// glyphs: the font the system's font mapper picks for it has them, or the
// fonts that the system links to that font for the characters it lacks
// (the system's font links, as GDI follows them when it draws text) have
// the rest. The height of `font` does not matter.
bool FontDrawsText(const LOGFONTW& font, const wchar_t* text);

// Puts into `font` the face of an installed font that has glyphs of its own
// for every character of `text` (and DEFAULT_CHARSET, so that the face is
// what picks the font), keeping its size, weight and style: a
// Chinese interface font first (Microsoft YaHei UI, Microsoft YaHei,
// SimSun, then those that Linux systems bring), else the first proportional
// font of the Chinese (GB2312) character set that covers the text. Answers
// false, leaving `font` as it was, where no installed font does.
bool FindFaceFor(const wchar_t* text, LOGFONTW* font);
