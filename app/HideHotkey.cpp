#include "app/HideHotkey.h"

#include <commctrl.h>

#include "settings/Settings.h"

namespace {

// The program's only hotkey; WM_HOTKEY with any other id is not ours.
constexpr int HideHotkeyId = 1;

// Main thread only; a test sets it before it registers.
HotkeyRegistrar registrar = &RegisterHotKey;

// The hotkey control's modifier flags as RegisterHotKey's. HOTKEYF_EXT
// marks an extended key, which the virtual key already tells apart; held
// down, the key repeats nothing.
UINT Modifiers(std::uint32_t flags) {
    UINT modifiers = MOD_NOREPEAT;
    if (flags & HOTKEYF_ALT) modifiers |= MOD_ALT;
    if (flags & HOTKEYF_CONTROL) modifiers |= MOD_CONTROL;
    if (flags & HOTKEYF_SHIFT) modifiers |= MOD_SHIFT;
    return modifiers;
}

}  // namespace

// A system that does not know MOD_NOREPEAT (before Windows 7) refuses it as
// a bad parameter; the key is then registered without it. A key that
// another program holds fails with ERROR_HOTKEY_ALREADY_REGISTERED.
bool ApplyHideHotkey(HWND mainWindow) {
    UnregisterHotKey(mainWindow, HideHotkeyId);
    const std::uint32_t hotkey = settings.HideHotkey;
    const UINT key = hotkey & 0xFFu;
    if (key == 0) return true;
    const UINT modifiers = Modifiers((hotkey >> 8) & 0xFFu);
    if (registrar(mainWindow, HideHotkeyId, modifiers, key)) return true;
    if (GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED) return false;
    return registrar(mainWindow, HideHotkeyId, modifiers & ~static_cast<UINT>(MOD_NOREPEAT), key) != FALSE;
}

bool IsHideHotkey(WPARAM id) {
    return id == HideHotkeyId;
}

void SetHotkeyRegistrar(HotkeyRegistrar replacement) {
    registrar = replacement ? replacement : &RegisterHotKey;
}
