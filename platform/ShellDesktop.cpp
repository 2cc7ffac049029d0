/*
 * Compares handles first, then the class name of the window's top-level ancestor, so a child
 * window counts as desktop when its root does.
 */
#include "platform/ShellDesktop.h"

bool IsShellDesktop(HWND window) {
    if (!window) return false;
    if (window == GetDesktopWindow()) return true;
    const HWND root = GetAncestor(window, GA_ROOT);
    if (!root) return false;
    if (root == GetShellWindow()) return true;
    char name[16] = {};
    if (GetClassNameA(root, name, sizeof name) <= 0) return false;
    return lstrcmpiA(name, "Progman") == 0 || lstrcmpiA(name, "WorkerW") == 0;
}
