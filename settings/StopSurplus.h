// The number of running creatures, brought in line with NumberOfScurrik at
// run time: starts on the main thread, stops on one stopper thread.
//
// A stop waits for a worker, and a worker that is moving its window waits
// for the main thread, so no stop runs on the main thread and the main
// thread never waits for the stopper. A count lowered and raised again while
// the stopper works is settled without either: the stopper re-reads the
// count before every stop and only ever stops records at or above it; the
// main thread starts only records that have no worker and are not being
// stopped; and a record whose stop finishes after the count rose above it
// again is started by the main thread when the stopper tells it so.
#pragma once

#include <windows.h>

// Starts every record below NumberOfScurrik that has no worker and is not
// being stopped, in ascending order, and sets the stopper going when a
// record at or above the count still runs. Returns at once. Main thread.
// Does nothing once the shutdown has begun (EndCountChanges).
void ApplyCreatureCount();

// The stopper thread: stops, lowest first, every running record at or above
// the current NumberOfScurrik, reading the count afresh before each stop,
// and ends when there is none. The parameter is unused.
DWORD WINAPI StopSurplus(void* unused);

// For the shutdown, before it stops the records below NumberOfScurrik
// itself: from now on the dialog starts and stops no record. Answers the
// stopper that may still be stopping records at or above the count (null
// for none), which the caller waits for first; its handle stays open.
HANDLE EndCountChanges();
