// The version of the system the program runs on, as the system itself has
// it: GetVersionEx is deprecated, and answers no newer a system than the
// program's manifest names.
#pragma once

#include <windows.h>

// Fills `version` from ntdll's RtlGetVersion (ntdll is in every process, so
// nothing is loaded from elsewhere). False where it cannot be read.
bool ReadSystemVersion(OSVERSIONINFOW& version);
