// Whether the program runs under Wine.
#include "platform/Wine.h"

#include <windows.h>

namespace {

bool LooksUpWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Set at static initialisation, before any thread starts; read only after.
const bool underWine = LooksUpWine();

}  // namespace

bool RunsUnderWine() {
    return underWine;
}
