#include "platform/HerdClock.h"

#include <windows.h>

#include "platform/Clock.h"

namespace {

// The three words below are read together, so a lock guards them: a worker
// that read `stopped` of one moment and `restedFor` of another would see
// its creature age by a whole rest at once. Written by the main thread
// (stop and start), read by every worker once a tick.
SRWLOCK clockLock = SRWLOCK_INIT;
std::uint32_t restedFor = 0;  // tick time that the clock stood still, in all
std::uint32_t stoppedAt = 0;  // UnbiasedTickNow when it last stopped
bool stopped = false;

}  // namespace

// Unsigned differences, so the 32-bit tick counter may wrap round at any
// moment, also during a rest, without a jump in herd time.
std::uint32_t HerdNow() {
    AcquireSRWLockShared(&clockLock);
    const std::uint32_t ticks = stopped ? stoppedAt : UnbiasedTickNow();
    const std::uint32_t now = ticks - restedFor;
    ReleaseSRWLockShared(&clockLock);
    return now;
}

void StopHerdClock() {
    AcquireSRWLockExclusive(&clockLock);
    if (!stopped) {
        stoppedAt = UnbiasedTickNow();
        stopped = true;
    }
    ReleaseSRWLockExclusive(&clockLock);
}

void StartHerdClock() {
    AcquireSRWLockExclusive(&clockLock);
    if (stopped) {
        restedFor += UnbiasedTickNow() - stoppedAt;
        stopped = false;
    }
    ReleaseSRWLockExclusive(&clockLock);
}

bool HerdClockStopped() {
    AcquireSRWLockShared(&clockLock);
    const bool result = stopped;
    ReleaseSRWLockShared(&clockLock);
    return result;
}
