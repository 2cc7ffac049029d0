// The face the dialogs draw their controls in: the one their templates ask
// for where the font the dialog manager makes of it draws every text of the
// templates with real glyphs (on Windows, and in a Wine prefix that maps
// 宋体 to a Chinese font), else an installed font that has those glyphs (a
// Wine prefix without such a mapping, where every text would be boxes).
// Decided once a run, on the main thread.
#pragma once

#include <windows.h>

// Reads the texts and the fonts of every dialog template of `module` and
// decides. Called at start-up; the first question below decides where
// start-up did not (a dialog shown without the program's start-up).
void ChooseDialogFace(HINSTANCE module);

// The face in which the controls of a dialog of `module` whose template asks
// for `face` are drawn instead of it; null where the template's own face is
// kept (the dialog manager's font stays).
const wchar_t* DialogFaceInPlaceOf(HINSTANCE module, const wchar_t* face);
