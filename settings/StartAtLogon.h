// The per-user start at log-on: the value "Scurrik" of the current user's Run
// key, holding this exe's full path in quotes, and how the system's own list
// of start-up programs (where a user can turn an entry off) sees it.
// Main thread (the settings dialog).
#pragma once

// The value's name, fixed: the uninstaller removes exactly this value.
extern const wchar_t StartAtLogonValue[];

// HKEY_CURRENT_USER's Run key, and the list in which the system records
// that a user turned an entry of it off.
extern const wchar_t RunKey[];
extern const wchar_t StartupApprovedRunKey[];

// Whether the program starts at log-on: the Run value is there, names this
// exe (compared as full long paths, without regard to case), and the
// system's list has not turned it off.
bool StartsAtLogon();

// Writes the Run value as this exe's path in quotes (REG_SZ). False when the
// value could not be written. The system's list is left alone.
bool EnableStartAtLogon();

// Removes the Run value; true also when it was not there.
bool DisableStartAtLogon();

// Whether the system's list of start-up programs has turned the value off:
// its entry's first byte is odd (3 off, 2 on, as Task Manager writes it). No
// entry, or an empty one, is on.
bool StartAtLogonTurnedOff();
