// The herd's own clock: milliseconds that pass only while the herd is out
// and running. Ages, hunger and every life-cycle clock count it, so that a
// night asleep, an afternoon locked or an hour hidden costs nobody its life.
#pragma once

#include <cstdint>

// Herd time in ms, unsigned 32-bit, used only as differences. It follows
// UnbiasedTickNow (and so the tests' tick source) and stands still between
// StopHerdClock and StartHerdClock. Any thread.
std::uint32_t HerdNow();

// The herd starts to rest: the clock stands still. Main thread; a second
// stop while it stands changes nothing.
void StopHerdClock();

// The herd is out again: the clock goes on from where it stood. Main
// thread; a start while it runs changes nothing.
void StartHerdClock();

// Whether the clock stands still now.
bool HerdClockStopped();
