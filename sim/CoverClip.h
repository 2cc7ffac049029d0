// What shows of a creature that rests under other programs' windows, where
// the display draws windows in an order of its own rather than the z-order.
#pragma once

#include <windows.h>

#include <cstdint>

// Whether the display stacks the windows of the screen as the z-order says.
// Wine's X11 driver without a window manager raises a window in the X server
// when it becomes the topmost one, and never lowers one: a creature that
// was topmost for a flight stays drawn above every window it was raised
// over, however far down the z-order it goes afterwards. On Windows the
// z-order is what is drawn. Decided once; any thread.
bool ZOrderIsDrawn();

// Worker thread of creature `index`, under WindowLock, for its window placed
// at `rect`: where the z-order is not what is drawn, a creature placed under
// the windows (`underWindows`) is cut to the part that no other program's
// window covers at its corners and centre, as the z-order would show it;
// one placed over them is shown whole again. The cut takes effect at the
// creature's next picture (CutCovered); returns whether it changed. Where
// the z-order is drawn, it does nothing at all.
bool ShowOnlyUncovered(int index, HWND window, const RECT& rect, bool underWindows);

// The same for a creature resting where it is, which makes no move: looked
// at no more often than every RestLookMs, without WindowLock (it reads the
// windows at points and restacks nothing). Worker thread of `index`; true
// when the cut changed, and the resting creature's picture must be shown
// again.
constexpr std::uint32_t RestLookMs = 200;
bool ShowOnlyUncoveredAtRest(int index, HWND window, const RECT& rect, bool underWindows);

// Worker thread of creature `index`, drawing its picture (top-down, `stride`
// pixels a row, width x height): makes the covered part transparent (alpha
// 0), so that the cut and the new place reach the screen in the same call.
// Nothing where the z-order is drawn.
void CutCovered(int index, std::uint32_t* picture, int stride, int width, int height);
