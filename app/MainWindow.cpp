// The hidden main window's procedure: the tray's clicks, the menu's
// commands, a second copy's request, the session's and the power notices,
// the hide hotkey, and the close that ends the loop.
#include "app/MainWindow.h"

#include <windowsx.h>
#include <shellapi.h>

#include <cstdint>

#include "app/DesktopChange.h"
#include "app/HerdRest.h"
#include "app/HideHotkey.h"
#include "app/MenuFont.h"
#include "app/MenuPlacement.h"
#include "app/RestWatch.h"
#include "app/Shell.h"
#include "app/Shutdown.h"
#include "app/Tray.h"
#include "platform/Clock.h"
#include "platform/Wine.h"
#include "res/resource.h"
#include "settings/AboutDialog.h"
#include "settings/SettingsDialog.h"
#include "sim/MainQueue.h"
#include "sim/RaisedDesktop.h"
#include "sim/Scurrik.h"
#include "sim/World.h"
#include "ui/CaptureExclusion.h"
#include "ui/GuestWindow.h"

bool SettingsOpen = false;

namespace {

constexpr int Handled = 0;

// About boxes open at once. A request for one while one is open opens
// another, but each is a modal loop inside the one before: a burst of
// requests from elsewhere (a thousand were seen to do it) would overflow the
// main thread's stack. Main thread only.
int aboutBoxesOpen = 0;
constexpr int MostAboutBoxes = 8;

void RunAboutBox() {
    if (Closing() || aboutBoxesOpen >= MostAboutBoxes) return;
    ++aboutBoxesOpen;
    DialogBoxParamW(Instance, L"ABOUTDLGBOX", MainWindow, AboutDialogProc, 0);
    --aboutBoxesOpen;
}

// The main window is being destroyed by its own close, which only the end
// of the shutdown allows; a WM_DESTROY at any other moment was posted from
// elsewhere and ends nothing. Main thread only.
bool destroying = false;

// The start-up's refusal of the capture exclusion has been told. Main thread.
bool captureRefusalSaid = false;

// The tray's menu has been asked for and has not closed yet: a request in
// the meantime is the same click's. Main thread only.
bool menuAsked = false;
// A right press on the icon under the shell's fourth protocol, whose
// WM_CONTEXTMENU has not come yet. Main thread only.
bool rightClickOwesContextMenu = false;

LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The settings dialog, never two at a time; owned by the main window when
// opened from the menu, by nobody for a second copy's request.
bool RunSettingsDialog(HWND owner) {
    if (SettingsOpen || Closing()) return false;
    SettingsOpen = true;
    DialogBoxParamW(Instance, L"CONFIGBOX", owner, SettingsDialogProc, 0);
    SettingsOpen = false;
    return true;
}

LRESULT OnDestroy(HWND window, WPARAM wParam, LPARAM lParam) {
    if (destroying) {
        StopWatchingRest(window);
        PostQuitMessage(0);
    }
    return Default(window, WM_DESTROY, wParam, lParam);
}

// Every close request, from whoever it comes (the shutdown's own close at
// its end, Alt+F4 or Close on the fall-back window, a task manager or a
// polite kill), is the one orderly shutdown: the window goes only once every
// creature has been stopped and hidden.
LRESULT OnClose(HWND window) {
    if (CreaturesStopped()) {
        destroying = true;
        DestroyWindow(window);
    } else {
        StartShutdown();
    }
    return Handled;
}

// The session ends: the system may end the process as soon as this
// returns, so nothing waits here; the settings are saved whenever the
// dialog confirms them, so nothing is lost.
LRESULT OnEndSession(HWND window, WPARAM ending, LPARAM lParam) {
    if (ending) StartShutdown();
    return Default(window, WM_ENDSESSION, ending, lParam);
}

// The fall-back window is the program's presence: its own system menu and
// keyboard are the user's. While hidden, the window is not the user's to
// restore, maximise, minimise, move or size, nor to open its own menu over.
bool InFallback() {
    return TrayShown && !TrayAdded;
}

// A system command that the hidden main window ignores. Every other one
// goes on to default processing: after the tray menu or a dialog the hidden
// window is the foreground window, to which the system sends the screen
// saver's and the monitor's power saving's commands, and neither starts
// unless they reach default processing; so do the task list, hot keys and
// the rest, which are the user's.
bool IgnoredWhileHidden(WPARAM command) {
    return !InFallback() && ActsOnTheWindow(command);
}

// A menu choice as a command: Close becomes the orderly shutdown, every other
// choice the system command of the same id.
void RunMenuCommand(HWND window, UINT id, LPARAM lParam) {
    if (id == SC_CLOSE) {
        StartShutdown();
    } else {
        SendMessageA(window, WM_SYSCOMMAND, id, lParam);
    }
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    RunMenuCommand(window, LOWORD(wParam), lParam);
    return Handled;
}

// The custom items' ids are compared whole: they are ours, not system
// commands whose low four bits the system uses.
LRESULT OnSysCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam == IDM_SETTINGS) {
        if (RunSettingsDialog(MainWindow)) return Handled;
    } else if (wParam == IDM_ABOUT) {
        RunAboutBox();
    } else if (wParam == IDM_PAUSE) {
        TogglePause();
        return Handled;
    } else if (wParam == IDM_HIDE) {
        ToggleHide();
        return Handled;
    } else if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Closed here rather than by default processing, which ignores the
        // command while the window is disabled (Wine does), as it is while a
        // dialog it owns is open: the shutdown's close would be lost and the
        // program would never end.
        SendMessageA(window, WM_CLOSE, 0, 0);
        return Handled;
    } else if (IgnoredWhileHidden(wParam)) {
        return Handled;
    }
    return Default(window, WM_SYSCOMMAND, wParam, lParam);
}

