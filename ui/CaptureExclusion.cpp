#include "ui/CaptureExclusion.h"

#include <atomic>

#include "platform/SystemLibrary.h"
#include "platform/SystemVersion.h"
#include "settings/Settings.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

namespace {

// The first build of Windows 10 version 2004.
constexpr DWORD ExcludeFromCaptureBuild = 19041;

// The system's own build, not what the program's manifest claims to know of.
DWORD SystemBuild() {
    OSVERSIONINFOW version;
    if (!ReadSystemVersion(version) || version.dwMajorVersion < 10) return 0;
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
