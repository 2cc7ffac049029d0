// How a creature takes the scale of the monitor it is on: the factor of the
// monitor under the egg at hatching, and a new size (its centre kept) once
// it has crossed onto a monitor of another factor, or its monitor's scale
// has changed.
#include "sim/Scurrik.h"

#include "platform/DesktopModel.h"
#include "sim/Lengths.h"
#include "sim/ScreenBounds.h"

std::int32_t Scurrik::Pixels(std::int32_t designLength) const {
    return ToPixels(designLength, scale);
}

Offset Scurrik::Pixels(Offset designOffset) const {
    return ToPixels(designOffset, scale);
}

// The window's side at 100 %: 16 young, 25 adult.
std::int32_t Scurrik::DesignSize() const {
    return size / EffectiveFactor(scale);
}

// Worker, in Hatch: the creature's corner is the egg's.
void Scurrik::TakeScaleAtHatching() {
    scale = DesktopFactorAt(POINT{x, y});
}

// Worker, before each placement. The monitor that holds the centre decides,
// as the desktop model gives it (no window-system call a move). A
// new factor resizes the window about its centre and keeps it on the
// screen. Returns whether the size changed.
bool Scurrik::FollowMonitorScale() {
    const std::int32_t side = size;
    const POINT centre = {x + side / 2, y + side / 2};
    const std::int32_t factor = DesktopFactorAt(centre);
    const std::int32_t current = scale;
    if (factor == EffectiveFactor(current)) {
        if (current != factor) scale = factor;
        return false;
    }
    const std::int32_t design = DesignSize();
    scale = factor;
    const std::int32_t newSide = ToPixels(design, factor);
    if (newSide == side) return false;
    std::int32_t newX = centre.x - newSide / 2;
    std::int32_t newY = centre.y - newSide / 2;
    screenBounds->Clamp(newX, newY, centre.x, centre.y, newSide);
    x = newX;
    y = newY;
    size = newSide;
    return true;
}