// A press of either button on the tray icon opens the menu, and so does the
// keyboard (Enter on the icon, the context-menu key or Shift+F10). It is
// posted rather than shown here so that the shell's notification returns
// first. The fourth protocol puts the event in the low word of lParam, the
// icon's id in the high word and the anchor point in wParam; the first one
// puts the event alone in lParam (a high word of 0). Under the fourth, a
// right click ends in a WM_CONTEXTMENU too, which the click's press has
// answered already: a busy shell has been seen to send it after the press's
// menu was closed again, and it would open a second one. A request while a
// menu is asked for or open opens none either.
LRESULT OnTrayCallback(HWND window, WPARAM wParam, LPARAM lParam) {
    const bool version4 = HIWORD(lParam) != 0;
    const UINT event = LOWORD(lParam);
    bool open = event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN;
    if (version4) {
        if (event == WM_RBUTTONDOWN) {
            rightClickOwesContextMenu = true;
        } else if (event == WM_CONTEXTMENU) {
            open = !rightClickOwesContextMenu;
            rightClickOwesContextMenu = false;
        } else if (event == NIN_KEYSELECT) {
            open = true;
        }
    }
    if (open && !menuAsked) {
        menuAsked = true;
        // The anchor travels in lParam; wParam says that there is one.
        if (version4) {
            PostMessageA(window, ShowMenuMsg, 1, MAKELPARAM(LOWORD(wParam), HIWORD(wParam)));
        } else {
            PostMessageA(window, ShowMenuMsg, 0, 0);
        }
    }
    return Default(window, TrayCallbackMsg, wParam, lParam);
}

