// How a creature moves and what it senses: one step per tick in one of eight
// headings, steering to the bread, and the probe that asks the window manager
// what lies on top of the creature.
#include "sim/Scurrik.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/NativeWindows.h"
#include "platform/PointWindow.h"
#include "platform/Random.h"
#include "settings/Settings.h"
#include "sim/Lengths.h"
#include "sim/ProbePoints.h"
#include "sim/ScreenBounds.h"
#include "sim/World.h"

namespace {

// Headings: 0 up, then clockwise in 45 degree steps.
constexpr int Up = 0;
constexpr int UpRight = 1;
constexpr int Right = 2;
constexpr int DownRight = 3;
constexpr int Down = 4;
constexpr int DownLeft = 5;
constexpr int Left = 6;
constexpr int UpLeft = 7;

// One step by heading. Walking creatures take the walking steps; fliers and a
// creature in its spray run take the fast ones, twice as long.
constexpr Offset WalkStepsAdult[8] = {{0, -7}, {5, -5}, {7, 0},  {5, 5},
                                      {0, 7},  {-5, 5}, {-7, 0}, {-5, -5}};
constexpr Offset FastStepsAdult[8] = {{0, -14}, {10, -10}, {14, 0},  {10, 10},
                                      {0, 14},  {-10, 10}, {-14, 0}, {-10, -10}};
constexpr Offset WalkStepsYoung[8] = {{0, -5}, {4, -4}, {5, 0},  {4, 4},
                                      {0, 5},  {-4, 4}, {-5, 0}, {-4, -4}};
constexpr Offset FastStepsYoung[8] = {{0, -10}, {7, -7}, {10, 0},  {7, 7},
                                      {0, 10},  {-7, 7}, {-10, 0}, {-7, -7}};

// A creature comes this close (in whole pixels at 100 %, centre to centre)
// to the bread when it reaches it over another creature's back.
constexpr std::int32_t BreadReach = 11;

// direction only ever holds 0..7; the mask keeps a table lookup in bounds
// whatever the word holds.
int HeadingOf(std::int32_t direction) {
    return static_cast<int>(direction & 7);
}

POINT PointAt(std::int32_t x, std::int32_t y, Offset offset) {
    return POINT{x + offset.dx, y + offset.dy};
}

// dx * dx + dy * dy without overflow for any two differences of 32-bit
// coordinates; the sum saturates where even 64 bits would not hold it.
std::uint64_t SquaredLength(std::int64_t dx, std::int64_t dy) {
    const std::uint64_t ax = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
    const std::uint64_t ay = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
    const std::uint64_t sum = ax * ax + ay * ay;
    return sum < ax * ax ? std::numeric_limits<std::uint64_t>::max() : sum;
}

// A rectangle's centre, each division truncating toward zero.
std::int64_t Middle(LONG low, LONG high) {
    return (static_cast<std::int64_t>(low) + high) / 2;
}

// What the window manager shows at a point that no creature, prop or desktop
// answered (`windowThere`) hides a creature, except where the point lies off
// every monitor: a desktop that lost a monitor leaves nothing there to hide
// under, and Wine reports no window at all (Windows may report a window that
// reaches off the screen). A creature that took either for cover would rest
// off the screen.
bool IsCover(bool windowThere, POINT p) {
    return windowThere && screenBounds->OnScreen(p);
}

ProbeResult ByDistanceToBread(const Scurrik& creature) {
    return creature.DistanceToBread() < creature.Pixels(BreadReach) ? ProbeResult::AtBread
                                                                    : ProbeResult::OverOther;
}

}  // namespace

