// A creature's life, one tick at a time: hatching at the egg, ageing, growth,
// hunger and eating, rest under cover, flights, death, and the ending
// sequence of its fate.
#include "sim/Scurrik.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/HerdClock.h"
#include "platform/Random.h"
#include "settings/Settings.h"
#include "sim/CoverClip.h"
#include "sim/Lengths.h"
#include "sim/ScreenBounds.h"
#include "sim/World.h"
#include "ui/CreaturePicture.h"

namespace {

constexpr std::uint32_t GrowthAge = 480000;  // ms: eight minutes
constexpr std::int32_t RestsBeforeTakeOff = 50;
constexpr int SprayRunSteps = 16;
constexpr std::int32_t DyingFrames = 10;
constexpr DWORD DyingFramePause = 150;
constexpr DWORD SquashedPause = 2000;

// Food gained by one tick at the bread, added without overflow: a creature
// that lingers at the bread at a short Interval would otherwise pass the
// largest satiety within its life span.
std::int32_t Fed(std::int32_t satiety, std::uint32_t interval) {
    const std::int64_t sum = static_cast<std::int64_t>(satiety) + 30000u / interval;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::uint32_t FirstSprayPause(std::uint32_t interval) {
    return std::min<std::uint32_t>(interval / 4, 100);
}

// The integer part of pause x 1.2 in double precision, computed as
// pause * 6 / 5 in 64-bit integers: the two agree for every 32-bit pause
// (checked for all of them), because the double product of a multiple of 5
// rounds to the exact integer. The i686 build evaluates doubles on the x87 in
// extended precision, where 5 x 1.2 comes out just below 6 and truncates to 5,
// so the floating-point form would stop the pauses from growing.
std::uint32_t NextSprayPause(std::uint32_t pause) {
    const std::uint64_t next = static_cast<std::uint64_t>(pause) * 6u / 5u;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(next, std::numeric_limits<std::uint32_t>::max()));
}

// Worker thread, once per wake. A Stricken that the click handler stores
// while the tick runs survives it: the tick changes `state` only while it
// still holds what the tick found at its start.
void Scurrik::Tick() {
    const ScurrikState found = state;
    switch (found) {
    case ScurrikState::Unborn:
        if (Random() % 16 == 0) Hatch();
        return;
    case ScurrikState::Stricken:
        EndSequence();
        return;
    case ScurrikState::Walking:
    case ScurrikState::Flying:
        break;
    default:
        return;  // Dying and Squashed exist only inside EndSequence.
    }

    const std::uint32_t now = HerdNow() - birthTick;
    age = now;
    // The grown-up picture comes at the new size where the creature stands;
    // its place in the z-order stays.
    if (!adult && now > GrowthAge) {
        adult = 1;
        size = Pixels(AdultSize);
        ShowCreature(*this, false);
    }
    tickCount = tickCount + 1;

    // Without hunger nobody is hungry, so no creature steers to the hidden
    // bread; the food left keeps its value until hunger is back.
    const std::int32_t perMinute = ticksPerMinute;
    if (settings.FeelHunger) {
        satiety = satiety - 1;
        if (satiety < perMinute) hungry = 1;
    } else {
        hungry = 0;
    }

    if (now > lifetime || satiety < -perMinute) {
        if (state.CompareExchange(found, ScurrikState::Stricken)) fate = Fate::Natural;
        return;  // the ending sequence plays at the next tick
    }

    const ProbeResult r = Probe();
    lastProbe = r;

    // Resting under cover makes no window call. With ActiveBehindWnd on the
    // creature rests only on odd ticks, so it moves on at half speed.
    if (r == ProbeResult::Covered && !hungry && (!settings.ActiveBehindWnd || (tickCount & 1u))) {
        flightCounter = flightCounter + 1;
        // A window that came over the resting creature covers it on the
        // screen too, where the display draws windows out of the z-order.
        // A picture asked for afresh is shown where it rests.
        const int index = static_cast<int>(this - ScurrikTable);
        bool redraw = TakeRedrawAsk(index);
        if (!ZOrderIsDrawn()) {
            const RECT placed = {x, y, x + size, y + size};
            redraw = ShowOnlyUncoveredAtRest(index, window, placed, InsertAfter() != HWND_TOPMOST) || redraw;
        }
        if (redraw) ShowCreature(*this, false);
        return;
    }

    // Any creature at the bread eats until it is full, and stays put meanwhile.
    if (r == ProbeResult::AtBread) {
        satiety = Fed(satiety, settings.Interval);
        if (satiety <= fullSatiety) return;
        hungry = 0;
    }

    if (found == ScurrikState::Flying) {
        flightCounter = flightCounter - 1;
        if (flightCounter <= 0) state.CompareExchange(found, ScurrikState::Walking);
    } else if (flightCounter > RestsBeforeTakeOff && r == ProbeResult::Open) {
        if ((Random() & 7) == 0) {
            const std::int32_t flightTicks = 40 + Random() % 30;
            if (state.CompareExchange(found, ScurrikState::Flying)) flightCounter = flightTicks;
        }
    }

    Move();
}

// Worker thread. A new life at the egg: the random draws are made in the
// order direction, tick period (only when Interval is 2 or more), life span,
// food, fate. Interval is read once, so a change from the settings dialog
// cannot mix two values into one life.
void Scurrik::Hatch() {
    const std::uint32_t interval = settings.Interval;

    direction = Random() % 8;
    x = EggPos.x;
    y = EggPos.y;
    TakeScaleAtHatching();
    reference = DesktopIconView.load();
    tickCount = 0;
    age = 0;
    if (settings.Adult) {
        adult = 1;
        size = Pixels(AdultSize);
    } else {
        adult = 0;
        size = Pixels(YoungSize);
    }

    // Spreads the creatures' periods over Interval - Interval / 4 and up, so
    // that they do not all move at once.
    const std::uint32_t half = interval / 2;
    if (half == 0) {
        tickInterval = interval;
    } else {
        tickInterval = interval - half / 2 + static_cast<std::uint32_t>(Random()) % half;
    }

    flightCounter = 0;
    lastProbe = ProbeResult::AtEgg;
    hungry = 0;
    lifetime = static_cast<std::uint32_t>(20 + Random() % 16) * 60000u;
    const std::int32_t food =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(300 + Random() % 60) * 1000u / interval);
    satiety = food;
    fullSatiety = food;
    ticksPerMinute = static_cast<std::int32_t>(60000u / interval);
    birthTick = HerdNow();
    SmellRadiusSq = ComputeSmellRadiusSq();
    // An egg that a change of the desktop has just left off the screen
    // hatches nobody there: the main thread brings the egg back meanwhile.
    std::int32_t bornX = x;
    std::int32_t bornY = y;
    screenBounds->BringBack(bornX, bornY, size);
    x = bornX;
    y = bornY;

