// Loads a library of the system by name from the system folder only, so that
// a DLL of the same name beside the program (in a downloads folder, say) is
// never loaded in its place.
#pragma once

#include <windows.h>

// The system library `name` (for example L"shcore.dll"), loaded from the
// system folder; null where it is not there. The handle is the caller's.
HMODULE LoadSystemLibrary(const wchar_t* name);

// An entry point of a library, as the function type the caller names; null
// where the library or the entry point is missing (an older system).
template <typename Function>
Function LookUpEntry(HMODULE library, const char* name) {
    if (!library) return nullptr;
    // Through a plain function pointer type: the entry point's real type is
    // the one named here, not FARPROC's.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}