// The menu at the anchor the shell gave (the pointer's place for a click,
// the icon's for the keyboard) or else at the cursor, opening towards the
// middle of that point's monitor, wherever the tray is. The window must be the foreground window,
// or the menu would not close when the user clicks elsewhere; it is made so
// at once, before the monitor is looked up (under Wine on a loaded machine,
// with a dialog just opened, a lookup first left the menu closing again at
// once far more often). The WM_NULL afterwards lets a second click on the
// icon work.
// The choice is taken back from the menu and run as a command: a system menu
// may post its choice as WM_SYSCOMMAND instead of WM_COMMAND (Wine does),
// and Close from here must always be the orderly shutdown.
// While the tray menu is open, the main window stays the foreground window,
// so that the keyboard (Escape, the arrows, the access keys) reaches the
// menu; on Windows it is from the SetForegroundWindow before the menu on, and
// the check finds nothing to do. Under Wine without a window manager the
// keys go where the X input focus is, which the click on the tray's window
// left with that window's process, and the hidden main window cannot take:
// there the open menu's own window, which is shown, takes the focus, within
// the program that already is the foreground.
constexpr UINT MenuForegroundPeriod = 50;  // ms

BOOL CALLBACK FocusMenuWindow(HWND w, LPARAM) {
    char name[16] = {};
    GetClassNameA(w, name, sizeof name);
    if (lstrcmpA(name, "#32768") != 0 || !IsWindowVisible(w)) return TRUE;
    if (GetFocus() != w) SetFocus(w);
    return FALSE;
}

void KeepMenuInFront(HWND window) {
    if (GetForegroundWindow() != window && GetForegroundWindow() != GetFocus()) SetForegroundWindow(window);
    if (RunsUnderWine()) EnumThreadWindows(GetCurrentThreadId(), FocusMenuWindow, 0);
}

LRESULT OnShowMenu(HWND window, WPARAM wParam, LPARAM lParam) {
    if (Closing()) {
        menuAsked = false;
        return Default(window, ShowMenuMsg, wParam, lParam);
    }
    POINT cursor = {};
    if (wParam == 1) {
        cursor = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    } else {
        GetCursorPos(&cursor);
    }
    const HMENU menu = GetSystemMenu(window, FALSE);
    SetForegroundWindow(window);
    const MenuPlacement place = PlaceMenuAt(cursor);
    SetTimer(window, MenuForegroundTimer, MenuForegroundPeriod, nullptr);
    const BOOL choice = TrackPopupMenu(menu, place.alignment | TPM_RETURNCMD | TPM_NONOTIFY,
                                       place.anchor.x, place.anchor.y, 0, MainWindow, nullptr);
    KillTimer(window, MenuForegroundTimer);
    PostMessageA(window, WM_NULL, 0, 0);
    menuAsked = false;
    if (choice != 0) RunMenuCommand(window, static_cast<UINT>(choice), 0);
    return Default(window, ShowMenuMsg, wParam, lParam);
}

// After a look at a (re)started shell, further announcements wait this long
// and are then answered by one look. Main thread only.
constexpr std::uint32_t ShellLookHoldOff = 1000;  // ms
bool shellLooked = false;
std::uint32_t shellLookedAt = 0;  // TickNow of the last look
bool shellLookOwed = false;       // an announcement came during the hold-off

// A shell that (re)started has a desktop of its own, and knows nothing of
// the tray icon.
void LookAtShell(HWND window) {
    KillTimer(window, ShellLookTimer);
    shellLookOwed = false;
    shellLooked = true;
    shellLookedAt = TickNow();
    RefreshDesktopIconView();
    OnShellRestarted();
    RefreshRestTip();
}

// The main window's timers, each to the handler of the part that owns it
// (app/MainWindowIds.h): a handler kills only its own timer, and a timer of
// any other id is not ours and goes to default processing.
void OnRetryTrayTimer(HWND) {
    RetryTrayIcon();
}

// The slow look at the monitors, at the shell's desktop and at the reasons
// the system gave for a rest.
void OnDesktopWatchTimer(HWND) {
    LookAtDesktop();
    LookAtRaisedDesktop();
    ReviewRest();
}

// The look at the shell that a burst of announcements owes.
void OnShellLookTimer(HWND window) {
    if (shellLookOwed) {
        LookAtShell(window);
    } else {
        KillTimer(window, ShellLookTimer);
    }
}

void OnHideEndTimer(HWND) {
    OnHideTimer();
}

void OnMenuForegroundTimer(HWND window) {
    KeepMenuInFront(window);
}