// The movement of one tick. A pause holds a Walking creature still (its window
// is placed all the same); one under cover that is not hungry keeps to the
// cover: a step that would take it out is taken back, the turn is kept.
void Scurrik::Move() {
    const std::int32_t oldX = x;
    const std::int32_t oldY = y;
    if (hungry == 1) {
        SteerToBread();
    } else {
        if (state == ScurrikState::Walking) {
            const std::int32_t left = pauseTicks;
            if (left != 0) {
                // A startle may clear the pause meanwhile; its 0 then stands.
                pauseTicks.CompareExchange(left, left - 1);
            } else {
                const int r = Random();
                if ((r & 0xF0) == 0) pauseTicks = 4 + r % 4;
            }
        }
        if (pauseTicks == 0) Turn();
        if (lastProbe == ProbeResult::Covered && Probe() != ProbeResult::Covered) {
            x = oldX;
            y = oldY;
        }
    }
    PlaceWindow();
}

// A random turn and a step, with neither pause nor cover: the spray run.
void Scurrik::Wander() {
    Turn();
    PlaceWindow();
}

// Keeps the heading half of the time, turns 45 degrees either way a quarter
// of the time each, and steps.
void Scurrik::Turn() {
    switch (Random() & 3) {
    case 0:
        direction = (direction + 1) & 7;
        break;
    case 3:
        direction = (direction + 7) & 7;
        break;
    default:
        break;
    }
    Step();
}

// One step of the current heading, kept on the screen. The adult flag picks
// the column, not the size.
void Scurrik::Step() {
    const bool walking = state == ScurrikState::Walking;
    const Offset* steps = adult ? (walking ? WalkStepsAdult : FastStepsAdult)
                                : (walking ? WalkStepsYoung : FastStepsYoung);
    const Offset step = Pixels(steps[HeadingOf(direction)]);
    const std::int32_t previousX = x;
    const std::int32_t previousY = y;
    std::int32_t newX = previousX + step.dx;
    std::int32_t newY = previousY + step.dy;
    screenBounds->Clamp(newX, newY, previousX, previousY, size);
    x = newX;
    y = newY;
}

// A creature that a change of the desktop left wholly or partly off every
// monitor goes back onto the nearest one, its window with it, whatever it is
// doing: a creature resting under cover or eating would otherwise make no
// step that the clamp could bound. Its life goes on from where it was.
void Scurrik::KeepOnScreen() {
    std::int32_t newX = x;
    std::int32_t newY = y;
    if (!screenBounds->BringBack(newX, newY, size)) return;
    x = newX;
    y = newY;
    PlaceWindow();
}

// Within smell range, heads for the bread's corner: along the axis of the
// larger distance, or diagonally with a chance of about the smaller distance
// over the larger. Out of range it wanders. The squared distance is taken in
// 64 bits, so a bread far across a large desktop cannot wrap into range.
void Scurrik::SteerToBread() {
    const std::int64_t dx = static_cast<std::int64_t>(BreadPos.x) - x;
    const std::int64_t dy = static_cast<std::int64_t>(BreadPos.y) - y;
    if (SquaredLength(dx, dy) >= SmellRadiusSq) {
        Turn();
        return;
    }
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    int heading;
    if (ax > ay) {
        const std::int64_t r = Random();
        if (r < ay * RandomMax / ax) {
            heading = dx > 0 ? (dy <= 0 ? UpRight : DownRight) : (dy <= 0 ? UpLeft : DownLeft);
        } else {
            heading = dx > 0 ? Right : Left;
        }
    } else if (ay == 0) {
        heading = Up;  // the corners coincide; no number is drawn
    } else {
        const std::int64_t r = Random();
        if (r < ax * RandomMax / ay) {
            heading = dy > 0 ? (dx > 0 ? DownRight : DownLeft) : (dx > 0 ? UpRight : UpLeft);
        } else {
            heading = dy > 0 ? Down : Up;
        }
    }
    direction = heading;
    Step();
}

