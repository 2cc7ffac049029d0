#include "sim/Resting.h"

Relaxed<std::uint32_t> HerdResting;
Relaxed<std::uint32_t> HerdHidden;
HANDLE HerdRestEvent = nullptr;
HANDLE HerdWakeEvent = nullptr;

// The herd starts out running.
void CreateHerdEvents() {
    HerdRestEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HerdWakeEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
}

void CloseHerdEvents() {
    if (HerdRestEvent) CloseHandle(HerdRestEvent);
    if (HerdWakeEvent) CloseHandle(HerdWakeEvent);
    HerdRestEvent = nullptr;
    HerdWakeEvent = nullptr;
}

// A rest resets the wake event before it signals the rest event, and a wake
// the other way round: a worker never finds both signalled and, whichever
// it waits on, never sleeps through a change.
void SetHerdResting(bool resting, bool hidden) {
    HerdHidden = hidden ? 1u : 0u;
    HerdResting = resting ? 1u : 0u;
    if (resting) {
        ResetEvent(HerdWakeEvent);
        SetEvent(HerdRestEvent);
    } else {
        ResetEvent(HerdRestEvent);
        SetEvent(HerdWakeEvent);
    }
}
