// Why the herd rests: the system's reasons (a locked or disconnected
// session, the console display off, the machine asleep) and the user's
// (pause, hide for an hour). While any holds, the herd rests and its clock
// stands still; hidden, its windows are out of sight as well. Main thread
// only; nothing of it is saved.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/MainWindowIds.h"

enum class RestReason : std::uint32_t {
    Locked = 1,
    Disconnected = 2,
    DisplayOff = 4,
    Asleep = 8,
    Paused = 16,
    Hidden = 32,
};

// Sets or clears one reason and brings the herd to the state that all of
// them give: resting or running, hidden or shown.
void SetRestReason(RestReason reason, bool holds);
bool RestReasonHolds(RestReason reason);

// The tray menu's "暂停": stops the herd where it is, or lets it go on.
void TogglePause();

// The tray menu's "隐藏一小时" and the hotkey: hides every creature, the egg
// and the bread for an hour (the tray tip says until when), or brings them
// back at once.
void ToggleHide();

// How long a hide lasts, and the main window's timer that ends it: the
// hide ends at the first look after an hour of the tick clock or once the
// wall clock has passed the time the tip gave (the tick clock stands still
// while the machine sleeps).
constexpr std::uint32_t HideSpan = 3600000;  // ms
constexpr UINT HideLookPeriod = 5000;  // ms
void OnHideTimer();

// Inserts the two check items at `position` of the program's menu, checked
// as things stand; both menu layouts call it.
void AddRestMenuItems(HMENU menu, UINT position);

// Gives the tray icon the tip that the hide calls for; after the shell has
// (re)started, which knows only the icon's first tip.
void RefreshRestTip();

// While the herd is hidden, a settings change that would show or hide the
// bread only decides whether it comes back with the herd: answers true and
// remembers `shown`. False otherwise, and the caller shows or hides it.
bool BreadWaitsForReturn(bool shown);
