// Gives back the pages of a new thread's stack that the thread has not used.
// Wine clears about 960 KB of every new thread's stack before the thread
// runs, which makes those pages resident and private to the process; a
// creature's worker needs a few KB of stack, so twenty workers would hold
// some 19 MB of zeros. On Windows the pages below the guard page are not
// committed yet, and this finds nothing to give back.
#pragma once

// Call first thing on the new thread: everything below the caller's frame
// (less a margin for the calls that this makes) is told that its contents no
// longer matter (MEM_RESET); the pages stay committed and usable.
void ReleaseUnusedStack();
