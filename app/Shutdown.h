// The orderly end: every creature is stopped on a thread of its own while
// the main thread goes on serving the creature windows, then the main window
// is closed.
#pragma once

// The shutdown thread has stopped every creature and asked the main window
// to close: the window may go now. Main thread.
bool CreaturesStopped();

// Stops every running creature, records 0 to NumberOfScurrik - 1 in index
// order and any record above the count that still runs. On the shutdown
// thread it simply waits for each worker; on the main thread
// (serveWindows) it serves the creature windows while it waits, since a
// worker may be waiting for the main thread inside a window call. Answers
// false when a wait failed, so that a worker may still run.
bool StopAllCreatures(bool serveWindows);

// Stops every creature that still runs once the message loop has ended some
// other way than through the orderly shutdown (a quit message from
// elsewhere), serving the windows meanwhile; a shutdown under way finishes
// first. Main thread, after the loop. Answers false when it could not be
// sure that every worker has ended: the records must then not be torn down.
bool StopCreaturesAfterLoop();

// What follows the message loop: the tray icon goes first, then every
// creature that still runs is stopped (StopCreaturesAfterLoop). Where that
// cannot be made sure of, the process ends at once without its teardown,
// which would free the lock, the events and the screen bounds under a
// running worker; nothing is left unsaved (settings are saved when the
// dialog confirms them). Main thread.
void FinishAfterLoop();
