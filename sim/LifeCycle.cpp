// A creature's life, one tick at a time.
#include "sim/Scurrik.h"

#include "platform/Random.h"

void Scurrik::Tick() {
    if (state == ScurrikState::Unborn) {
        Random();
    }
}
