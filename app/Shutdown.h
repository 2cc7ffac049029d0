// The orderly end: every creature is stopped on a thread of its own while
// the main thread goes on serving the creature windows, then the main window
// is closed.
#pragma once

// Stops every running creature while pumping messages, for the close that
// reached the main window directly. Main thread, after the message loop.
void StopCreaturesAfterLoop();
