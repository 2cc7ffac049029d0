// The volatile key that says a copy of the program runs, and where from.
#include "app/RunningMark.h"

#include <windows.h>

#include "platform/RegistryKey.h"

const wchar_t RunningKey[] = L"Software\\Fennacre\\Scurrik\\Running";
const wchar_t RunningValue[] = L"Program";

namespace {

// The program's own key, which holds the settings: it is made persistent
// first, as a volatile key cannot hold the persistent keys made under it
// later (RegCreateKeyExW would make every missing key on the path
// volatile).
const wchar_t ProgramKey[] = L"Software\\Fennacre\\Scurrik";

}  // namespace

bool MarkRunning() {
    KeyHolder parent;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ProgramKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_CREATE_SUB_KEY, nullptr, parent.Out(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    KeyHolder key;
    if (RegCreateKeyExW(parent.Get(), L"Running", 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE,
                        nullptr, key.Out(), nullptr) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t path[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    if (length == 0 || length >= 1024) return false;
    const DWORD bytes = (length + 1) * static_cast<DWORD>(sizeof(wchar_t));
    return RegSetValueExW(key.Get(), RunningValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                          bytes) == ERROR_SUCCESS;
}

bool UnmarkRunning() {
    const LONG deleted = RegDeleteKeyW(HKEY_CURRENT_USER, RunningKey);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}
