#include "settings/Settings.h"

#include <windows.h>

#include "platform/RegistryKey.h"

Settings settings;

const char SettingsKey[] = "Software\\Fennacre\\Scurrik\\Settings";

namespace {

char UpperAscii(unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool EqualsIgnoringCase(const unsigned char* data, unsigned long length, const char* word) {
    unsigned long i = 0;
    for (; i < length && data[i] != 0; ++i) {
        if (word[i] == 0 || UpperAscii(data[i]) != word[i]) return false;
    }
    return word[i] == 0;
}

// Number rule: a 4-byte query straight over the field's value. Shorter data
// replaces only the low-order bytes; a failed query keeps the value.
void ReadNumber(HKEY key, const char* name, Relaxed<std::uint32_t>& field) {
    std::uint32_t value = field;
    DWORD length = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &length) ==
        ERROR_SUCCESS) {
        field = value;
    }
}

// Boolean rule: a 4-byte buffer of its own; any failure reads as false.
void ReadBoolean(HKEY key, const char* name, Relaxed<std::uint32_t>& field) {
    unsigned char buffer[4] = {};
    DWORD length = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, nullptr, buffer, &length) != ERROR_SUCCESS) {
        field = 0;
        return;
    }
    field = ReadsAsTrue(buffer, length) ? 1u : 0u;
}

// The hotkey: the number rule, and a value that no hotkey control gives (bits
// above the key and its four modifier flags, or modifiers without a key)
// gives the default.
void ReadHotkey(HKEY key, const char* name, Relaxed<std::uint32_t>& field) {
    ReadNumber(key, name, field);
    const std::uint32_t value = field;
    const bool keyAndFlags = (value & ~0x0FFFu) == 0;
    const bool none = value == 0;
    if (!keyAndFlags || (!none && (value & 0xFFu) == 0)) field = DefaultHideHotkey;
}

void WriteNumber(HKEY key, const char* name, std::uint32_t value) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// "Yes" or "No", with the terminating NUL counted in the length.
void WriteBoolean(HKEY key, const char* name, std::uint32_t value) {
    static const char yes[] = "Yes";
    static const char no[] = "No";
    const char* text = value ? yes : no;
    DWORD length = value ? sizeof yes : sizeof no;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), length);
}

}  // namespace

bool ReadsAsTrue(const unsigned char* data, unsigned long length) {
    return EqualsIgnoringCase(data, length, "YES") || EqualsIgnoringCase(data, length, "ON");
}

void LoadSettings() {
    settings.Interval = DefaultInterval;
    settings.NumberOfScurrik = DefaultNumberOfScurrik;
    settings.SenseOfSmell = DefaultSenseOfSmell;
    settings.HideIcon = 0;
    settings.ActiveBehindWnd = 1;
    settings.FeelHunger = 1;
    settings.Adult = 0;
    settings.Draw = 0;
    settings.FlyOverWindow = 0;
    settings.HideHotkey = DefaultHideHotkey;
    settings.HideFromCapture = 0;

    KeyHolder key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return;
    }
    ReadNumber(key.Get(), "Interval", settings.Interval);
    ReadNumber(key.Get(), "NumberOfScurrik", settings.NumberOfScurrik);
    ReadNumber(key.Get(), "SenseOfSmell", settings.SenseOfSmell);
    // The workers divide by the interval.
    if (settings.Interval == 0) settings.Interval = 1;
    // The roster and the shutdown's wait list hold twenty; a hand-edited
    // larger count asks for as many creatures as there can be.
    if (settings.NumberOfScurrik > MaxNumberOfScurrik) settings.NumberOfScurrik = MaxNumberOfScurrik;
    ReadBoolean(key.Get(), "HideIcon", settings.HideIcon);
    ReadBoolean(key.Get(), "ActiveBehindWnd", settings.ActiveBehindWnd);
    ReadBoolean(key.Get(), "FeelHunger", settings.FeelHunger);
    ReadBoolean(key.Get(), "Adult", settings.Adult);
    ReadBoolean(key.Get(), "Draw", settings.Draw);
    ReadBoolean(key.Get(), "FlyOverWindow", settings.FlyOverWindow);
    ReadHotkey(key.Get(), "HideHotkey", settings.HideHotkey);
    ReadBoolean(key.Get(), "HideFromCapture", settings.HideFromCapture);
}

void SaveSettings() {
    KeyHolder key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    WriteNumber(key.Get(), "Interval", settings.Interval);
    WriteNumber(key.Get(), "NumberOfScurrik", settings.NumberOfScurrik);
    WriteNumber(key.Get(), "SenseOfSmell", settings.SenseOfSmell);
    WriteBoolean(key.Get(), "HideIcon", settings.HideIcon);
    WriteBoolean(key.Get(), "ActiveBehindWnd", settings.ActiveBehindWnd);
    WriteBoolean(key.Get(), "FeelHunger", settings.FeelHunger);
    WriteBoolean(key.Get(), "Adult", settings.Adult);
    WriteBoolean(key.Get(), "Draw", settings.Draw);
    WriteBoolean(key.Get(), "FlyOverWindow", settings.FlyOverWindow);
    WriteNumber(key.Get(), "HideHotkey", settings.HideHotkey);
    WriteBoolean(key.Get(), "HideFromCapture", settings.HideFromCapture);
}