struct TimerRoute {
    UINT_PTR id;
    void (*handler)(HWND window);
};

constexpr TimerRoute TimerRoutes[] = {
    {RetryTrayTimer, OnRetryTrayTimer},
    {DesktopWatchTimer, OnDesktopWatchTimer},
    {ShellLookTimer, OnShellLookTimer},
    {HideTimer, OnHideEndTimer},
    {MenuForegroundTimer, OnMenuForegroundTimer},
};

LRESULT OnTimer(HWND window, WPARAM wParam, LPARAM lParam) {
    for (const TimerRoute& route : TimerRoutes) {
        if (route.id == wParam) {
            route.handler(window);
            return Handled;
        }
    }
    return Default(window, WM_TIMER, wParam, lParam);
}

// A monitor came or went, or the resolution changed: what the old desktop
// left off the new one comes back.
LRESULT OnDisplayChange(HWND window, WPARAM wParam, LPARAM lParam) {
    OnDesktopChanged();
    FollowTrayScale();
    return Default(window, WM_DISPLAYCHANGE, wParam, lParam);
}

// Of the system-wide settings, only a new work area (a taskbar moved or
// resized) changes the desktop for the program.
LRESULT OnSettingChange(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam == SPI_SETWORKAREA) OnDesktopChanged();
    return Default(window, WM_SETTINGCHANGE, wParam, lParam);
}

// A new scale changes the monitors' rectangles as the program sees them,
// and the size of the tray's icon.
LRESULT OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam) {
    OnDesktopChanged();
    FollowTrayScale();
    return Default(window, WM_DPICHANGED, wParam, lParam);
}

// The first announcement is answered at once: the icon is back as soon as
// the shell is. One that comes within the hold-off after a look (a burst, or
// a flood from another program) only marks that a look is owed, and a burst
// of any length costs one more look at its end, instead of a lookup of the
// icon view and a request to the shell each.
LRESULT OnTaskbarCreated(HWND window) {
    if (shellLooked && TickNow() - shellLookedAt < ShellLookHoldOff) {
        if (!shellLookOwed) {
            shellLookOwed = true;
            SetTimer(window, ShellLookTimer, ShellLookHoldOff, nullptr);
        }
        return Handled;
    }
    LookAtShell(window);
    return Handled;
}

// Explorer broadcasts this registered message whenever it (re)starts.
UINT TaskbarCreatedMsg() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

// The session was locked, unlocked, disconnected or connected again (or
// another program says so): its state is asked afresh, the notice's code a
// hint where the system cannot say.
LRESULT OnSessionNotice(HWND window, WPARAM wParam, LPARAM lParam) {
    OnSessionChange(wParam);
    return Default(window, WM_WTSSESSION_CHANGE, wParam, lParam);
}

// Sleep, resume and the display's state; every request is granted.
LRESULT OnPowerNotice(WPARAM wParam, LPARAM lParam) {
    OnPowerBroadcast(wParam, lParam);
    return TRUE;
}

// The hide hotkey hides the herd for an hour or brings it back, as the menu
// item does; a hotkey of another id is not ours.
LRESULT OnHotkey(HWND window, WPARAM wParam, LPARAM lParam) {
    if (IsHideHotkey(wParam)) ToggleHide();
    return Default(window, WM_HOTKEY, wParam, lParam);
}

// The terminal services have started since a session registration failed.
LRESULT OnSessionServicesReadyMsg() {
    OnSessionServicesReady();
    return Handled;
}

// The start-up found the capture exclusion refused: said once, as the loop
// runs; another program's message, or a second one, says nothing.
LRESULT OnCaptureRefused() {
    if (CaptureExclusionRefused() && !captureRefusalSaid) {
        captureRefusalSaid = true;
        SayCaptureRefused(nullptr);
    }
    return Handled;
}

// A worker's mark: every message posted before it has been handled.
LRESULT OnMainQueueMark(WPARAM mark) {
    MainQueueReached(mark);
    return Handled;
}

