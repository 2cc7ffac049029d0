#include "platform/ShellDesktop.h"

namespace {

bool HasClass(HWND window, const char* className) {
    char name[32] = {};
    return GetClassNameA(window, name, sizeof name) > 0 && lstrcmpiA(name, className) == 0;
}

}  // namespace

bool IsShellDesktop(HWND window) {
    if (!window) return false;
    if (window == GetDesktopWindow()) return true;
    const HWND root = GetAncestor(window, GA_ROOT);
    if (!root) return false;
    if (root == GetShellWindow()) return true;
    return HasClass(root, "Progman") || HasClass(root, "WorkerW");
}
