#include "settings/StartAtLogon.h"

#include <windows.h>

#include "platform/RegistryKey.h"

const wchar_t StartAtLogonValue[] = L"Scurrik";
const wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t StartupApprovedRunKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

namespace {

// Room for a long path; a longer one is not ours to handle and reads as
// "not this exe".
constexpr DWORD PathRoom = 1024;

// A path as the file system names it at full length: relative parts
// resolved and 8.3 short names spelled out where the file exists.
bool LongPath(const wchar_t* path, wchar_t (&out)[PathRoom]) {
    wchar_t full[PathRoom] = {};
    const DWORD length = GetFullPathNameW(path, PathRoom, full, nullptr);
    if (length == 0 || length >= PathRoom) return false;
    const DWORD longLength = GetLongPathNameW(full, out, PathRoom);
    if (longLength > 0 && longLength < PathRoom) return true;
    // A file that is not there keeps the name it was given.
    lstrcpynW(out, full, static_cast<int>(PathRoom));
    return true;
}

bool ThisExe(wchar_t (&out)[PathRoom]) {
    wchar_t path[PathRoom] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, PathRoom);
    if (length == 0 || length >= PathRoom) return false;
    return LongPath(path, out);
}

// The program that a Run command names: the text in its first pair of
// quotes, or the whole text without blanks around it. A quote that is not
// closed names nothing: the log-on's shell does not run such a command (it
// is what an installer's search under Wine made of the value, cut at its
// closing quote), so the entry is not counted and ticking the box again
// writes it whole.
void CommandProgram(const wchar_t* command, wchar_t (&out)[PathRoom]) {
    while (*command == L' ' || *command == L'\t') ++command;
    DWORD n = 0;
    if (*command == L'"') {
        ++command;
        while (command[n] && command[n] != L'"' && n + 1 < PathRoom) ++n;
        if (command[n] != L'"') n = 0;
    } else {
        while (command[n] && n + 1 < PathRoom) ++n;
        while (n > 0 && (command[n - 1] == L' ' || command[n - 1] == L'\t')) --n;
    }
    lstrcpynW(out, command, static_cast<int>(n + 1));
}

// The Run value's command, environment variables expanded; false when there
// is none, or it is not text.
bool ReadRunCommand(wchar_t (&out)[PathRoom]) {
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t data[PathRoom + 1] = {};
    DWORD type = 0;
    DWORD bytes = PathRoom * sizeof(wchar_t);
    if (RegQueryValueExW(key.Get(), StartAtLogonValue, nullptr, &type, reinterpret_cast<BYTE*>(data),
                         &bytes) != ERROR_SUCCESS) {
        return false;
    }
    // The data need not end in a NUL; the extra element of `data` holds one.
    if (type == REG_EXPAND_SZ) {
        const DWORD length = ExpandEnvironmentStringsW(data, out, PathRoom);
        return length > 0 && length <= PathRoom;
    }
    if (type != REG_SZ) return false;
    lstrcpynW(out, data, static_cast<int>(PathRoom));
    return true;
}

}  // namespace

bool StartAtLogonTurnedOff() {
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, StartupApprovedRunKey, 0, KEY_QUERY_VALUE, key.Out()) !=
        ERROR_SUCCESS) {
        return false;
    }
    // Task Manager writes 12 bytes (the state, then when it was turned
    // off); a value too long for this buffer is not its, and reads as on.
    BYTE data[256] = {};
    DWORD bytes = sizeof data;
    if (RegQueryValueExW(key.Get(), StartAtLogonValue, nullptr, nullptr, data, &bytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    return bytes > 0 && (data[0] & 1u) != 0;
}

bool StartsAtLogon() {
    wchar_t command[PathRoom] = {};
    if (!ReadRunCommand(command)) return false;
    wchar_t named[PathRoom] = {};
    CommandProgram(command, named);
    wchar_t namedLong[PathRoom] = {};
    wchar_t exe[PathRoom] = {};
    if (!named[0] || !LongPath(named, namedLong) || !ThisExe(exe)) return false;
    if (CompareStringOrdinal(namedLong, -1, exe, -1, TRUE) != CSTR_EQUAL) return false;
    return !StartAtLogonTurnedOff();
}

bool EnableStartAtLogon() {
    wchar_t exe[PathRoom] = {};
    if (!ThisExe(exe)) return false;
    wchar_t command[PathRoom + 2] = L"\"";
    lstrcatW(command, exe);
    lstrcatW(command, L"\"");
    KeyHolder key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.Out(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD bytes = static_cast<DWORD>(lstrlenW(command) + 1) * sizeof(wchar_t);
    return RegSetValueExW(key.Get(), StartAtLogonValue, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(command), bytes) == ERROR_SUCCESS;
}

bool DisableStartAtLogon() {
    KeyHolder key;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE, key.Out());
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    const LONG deleted = RegDeleteValueW(key.Get(), StartAtLogonValue);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}
