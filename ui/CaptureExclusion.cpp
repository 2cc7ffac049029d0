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

// Main thread only.
bool refused = false;

// Every top-level window of the herd, whichever exist yet.
template <typename Visit>
void ForEachHerdWindow(Visit visit) {
    if (EggWindow) visit(EggWindow);
    if (BreadWindow) visit(BreadWindow);
    for (int i = 0; i < ScurrikCount; ++i) {
        if (ScurrikTable[i].window) visit(ScurrikTable[i].window);
    }
}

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

bool ApplyCaptureExclusionTo(HWND window) {
    const DisplayAffinitySetter setter = CaptureExclusion();
    if (!setter || !window) return true;
    const DWORD affinity = settings.HideFromCapture ? AffinityExcludeFromCapture : AffinityNone;
    return setter(window, affinity) != FALSE;
}

bool ApplyCaptureExclusion() {
    const DisplayAffinitySetter setter = CaptureExclusion();
    if (!setter) return true;
    bool all = true;
    ForEachHerdWindow([&](HWND window) {
        if (!ApplyCaptureExclusionTo(window)) all = false;
    });
    // A window that stays in captures is what "none" asks for.
    if (!settings.HideFromCapture) return true;
    refused = !all;
    if (all) return true;
    ForEachHerdWindow([&](HWND window) { setter(window, AffinityNone); });
    return false;
}

bool CaptureExclusionRefused() {
    return refused;
}
