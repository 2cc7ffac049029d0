// How a creature takes the scale of the monitor it is on: the factor of the
// monitor under the egg at hatching, and a new size (its centre kept) once
// it has crossed onto a monitor of another factor.
#include "sim/Scurrik.h"

#include "platform/DisplayScale.h"
#include "sim/Lengths.h"
#include "sim/ScreenBounds.h"

namespace {

// While the monitor stays the same its scale is asked again once in this
// many ticks, so that a scale the user changes meanwhile is taken up too
// (no message tells a worker of it).
constexpr std::uint32_t ScaleLookPeriod = 64;

std::int32_t FactorOf(HMONITOR monitor) {
    return PixelFactorForDpi(MonitorDpi(monitor));
}

}  // namespace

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
    const HMONITOR here = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    monitor = here;
    scale = FactorOf(here);
}

// Worker, before each placement. The monitor that holds the centre decides;
// its scale is asked only when that monitor is another than last time (one
// MonitorFromPoint a move otherwise, a call to the window server of some
// 60 us under Wine). A new factor resizes the window about
// its centre and keeps it on the screen. Returns whether the size changed.
bool Scurrik::FollowMonitorScale() {
    const std::int32_t side = size;
    const POINT centre = {x + side / 2, y + side / 2};
    // Without a default the answer comes quicker under Wine (63 against
    // 96 us); only a centre off every monitor asks for the nearest.
    HMONITOR here = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL);
    if (!here) here = MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST);
    if (here == monitor && tickCount % ScaleLookPeriod != 0) return false;
    monitor = here;
    const std::int32_t design = DesignSize();
    const std::int32_t factor = FactorOf(here);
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
