// The process-wide settings, each named after its registry value, and their
// store under HKEY_CURRENT_USER: the nine of the first release and the
// hotkey and capture choices added later.
//
// Written on the main thread only (LoadSettings at start-up, before any
// worker exists; the settings dialog later); read by every creature worker
// without a lock. Each field is one relaxed atomic word: a reader sees the
// old or the new value of a field, and nothing relies on several fields
// changing together.
#pragma once

#include <cstdint>

#include "platform/Relaxed.h"

struct Settings {
    Relaxed<std::uint32_t> Interval;         // base tick, ms; never 0
    Relaxed<std::uint32_t> NumberOfScurrik;  // running creatures, 0 to 20
    Relaxed<std::uint32_t> SenseOfSmell;     // smell reach, 1 to 10 in the dialog
    Relaxed<std::uint32_t> HideIcon;         // no tray icon
    Relaxed<std::uint32_t> ActiveBehindWnd;  // keep moving while covered
    Relaxed<std::uint32_t> FeelHunger;       // get hungry; the bread is shown
    Relaxed<std::uint32_t> Adult;            // hatch already grown
    Relaxed<std::uint32_t> Draw;             // full repaint on every move
    Relaxed<std::uint32_t> FlyOverWindow;    // fliers pass over all windows
    // The hotkey that hides and shows the herd, as the hotkey control gives
    // it: the virtual key in the low byte, HOTKEYF_ flags in the next; 0 is
    // none. Registered by the main window.
    Relaxed<std::uint32_t> HideHotkey;
    Relaxed<std::uint32_t> HideFromCapture;  // herd windows excluded from screen capture
};

extern Settings settings;

constexpr std::uint32_t DefaultInterval = 500;
constexpr std::uint32_t DefaultNumberOfScurrik = 10;
constexpr std::uint32_t DefaultSenseOfSmell = 5;
constexpr std::uint32_t MaxNumberOfScurrik = 20;
// Ctrl+Alt+Shift+F9: taken by neither Windows nor the common programs.
constexpr std::uint32_t DefaultHideHotkey = 0x0700u | 0x78u;

// The key under HKEY_CURRENT_USER.
extern const char SettingsKey[];

// Sets the defaults, then overwrites from the registry as far as values are
// present; a hotkey value that no hotkey control gives reads as the default.
// Cannot fail.
void LoadSettings();

// Writes every field. Failures are silent.
void SaveSettings();

// The boolean reading rule: true exactly for "YES" or "ON" in any case of
// ASCII letters, compared up to the first NUL or the end of the data.
bool ReadsAsTrue(const unsigned char* data, unsigned long length);
