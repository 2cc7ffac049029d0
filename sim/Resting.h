// Whether the herd rests, as its workers see it: while it rests no worker
// ticks or makes a window call; each waits without a time-out on its stop
// event and the herd's wake event.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Relaxed.h"

// Whether the herd rests, and whether it is hidden meanwhile. Written by the
// main thread (SetHerdResting) before it signals the events below; read by
// every worker at each wake and by the click handler.
extern Relaxed<std::uint32_t> HerdResting;
extern Relaxed<std::uint32_t> HerdHidden;

// Manual-reset events that the first record creates and the last closes:
// the rest event is signalled while the herd rests (it ends a worker's tick
// wait at once), the wake event while it runs (it ends a rest).
extern HANDLE HerdRestEvent;
extern HANDLE HerdWakeEvent;
void CreateHerdEvents();
void CloseHerdEvents();

// The herd rests or runs from now on. The flags are stored before the
// events change, so that a worker woken by an event sees why. Main thread.
void SetHerdResting(bool resting, bool hidden);
