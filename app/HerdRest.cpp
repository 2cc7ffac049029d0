// The reasons for the herd's rest, and what each change of them does to the
// workers, the clock, the windows, the menu's check marks and the tray tip.
#include "app/HerdRest.h"

#include "app/Shell.h"
#include "app/Tray.h"
#include "platform/Clock.h"
#include "platform/HerdClock.h"
#include "res/resource.h"
#include "sim/Resting.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

namespace {

// Main thread only, as is all of this file's state.
std::uint32_t reasons = 0;

// Which props were shown when the herd was hidden: they come back as they
// were (the bread may have been hidden by the settings).
bool eggShownOnReturn = false;
bool breadShownOnReturn = false;

std::uint32_t hiddenAt = 0;        // TickNow of the hide
std::uint64_t hiddenUntil = 0;     // WallClockNow of its end, in FILETIME units (100 ns)
constexpr std::uint64_t FileTimeUnitsPerMs = 10000;

const wchar_t PauseItem[] = L"暂停(&P)";
const wchar_t HideItem[] = L"隐藏一小时(&H)";

bool Holds(std::uint32_t set, RestReason reason) {
    return (set & static_cast<std::uint32_t>(reason)) != 0;
}

void SetWindowShown(HWND window, bool shown) {
    if (!window) return;
    const UINT show = shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    SetWindowPos(window, nullptr, 0, 0, 0, 0, show | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

// The workers rest already; one whose last tick showed its window after
// this hides it again itself (Scurrik::Rest).
void HideHerdWindows() {
    for (Scurrik& creature : ScurrikTable) {
        const HWND window = creature.window;
        if (window && IsWindowVisible(window)) SetWindowShown(window, false);
    }
    eggShownOnReturn = EggWindow && IsWindowVisible(EggWindow);
    breadShownOnReturn = BreadWindow && IsWindowVisible(BreadWindow);
    SetWindowShown(EggWindow, false);
    SetWindowShown(BreadWindow, false);
}

// Before the workers wake, so that none of them races the show: every
// creature that is out (not unborn) shows where it stood. One that ends its
// dying meanwhile hides itself through the main thread, after this.
void ShowHerdWindows() {
    for (Scurrik& creature : ScurrikTable) {
        const HWND window = creature.window;
        if (window && creature.state != ScurrikState::Unborn) ShowInPlace(creature);
    }
    if (eggShownOnReturn) SetWindowShown(EggWindow, true);
    if (breadShownOnReturn) SetWindowShown(BreadWindow, true);
}

// "Scurrik：隐藏至 14:35" in local time while hidden, else the plain name.
void ShowTip() {
    wchar_t tip[64] = L"Scurrik";
    if (Holds(reasons, RestReason::Hidden)) {
        const std::uint64_t until = hiddenUntil;
        FILETIME utc = {static_cast<DWORD>(until), static_cast<DWORD>(until >> 32)};
        FILETIME local = {};
        SYSTEMTIME at = {};
        if (FileTimeToLocalFileTime(&utc, &local) && FileTimeToSystemTime(&local, &at)) {
            wsprintfW(tip, L"Scurrik：隐藏至 %02u:%02u", at.wHour, at.wMinute);
        }
    }
    SetTrayTip(tip);
}

void CheckItem(HMENU menu, UINT id, bool checked) {
    const UINT mark = checked ? MF_CHECKED : MF_UNCHECKED;
    CheckMenuItem(menu, id, MF_BYCOMMAND | mark);
}

// The menu exists once the tray step has customised it; before that there
// is nothing to check.
void ShowChecks() {
    if (!MenuPrepared) return;
    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    CheckItem(menu, IDM_PAUSE, Holds(reasons, RestReason::Paused));
    CheckItem(menu, IDM_HIDE, Holds(reasons, RestReason::Hidden));
}

// The clock stops once the workers have been told to rest and goes on
// before they are woken, so that no tick counts time at rest. A herd that
// is hidden goes out of sight once it rests, and back into sight before it
// runs.
void Apply(std::uint32_t before) {
    const bool wasResting = before != 0;
    const bool resting = reasons != 0;
    const bool wasHidden = Holds(before, RestReason::Hidden);
    const bool hidden = Holds(reasons, RestReason::Hidden);
    if (!resting && wasResting) StartHerdClock();
    if (hidden && !wasHidden) {
        SetHerdResting(true, true);
        HideHerdWindows();
    } else if (!hidden && wasHidden) {
        ShowHerdWindows();
        SetHerdResting(resting, false);
    } else if (resting != wasResting) {
        SetHerdResting(resting, hidden);
    }
    if (resting && !wasResting) StopHerdClock();
}

void Change(RestReason reason, bool holds) {
    const std::uint32_t before = reasons;
    if (holds) {
        reasons |= static_cast<std::uint32_t>(reason);
    } else {
        reasons &= ~static_cast<std::uint32_t>(reason);
    }
    if (reasons != before) Apply(before);
}

void EndHide() {
    KillTimer(MainWindow, HideTimer);
    Change(RestReason::Hidden, false);
    ShowChecks();
    ShowTip();
}

}  // namespace

void SetRestReason(RestReason reason, bool holds) {
    Change(reason, holds);
}

bool RestReasonHolds(RestReason reason) {
    return Holds(reasons, reason);
}

void TogglePause() {
    Change(RestReason::Paused, !Holds(reasons, RestReason::Paused));
    ShowChecks();
}

void ToggleHide() {
    if (Holds(reasons, RestReason::Hidden)) {
        EndHide();
        return;
    }
    hiddenAt = TickNow();
    hiddenUntil = WallClockNow() + HideSpan * FileTimeUnitsPerMs;
    Change(RestReason::Hidden, true);
    SetTimer(MainWindow, HideTimer, HideLookPeriod, nullptr);
    ShowChecks();
    ShowTip();
}

// A timer message of this id that comes while nothing is hidden, or before
// the hour, changes nothing.
void OnHideTimer() {
    if (!Holds(reasons, RestReason::Hidden)) {
        KillTimer(MainWindow, HideTimer);
        return;
    }
    if (TickNow() - hiddenAt >= HideSpan || WallClockNow() >= hiddenUntil) EndHide();
}

void AddRestMenuItems(HMENU menu, UINT position) {
    const UINT paused = Holds(reasons, RestReason::Paused) ? MF_CHECKED : MF_UNCHECKED;
    const UINT hidden = Holds(reasons, RestReason::Hidden) ? MF_CHECKED : MF_UNCHECKED;
    InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING | paused, IDM_PAUSE, PauseItem);
    InsertMenuW(menu, position + 1, MF_BYPOSITION | MF_STRING | hidden, IDM_HIDE, HideItem);
}

void RefreshRestTip() {
    if (Holds(reasons, RestReason::Hidden)) ShowTip();
}

bool BreadWaitsForReturn(bool shown) {
    if (!Holds(reasons, RestReason::Hidden)) return false;
    breadShownOnReturn = shown;
    return true;
}