// What lies on top of the creature at its current position. With
// ActiveBehindWnd on, one point at its centre; otherwise its head and tail,
// where one uncovered point is enough to be Open. The desktop is whatever
// ShowsDesktop counts: with the shell running a point on the bare desktop
// shows the icon view, not the desktop window.
ProbeResult Scurrik::Probe() {
    const std::int32_t px = x;
    const std::int32_t py = y;
    const bool grown = adult != 0;
    const HWND own = window;
    // Under Wine a native window of the Linux desktop covers a creature that
    // is under the windows (not one over them after a flight, which is
    // placed topmost); Wine's look at the point does not see it.
    const HWND current = reference;
    const bool under = current != AboveAllWindows() && IsBelowWindows(current);
    const auto native = [under](POINT p) { return under && NativeWindowAt(p, nullptr); };
    if (settings.ActiveBehindWnd) {
        const POINT centre = PointAt(px, py, Pixels(grown ? CentreAdult : CentreYoung));
        if (native(centre)) return IsCover(true, centre) ? ProbeResult::Covered : ProbeResult::Open;
        const HWND w = WindowAt(centre);
        if (w == EggWindow) return ProbeResult::AtEgg;
        if (w == BreadWindow) return ProbeResult::AtBread;
        if (w == own) return ProbeResult::Open;
        if (ShowsDesktop(w)) return ProbeResult::Open;
        if (FindScurrikByWindow(w) < 0) {
            return IsCover(w != nullptr, centre) ? ProbeResult::Covered : ProbeResult::Open;
        }
        return ByDistanceToBread(*this);
    }
    const int heading = HeadingOf(direction);
    const POINT head = PointAt(px, py, Pixels(grown ? HeadPointsAdult[heading] : HeadPointsYoung[heading]));
    const POINT tail = PointAt(px, py, Pixels(grown ? TailPointsAdult[heading] : TailPointsYoung[heading]));
    // A point under a native window shows none of Wine's windows there.
    const bool nativeHead = native(head);
    const bool nativeTail = native(tail);
    const HWND h = nativeHead ? nullptr : WindowAt(head);
    const HWND t = nativeTail ? nullptr : WindowAt(tail);
    if (h == EggWindow || t == EggWindow) return ProbeResult::AtEgg;
    if (h == BreadWindow || t == BreadWindow) return ProbeResult::AtBread;
    if (h == own || t == own) return ProbeResult::Open;
    if (ShowsDesktop(h) || ShowsDesktop(t)) return ProbeResult::Open;
    const int headCreature = FindScurrikByWindow(h);
    const int tailCreature = FindScurrikByWindow(t);
    if (headCreature < 0 && tailCreature < 0) {
        return IsCover(nativeHead || h != nullptr, head) && IsCover(nativeTail || t != nullptr, tail)
                   ? ProbeResult::Covered
                   : ProbeResult::Open;
    }
    return ByDistanceToBread(*this);
}

// Whole pixels between the centres of the bread window and the creature's
// window where it was last placed, truncated. The sum of squares is taken in
// 64 bits (a signed 32-bit sum overflows beyond 46340 pixels); the result is
// the same wherever 32 bits would have held it.
std::int32_t Scurrik::DistanceToBread() const {
    RECT bread = {};
    RECT own = {};
    GetWindowRect(BreadWindow, &bread);
    GetWindowRect(window, &own);
    const std::int64_t dx = Middle(bread.left, bread.right) - Middle(own.left, own.right);
    const std::int64_t dy = Middle(bread.top, bread.bottom) - Middle(own.top, own.bottom);
    const double distance = std::sqrt(static_cast<double>(SquaredLength(dx, dy)));
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    return distance >= largest ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(distance);
}

// The window just ahead of the creature in its heading, from its new
// position. Points on the right and bottom lie one pixel outside the box,
// points on the left and top on its first column or row; the middle is the
// design's (12 of 25) at the creature's factor.
HWND Scurrik::WindowAhead() const {
    const std::int32_t s = size;
    const std::int32_t h = Pixels(DesignSize() / 2);
    const Offset ahead[8] = {{h, 0}, {s, 0}, {s, h}, {s, s}, {h, s}, {0, s}, {0, h}, {0, 0}};
    return WindowAt(PointAt(x, y, ahead[HeadingOf(direction)]));
}
