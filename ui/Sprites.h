// The creature sprites: eighty icons loaded once and shared by all creatures,
// and the choice of the one to draw for a creature's state, age, heading and
// frame.
#pragma once

#include <windows.h>

#include "sim/Scurrik.h"

// Loads every sprite from the module's resources, each at its own 32x32
// size. A missing icon leaves a null handle, which draws nothing. Main
// thread, once, before the message loop serves a creature's first paint.
void LoadSprites(HINSTANCE module);

// The icon and the offset at which to draw it into the creature's window, in
// the icon's own pixels (at 100 %).
struct SpriteChoice {
    WORD id;     // its resource id, 0 for none
    HICON icon;  // null for none (or a sprite that failed to load)
    int dx;
    int dy;
};

// What the creature's picture shows for the record's current pose; a null icon for an
// Unborn record (or any unknown state).
SpriteChoice ChooseSprite(const Scurrik& record);
