// While the program runs it keeps its path in a volatile registry key of
// its own, HKEY_CURRENT_USER\Software\Fennacre\Scurrik\Running (value
// "Program"): the installer reads it before an upgrade closes the running
// copy, and starts the newer version again where one ran. The key is gone
// when the program ends, and with the user's log-off at the latest (a
// volatile key is never written to disk). Main thread.
#pragma once

extern const wchar_t RunningKey[];
extern const wchar_t RunningValue[];

// Writes the key; false when it could not be written (the installer then
// does not know that a copy ran, and nothing else changes).
bool MarkRunning();

// Removes the key; true also when it was not there.
bool UnmarkRunning();
