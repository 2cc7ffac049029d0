/*
 * True takes both a found entry point and a zero status; without the entry point, version holds
 * only its size.
 */
#include "platform/SystemVersion.h"

#include "platform/SystemLibrary.h"

bool ReadSystemVersion(OSVERSIONINFOW& version) {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto query =
        LookUpEntry<RtlGetVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return query && query(&version) == 0;
}
