#include "ui/Sprites.h"

#include "res/resource.h"
#include "sim/Lengths.h"
#include "ui/PixelArt.h"

namespace {

// Adult tables, by heading x 2 + frame where there are two frames.
const WORD AdultWalkIds[16] = {
    IDI_ADULT_WALK_UP_0,        IDI_ADULT_WALK_UP_1,        IDI_ADULT_WALK_UPRIGHT_0,
    IDI_ADULT_WALK_UPRIGHT_1,   IDI_ADULT_WALK_RIGHT_0,     IDI_ADULT_WALK_RIGHT_1,
    IDI_ADULT_WALK_DOWNRIGHT_0, IDI_ADULT_WALK_DOWNRIGHT_1, IDI_ADULT_WALK_DOWN_0,
    IDI_ADULT_WALK_DOWN_1,      IDI_ADULT_WALK_DOWNLEFT_0,  IDI_ADULT_WALK_DOWNLEFT_1,
    IDI_ADULT_WALK_LEFT_0,      IDI_ADULT_WALK_LEFT_1,      IDI_ADULT_WALK_UPLEFT_0,
    IDI_ADULT_WALK_UPLEFT_1,
};
const WORD AdultPauseIds[16] = {
    IDI_ADULT_PAUSE_UP_0,        IDI_ADULT_PAUSE_UP_1,        IDI_ADULT_PAUSE_UPRIGHT_0,
    IDI_ADULT_PAUSE_UPRIGHT_1,   IDI_ADULT_PAUSE_RIGHT_0,     IDI_ADULT_PAUSE_RIGHT_1,
    IDI_ADULT_PAUSE_DOWNRIGHT_0, IDI_ADULT_PAUSE_DOWNRIGHT_1, IDI_ADULT_PAUSE_DOWN_0,
    IDI_ADULT_PAUSE_DOWN_1,      IDI_ADULT_PAUSE_DOWNLEFT_0,  IDI_ADULT_PAUSE_DOWNLEFT_1,
    IDI_ADULT_PAUSE_LEFT_0,      IDI_ADULT_PAUSE_LEFT_1,      IDI_ADULT_PAUSE_UPLEFT_0,
    IDI_ADULT_PAUSE_UPLEFT_1,
};
const WORD AdultFlightIds[8] = {
    IDI_ADULT_FLY_UP,   IDI_ADULT_FLY_UPRIGHT,  IDI_ADULT_FLY_RIGHT, IDI_ADULT_FLY_DOWNRIGHT,
    IDI_ADULT_FLY_DOWN, IDI_ADULT_FLY_DOWNLEFT, IDI_ADULT_FLY_LEFT,  IDI_ADULT_FLY_UPLEFT,
};
const WORD AdultSquashedIds[8] = {
    IDI_ADULT_SQUASHED_UP,       IDI_ADULT_SQUASHED_UPRIGHT, IDI_ADULT_SQUASHED_RIGHT,
    IDI_ADULT_SQUASHED_DOWNRIGHT, IDI_ADULT_SQUASHED_DOWN,   IDI_ADULT_SQUASHED_DOWNLEFT,
    IDI_ADULT_SQUASHED_LEFT,     IDI_ADULT_SQUASHED_UPLEFT,
};
const WORD AdultDyingIds[16] = {
    IDI_ADULT_DYING_UP_0,        IDI_ADULT_DYING_UP_1,        IDI_ADULT_DYING_UPRIGHT_0,
    IDI_ADULT_DYING_UPRIGHT_1,   IDI_ADULT_DYING_RIGHT_0,     IDI_ADULT_DYING_RIGHT_1,
    IDI_ADULT_DYING_DOWNRIGHT_0, IDI_ADULT_DYING_DOWNRIGHT_1, IDI_ADULT_DYING_DOWN_0,
    IDI_ADULT_DYING_DOWN_1,      IDI_ADULT_DYING_DOWNLEFT_0,  IDI_ADULT_DYING_DOWNLEFT_1,
    IDI_ADULT_DYING_LEFT_0,      IDI_ADULT_DYING_LEFT_1,      IDI_ADULT_DYING_UPLEFT_0,
    IDI_ADULT_DYING_UPLEFT_1,
};

// Young tables: straight (even headings) or diagonal (odd), and the frame.
// Walking and standing by 2 x diagonal + frame; dying by frame, diagonal.
const WORD YoungWalkIds[4] = {IDI_YOUNG_WALK_STRAIGHT_0, IDI_YOUNG_WALK_STRAIGHT_1,
                              IDI_YOUNG_WALK_DIAGONAL_0, IDI_YOUNG_WALK_DIAGONAL_1};
const WORD YoungPauseIds[4] = {IDI_YOUNG_PAUSE_STRAIGHT_0, IDI_YOUNG_PAUSE_STRAIGHT_1,
                               IDI_YOUNG_PAUSE_DIAGONAL_0, IDI_YOUNG_PAUSE_DIAGONAL_1};
const WORD YoungFlightIds[2] = {IDI_YOUNG_FLY_STRAIGHT, IDI_YOUNG_FLY_DIAGONAL};
const WORD YoungDyingIds[2][2] = {{IDI_YOUNG_DYING_STRAIGHT_0, IDI_YOUNG_DYING_DIAGONAL_0},
                                  {IDI_YOUNG_DYING_STRAIGHT_1, IDI_YOUNG_DYING_DIAGONAL_1}};
const WORD YoungSquashedIds[2] = {IDI_YOUNG_SQUASHED_STRAIGHT, IDI_YOUNG_SQUASHED_DIAGONAL};

// A young icon holds four 16x16 images clockwise from the top-left quadrant;
// drawing it at these offsets brings quadrant heading / 2 onto the window.
const POINT QuadrantOffsets[4] = {{0, 0}, {-16, 0}, {-16, -16}, {0, -16}};

HICON AdultWalkSprites[16];
HICON AdultPauseSprites[16];
HICON AdultFlightSprites[8];
HICON AdultSquashedSprites[8];
HICON AdultDyingSprites[16];
HICON YoungWalkSprites[4];
HICON YoungPauseSprites[4];
HICON YoungFlightSprites[2];
HICON YoungDyingSprites[2][2];
HICON YoungSquashedSprites[2];

template <size_t N>
void LoadTable(HINSTANCE module, const WORD (&ids)[N], HICON (&icons)[N]) {
    for (size_t i = 0; i < N; ++i) icons[i] = LoadArt(module, ids[i]);
}

}  // namespace

