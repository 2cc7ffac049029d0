// What a creature senses and uses besides its own record: the props' windows
// and positions, the desktop window, the smell radius and the two cursors a
// hatching chooses from. Each variable says who writes it and who reads it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Relaxed.h"

// A window's top-left corner in screen pixels. Each coordinate is written
// whole on the main thread; a worker may see a new x with the previous y
// during a drag, and nothing depends on the pair being read together.
struct SharedPoint {
    Relaxed<std::int32_t> x;
    Relaxed<std::int32_t> y;
};

// Written by the prop windows (start-up placement and dragging) on the main
// thread; read by the workers: a creature hatches at EggPos and steers to
// BreadPos.
extern SharedPoint BreadPos;
extern SharedPoint EggPos;

// Window handles set once during start-up, before the first worker starts
// (thread creation orders those writes before every read by a worker).
extern HWND BreadWindow;
extern HWND EggWindow;
extern HWND DesktopWindow;

// Cursors loaded once during start-up, before the first worker starts; a
// hatching makes one of them its window's class cursor.
extern HCURSOR SprayCursor;
extern HCURSOR SprayingCursor;
extern HCURSOR SlipperCursor;

// Squared smell radius in pixels, ((SenseOfSmell * W) / 10)^2 with W the
// screen width. Written by every hatching (any worker) and by the settings
// dialog (main thread), always with the same formula; read by SteerToBread.
extern Relaxed<std::uint32_t> SmellRadiusSq;

// Whether a full-screen program or a presentation was in front at the last
// look, and when that look was taken (TickNow). Meanwhile no creature flies
// over the windows. Only a creature that would be above the windows looks,
// and only when the last look is older than FullScreenLookPeriod: any worker
// may write both (the one whose compare-and-exchange of the time wins),
// every worker reads them.
extern Relaxed<std::uint32_t> FullScreenInFront;
extern Relaxed<std::uint32_t> FullScreenLookedAt;
constexpr std::uint32_t FullScreenLookPeriod = 500;  // ms

// FullScreenInFront, looked at afresh when the last look is too old.
bool FullScreenInFrontNow();

// The formula above for the current SenseOfSmell and the desktop window's
// width; the square saturates at 0xFFFFFFFF instead of wrapping.
std::uint32_t ComputeSmellRadiusSq();

// How many changes of the desktop (monitors, resolution, work area) the main
// thread has noticed; it counts each one after measuring the desktop again
// and bringing the props back. Each worker compares it at every wake and, on
// a new count, puts its creature back on the screen if the change left it
// off.
extern Relaxed<std::uint32_t> DesktopChanges;
