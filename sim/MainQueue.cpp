// The marks in the main thread's posted queue, and the workers' wait for them.
#include "sim/MainQueue.h"

#include <cstdint>

#include "app/MainWindowIds.h"
#include "platform/Clock.h"
#include "platform/Relaxed.h"

namespace {

// At most one mark in this long: a few messages a second, whatever the herd.
constexpr std::uint32_t MarkPeriod = 250;  // ms
// A mark that has waited longer than this means the posted queue is behind.
// Without a burst from elsewhere, a posted message waits next to nothing even
// at Interval 1 with twenty creatures.
constexpr std::uint32_t BehindAfter = 100;  // ms
// The longest single hold. A mark that was not reached by then is taken for
// lost (its message may have been refused) and another one is posted.
constexpr DWORD HoldAtMost = 1000;  // ms

// Written once by WatchMainQueue before the first worker starts; read by the
// workers.
Relaxed<HWND> markWindow;
HANDLE reachedEvent = nullptr;  // manual reset: set while no mark waits

// The number of the last mark posted, and when: written by the worker that
// posts it (the one whose compare-and-exchange of the time wins), read by
// every worker and by the main thread.
Relaxed<std::uint32_t> markPosted(0);
Relaxed<std::uint32_t> markPostedAt(0);
// The number of the last mark that the main thread reached: written by the
// main thread (or by the poster when the post failed), read by the workers.
Relaxed<std::uint32_t> markReached(0);

// The event is reset before the mark goes out, so that the main thread's
// set for this mark always comes after it.
void PostMark(HWND window, std::uint32_t mark) {
    ResetEvent(reachedEvent);
    markPosted = mark;
    if (!PostMessageA(window, MainQueueMarkMsg, mark, 0)) {
        markReached = mark;
        SetEvent(reachedEvent);
    }
}

}  // namespace

// Nothing waits in a window that was just named.
void WatchMainQueue(HWND window) {
    if (!reachedEvent) reachedEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    markReached = markPosted;
    if (reachedEvent) SetEvent(reachedEvent);
    markPostedAt = TickNow();
    if (reachedEvent) markWindow = window;  // null: no marks, no holds
}

// A stray message of the same number from elsewhere only ends a hold early.
void MainQueueReached(WPARAM mark) {
    if (!reachedEvent || mark != markPosted) return;
    markReached = static_cast<std::uint32_t>(mark);
    SetEvent(reachedEvent);
}

bool AwaitMainQueue(HANDLE stopEvent) {
    const HWND window = markWindow;
    if (!window) return true;
    const std::uint32_t now = TickNow();
    const std::uint32_t posted = markPosted;
    const std::uint32_t postedAt = markPostedAt;
    if (markReached == posted) {
        if (now - postedAt >= MarkPeriod && markPostedAt.CompareExchange(postedAt, now)) {
            PostMark(window, posted + 1);
        }
        return true;
    }
    if (now - postedAt < BehindAfter) return true;
    const HANDLE events[2] = {stopEvent, reachedEvent};
    const DWORD woke = WaitForMultipleObjects(2, events, FALSE, HoldAtMost);
    if (woke == WAIT_OBJECT_0) return false;
    if (woke == WAIT_TIMEOUT && markPosted == posted && markPostedAt.CompareExchange(postedAt, TickNow())) {
        PostMark(window, posted + 1);
    }
    return true;
}
