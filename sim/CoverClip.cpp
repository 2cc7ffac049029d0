// Cutting a creature that lies under another program's window to what the
// z-order leaves of it, for a display that draws windows out of that order:
// the covered part of the creature's picture is left transparent, in the
// same picture that its worker hands over with its new place. (A window
// region was seen to leave a creature drawn over the window under Wine; a
// cut painted apart from the move showed the creature at its new place with
// its old picture for a moment.)
#include "sim/CoverClip.h"

#include <cstddef>

#include "platform/Clock.h"
#include "platform/NativeWindows.h"
#include "platform/PointWindow.h"
#include "platform/Wine.h"
#include "sim/Scurrik.h"

namespace {

constexpr int PointCount = 5;  // corners and centre
// At each point another program's window and, under Wine, a native window of
// the Linux desktop (NativeWindows.h), which Wine's look at the point cannot
// see.
constexpr int CoverMax = 2 * PointCount;

// The windows that cover a creature, in window coordinates. Written and
// read by the creature's own worker (or the one thread that drives its
// record); under coverLock all the same, which is held only while a cover
// is copied, never across a window call.
struct Cover {
    int count = 0;
    RECT rects[CoverMax] = {};
};
Cover covers[ScurrikCount];
SRWLOCK coverLock = SRWLOCK_INIT;

// When each resting creature last looked (TickNow), and whether it has;
// written and read only by the creature's own worker.
std::uint32_t restLookedAt[ScurrikCount] = {};
bool restLooked[ScurrikCount] = {};

bool SameCover(const Cover& a, const Cover& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        if (!EqualRect(&a.rects[i], &b.rects[i])) return false;
    }
    return true;
}

// Another program's window: not the desktop, not one of this process's
// windows (the creatures, the props and the dialogs are stacked by this
// program, and a creature's see-through parts show what lies below).
bool CoversAsOtherProgram(HWND found) {
    if (!found) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(found, &process);
    return process != GetCurrentProcessId() && !ShowsDesktop(found);
}

// A changed cover is cut at the creature's next picture, which a move
// shows anyway; one at rest shows it again on the answer.
bool Apply(int index, const Cover& cover) {
    AcquireSRWLockExclusive(&coverLock);
    const bool same = SameCover(covers[index], cover);
    if (!same) covers[index] = cover;
    ReleaseSRWLockExclusive(&coverLock);
    return !same;
}

}  // namespace

bool ZOrderIsDrawn() {
    return !RunsUnderWine();
}

bool ShowOnlyUncovered(int index, HWND window, const RECT& rect, bool underWindows) {
    if (ZOrderIsDrawn() || index < 0 || index >= ScurrikCount) return false;
    Cover cover;
    if (underWindows) {
        const LONG inset = 1;
        const POINT points[PointCount] = {
            {rect.left + inset, rect.top + inset},
            {rect.right - 1 - inset, rect.top + inset},
            {rect.left + inset, rect.bottom - 1 - inset},
            {rect.right - 1 - inset, rect.bottom - 1 - inset},
            {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
        };
        HWND seen[PointCount] = {};
        int seenCount = 0;
        const auto add = [&cover](RECT over, const RECT& placed) {
            OffsetRect(&over, -placed.left, -placed.top);
            for (int i = 0; i < cover.count; ++i) {
                if (EqualRect(&cover.rects[i], &over)) return;
            }
            cover.rects[cover.count++] = over;
        };
        for (const POINT& point : points) {
            // A native window lies over every window of Wine's that the
            // window manager leaves alone, so over the creature wherever it
            // is under the windows.
            RECT native = {};
            if (NativeWindowAt(point, &native)) add(native, rect);
            HWND found = WindowAt(point);
            if (found == window) continue;  // the creature itself, as Wine hits its whole rectangle
            if (found) found = GetAncestor(found, GA_ROOT);
            if (!CoversAsOtherProgram(found)) continue;
            bool known = false;
            for (int i = 0; i < seenCount; ++i) known = known || seen[i] == found;
            if (known) continue;
            RECT over = {};
            if (!GetWindowRect(found, &over)) continue;
            seen[seenCount++] = found;
            add(over, rect);
        }
    }
    return Apply(index, cover);
}

bool ShowOnlyUncoveredAtRest(int index, HWND window, const RECT& rect, bool underWindows) {
    if (ZOrderIsDrawn() || index < 0 || index >= ScurrikCount) return false;
    const std::uint32_t now = TickNow();
    if (restLooked[index] && now - restLookedAt[index] < RestLookMs) return false;
    restLooked[index] = true;
    restLookedAt[index] = now;
    return ShowOnlyUncovered(index, window, rect, underWindows);
}

void CutCovered(int index, std::uint32_t* picture, int stride, int width, int height) {
    if (ZOrderIsDrawn() || index < 0 || index >= ScurrikCount || !picture) return;
    AcquireSRWLockShared(&coverLock);
    const Cover cover = covers[index];
    ReleaseSRWLockShared(&coverLock);
    const RECT whole = {0, 0, width, height};
    for (int i = 0; i < cover.count; ++i) {
        RECT cut = {};
        if (!IntersectRect(&cut, &cover.rects[i], &whole)) continue;
        for (LONG y = cut.top; y < cut.bottom; ++y) {
            std::uint32_t* line = picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            for (LONG x = cut.left; x < cut.right; ++x) line[x] = 0;
        }
    }
}