// The menu's items that the program draws itself, in a font that has their
// glyphs (app/MenuFont.h): their size, their look, and their access keys.
LRESULT OnMeasureItem(HWND window, WPARAM wParam, LPARAM lParam) {
    if (MeasureOwnMenuItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
    return Default(window, WM_MEASUREITEM, wParam, lParam);
}

LRESULT OnDrawItem(HWND window, WPARAM wParam, LPARAM lParam) {
    if (DrawOwnMenuItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
    return Default(window, WM_DRAWITEM, wParam, lParam);
}

LRESULT OnMenuChar(HWND window, WPARAM wParam, LPARAM lParam) {
    LRESULT chosen = 0;
    if (OwnMenuItemForKey(static_cast<wchar_t>(LOWORD(wParam)), reinterpret_cast<HMENU>(lParam), &chosen)) {
        return chosen;
    }
    return Default(window, WM_MENUCHAR, wParam, lParam);
}

// The Linux desktop's own windows have moved: the props repaint, so that
// their cut follows (the creatures look again at their next move or rest
// look).
LRESULT OnNativeWindows() {
    if (EggWindow) InvalidateRect(EggWindow, nullptr, FALSE);
    if (BreadWindow) InvalidateRect(BreadWindow, nullptr, FALSE);
    return Handled;
}

LRESULT OnOpenSettings(HWND window, WPARAM wParam, LPARAM lParam) {
    RunSettingsDialog(nullptr);
    return Default(window, OpenSettingsMsg, wParam, lParam);
}

// A copy started with /hide or /pause: the same toggle as the menu item's.
// Nothing changes once the program is closing: the herd is being stopped.
LRESULT OnToggleHide(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!Closing()) ToggleHide();
    return Default(window, ToggleHideMsg, wParam, lParam);
}

LRESULT OnTogglePause(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!Closing()) TogglePause();
    return Default(window, TogglePauseMsg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: return OnDestroy(window, wParam, lParam);
    case WM_CLOSE: return OnClose(window);
    case WM_ENDSESSION: return OnEndSession(window, wParam, lParam);
    case WM_QUERYOPEN: return 0;  // the minimised fall-back window never opens
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_SYSCOMMAND: return OnSysCommand(window, wParam, lParam);
    case TrayCallbackMsg: return OnTrayCallback(window, wParam, lParam);
    case ShowMenuMsg: return OnShowMenu(window, wParam, lParam);
    case OpenSettingsMsg: return OnOpenSettings(window, wParam, lParam);
    case ToggleHideMsg: return OnToggleHide(window, wParam, lParam);
    case TogglePauseMsg: return OnTogglePause(window, wParam, lParam);
    case WM_TIMER: return OnTimer(window, wParam, lParam);
    case MainQueueMarkMsg: return OnMainQueueMark(wParam);
    case SessionServicesReadyMsg: return OnSessionServicesReadyMsg();
    case CaptureRefusedMsg: return OnCaptureRefused();
    case NativeWindowsMsg: return OnNativeWindows();
    case WM_DISPLAYCHANGE: return OnDisplayChange(window, wParam, lParam);
    case WM_SETTINGCHANGE: return OnSettingChange(window, wParam, lParam);
    case WM_DPICHANGED: return OnDpiChanged(window, wParam, lParam);
    case WM_WTSSESSION_CHANGE: return OnSessionNotice(window, wParam, lParam);
    case WM_POWERBROADCAST: return OnPowerNotice(wParam, lParam);
    case WM_HOTKEY: return OnHotkey(window, wParam, lParam);
    case WM_MEASUREITEM: return OnMeasureItem(window, wParam, lParam);
    case WM_DRAWITEM: return OnDrawItem(window, wParam, lParam);
    case WM_MENUCHAR: return OnMenuChar(window, wParam, lParam);
    default:
        if (message == TaskbarCreatedMsg() && message != 0) return OnTaskbarCreated(window);
        return Default(window, message, wParam, lParam);
    }
}
