#include "sim/World.h"

#include "platform/Clock.h"
#include "platform/DesktopModel.h"
#include "platform/FullScreen.h"
#include "settings/Settings.h"

SharedPoint BreadPos;
SharedPoint EggPos;

HWND BreadWindow = nullptr;
HWND EggWindow = nullptr;
HWND DesktopWindow = nullptr;

HCURSOR SprayCursor = nullptr;
HCURSOR SprayingCursor = nullptr;
HCURSOR SlipperCursor = nullptr;

Relaxed<std::uint32_t> SmellRadiusSq;
Relaxed<std::uint32_t> FullScreenInFront;
Relaxed<std::uint32_t> FullScreenLookedAt;
Relaxed<std::uint32_t> DesktopChanges;

// Several workers may find the look stale at once; the one that moves the
// time on takes the look, the others use the answer as it stands.
bool FullScreenInFrontNow() {
    const std::uint32_t now = TickNow();
    const std::uint32_t last = FullScreenLookedAt;
    if (now - last >= FullScreenLookPeriod && FullScreenLookedAt.CompareExchange(last, now)) {
        FullScreenInFront = FullScreenProgramInFront() ? 1u : 0u;
    }
    return FullScreenInFront != 0;
}

// The radius is taken in 64 bits and the square saturates, so that a large
// SenseOfSmell (the registry holds any number) gives the widest reach rather
// than a product or a square wrapped round to a small one. Wherever the
// 32-bit formula does not wrap, the result is the same. The width is the
// virtual screen's, all monitors together: the desktop window is only the
// primary monitor on Windows, and its right edge alone, where a monitor
// lies left of the primary, would leave out that monitor.
std::uint32_t ComputeSmellRadiusSq() {
    DesktopLayout desktop;
    ReadDesktop(desktop);
    const RECT& all = desktop.virtualScreen;
    const std::int64_t span = static_cast<std::int64_t>(all.right) - all.left;
    const std::uint64_t width = static_cast<std::uint64_t>(span > 0 ? span : 0);
    const std::uint64_t radius = settings.SenseOfSmell * width / 10u;
    if (radius > 0xFFFFu) return 0xFFFFFFFFu;  // 65536 squared no longer fits
    return static_cast<std::uint32_t>(radius * radius);
}