    // The cursor over the creature tells in advance how a click will end it.
    // Each creature window has a class of its own, so this is its cursor only.
    HCURSOR cursor;
    if (Random() % 4 != 0) {
        fate = Fate::Spray;
        cursor = SprayCursor;
    } else {
        fate = Fate::Swat;
        cursor = SlipperCursor;
    }
    SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));

    // The picture at the egg first, then the window is shown with it, under
    // the windows. Where the display draws windows out of the z-order, the
    // first picture is already cut to what covers the egg (a window over
    // it, a native one under Wine): the one left from the last life, or
    // none, would show the newborn whole over that window until its next
    // step, and Wine, handling the exposure of the parts drawn over a
    // window, would raise the creature above it.
    state.Exchange(ScurrikState::Walking);
    if (!ZOrderIsDrawn()) {
        const int index = static_cast<int>(this - ScurrikTable);
        const RECT placed = {x, y, x + size, y + size};
        EnterCriticalSection(&WindowLock);
        ShowOnlyUncovered(index, window, placed, InsertAfter() != HWND_TOPMOST);
        LeaveCriticalSection(&WindowLock);
    }
    ShowCreature(*this, true);
    AskToShowInPlace(*this);
}

namespace {

// A wait of an ending sequence: true when the time-out ran out, false on a
// stop request (or any other outcome, which is treated as one).
bool Pause(HANDLE stopEvent, DWORD milliseconds) {
    return WaitForSingleObject(stopEvent, milliseconds) == WAIT_TIMEOUT;
}

// On its back, twitching: ten frames of 150 ms. False when a stop cut it short.
bool PlayDying(Scurrik& creature) {
    creature.state.Exchange(ScurrikState::Dying);
    creature.frame = 0;
    do {
        // The desktop may change under a dying creature too; it ends on it.
        creature.KeepOnScreen();
        creature.PlaceWindow();
        if (!Pause(creature.stopEvent, DyingFramePause)) return false;
        creature.frame = creature.frame + 1;
    } while (creature.frame < DyingFrames);
    return true;
}

void Vanish(Scurrik& creature) {
    SetWindowPos(creature.window, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    PlacedAtBottom(static_cast<int>(&creature - ScurrikTable));
    creature.state.Exchange(ScurrikState::Unborn);
}

}  // namespace

// Worker thread, inside one tick; lasts seconds. A stop request ends it at
// its current wait, leaving the window shown and the state as it is: Stop
// then hides the window and stores Unborn.
void Scurrik::EndSequence() {
    switch (fate.Load()) {
    case Fate::Spray: {
        // Runs off in a panic, slowing down, still Stricken and drawn walking.
        std::uint32_t pause = FirstSprayPause(settings.Interval);
        for (int i = 0; i < SprayRunSteps; ++i) {
            tickCount = tickCount + 1;
            Wander();
            if (!Pause(stopEvent, pause)) return;
            pause = NextSprayPause(pause);
        }
        if (!PlayDying(*this)) return;
        Vanish(*this);
        return;
    }
    case Fate::Swat:
        state.Exchange(ScurrikState::Squashed);
        if ((Random() & 1) == 0) {
            direction = (direction + 1) & 7;
        } else {
            direction = (direction + 7) & 7;
        }
        // Shown squashed, turned by 45 degrees, where it was struck.
        ShowCreature(*this, false);
        if (!Pause(stopEvent, SquashedPause)) return;
        Vanish(*this);
        return;
    case Fate::Natural:
    default:
        if (!PlayDying(*this)) return;
        Vanish(*this);
        return;
    }
}
