#include "ui/CaptureExclusion.h"

#include <atomic>

#include "platform/SystemLibrary.h"
#include "settings/Settings.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

namespace {

// The first build of Windows 10 version 2004.
constexpr DWORD ExcludeFromCaptureBuild = 19041;

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

// The system's own version: GetVersionEx answers what the program's
// manifest claims to know of, not the system it runs on.
DWORD SystemBuild() {
    const RtlGetVersionFunction query =
        LookUpEntry<RtlGetVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!query || query(&version) != 0) return 0;
    if (version.dwMajorVersion < 10) return 0;
    return version.dwBuildNumber;
}

// Main thread only; a test sets it before it opens a dialog.
std::atomic<CaptureExclusionSource> source{&SystemCaptureExclusion};

}  // namespace

DisplayAffinitySetter SystemCaptureExclusion() {
    // Both looked up once: neither changes while the program runs. user32 is
    // loaded already, as every window of the program needs it.
    static const DisplayAffinitySetter setter =
        SystemBuild() >= ExcludeFromCaptureBuild
            ? LookUpEntry<DisplayAffinitySetter>(GetModuleHandleW(L"user32.dll"),
                                                 "SetWindowDisplayAffinity")
            : nullptr;
    return setter;
}

void SetCaptureExclusionSource(CaptureExclusionSource replacement) {
    source.store(replacement ? replacement : &SystemCaptureExclusion, std::memory_order_relaxed);
}

DisplayAffinitySetter CaptureExclusion() {
    return source.load(std::memory_order_relaxed)();
}

bool ApplyCaptureExclusion() {
    const DisplayAffinitySetter setter = CaptureExclusion();
    if (!setter) return true;
    const DWORD affinity = settings.HideFromCapture ? AffinityExcludeFromCapture : AffinityNone;
    bool all = true;
    const auto apply = [&](HWND window) {
        if (window && !setter(window, affinity)) all = false;
    };
    apply(EggWindow);
    apply(BreadWindow);
    for (int i = 0; i < ScurrikCount; ++i) apply(ScurrikTable[i].window);
    return all;
}