void LoadSprites(HINSTANCE module) {
    LoadTable(module, AdultWalkIds, AdultWalkSprites);
    LoadTable(module, AdultPauseIds, AdultPauseSprites);
    LoadTable(module, AdultFlightIds, AdultFlightSprites);
    LoadTable(module, AdultSquashedIds, AdultSquashedSprites);
    LoadTable(module, AdultDyingIds, AdultDyingSprites);
    LoadTable(module, YoungWalkIds, YoungWalkSprites);
    LoadTable(module, YoungPauseIds, YoungPauseSprites);
    LoadTable(module, YoungFlightIds, YoungFlightSprites);
    LoadTable(module, YoungDyingIds[0], YoungDyingSprites[0]);
    LoadTable(module, YoungDyingIds[1], YoungDyingSprites[1]);
    LoadTable(module, YoungSquashedIds, YoungSquashedSprites);
}

namespace {

template <size_t N>
SpriteChoice Entry(const WORD (&ids)[N], HICON (&icons)[N], size_t index, POINT offset) {
    return {ids[index], icons[index], offset.x, offset.y};
}

const POINT NoOffset = {0, 0};
const SpriteChoice Nothing = {0, nullptr, 0, 0};

}  // namespace

// The worker reads its own fields, and a test any; without a lock: each is one atomic
// word, so a read between two updates finds the old pose or the new one.
SpriteChoice ChooseSprite(const Scurrik& record) {
    const ScurrikState state = record.state;
    const size_t heading = static_cast<size_t>(record.direction.Load()) & 7u;
    const bool standing = record.pauseTicks != 0;
    const size_t walkFrame = record.tickCount & 1u;
    const size_t dyingFrame = static_cast<size_t>(record.frame.Load()) & 1u;

    if (record.adult != 0) {
        switch (state) {
        case ScurrikState::Walking:
        case ScurrikState::Stricken:
            return standing ? Entry(AdultPauseIds, AdultPauseSprites, heading * 2 + walkFrame, NoOffset)
                            : Entry(AdultWalkIds, AdultWalkSprites, heading * 2 + walkFrame, NoOffset);
        case ScurrikState::Flying:
            return Entry(AdultFlightIds, AdultFlightSprites, heading, NoOffset);
        case ScurrikState::Dying:
            return Entry(AdultDyingIds, AdultDyingSprites, heading * 2 + dyingFrame, NoOffset);
        case ScurrikState::Squashed:
            return Entry(AdultSquashedIds, AdultSquashedSprites, heading, NoOffset);
        default:
            return Nothing;
        }
    }

    // Young: the quadrant of the heading is drawn onto the 16x16 window.
    const size_t diagonal = heading & 1u;
    const POINT offset = QuadrantOffsets[heading / 2];
    switch (state) {
    case ScurrikState::Walking:
    case ScurrikState::Stricken:
        return standing ? Entry(YoungPauseIds, YoungPauseSprites, 2 * diagonal + walkFrame, offset)
                        : Entry(YoungWalkIds, YoungWalkSprites, 2 * diagonal + walkFrame, offset);
    case ScurrikState::Flying:
        return Entry(YoungFlightIds, YoungFlightSprites, diagonal, offset);
    case ScurrikState::Dying:
        return Entry(YoungDyingIds[dyingFrame], YoungDyingSprites[dyingFrame], diagonal, offset);
    case ScurrikState::Squashed:
        return Entry(YoungSquashedIds, YoungSquashedSprites, diagonal, offset);
    default:
        return Nothing;
    }
}
