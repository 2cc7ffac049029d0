// The tray icon and the program's menu, which is the main window's own
// system menu, customised once a run in the layout the first ShowTray chose.
#include "app/Tray.h"

#include <shellapi.h>

#include <initializer_list>

#include "app/HerdRest.h"
#include "app/MainWindow.h"
#include "app/MenuFont.h"
#include "app/Shell.h"
#include "platform/SystemMetrics.h"
#include "res/resource.h"

bool TrayShown = false;
bool TrayVersion4 = false;
bool TrayAdded = false;
bool MenuPrepared = false;

namespace {

constexpr UINT TrayIconId = 1;
constexpr UINT RetryPeriod = 1000;  // ms between tries while the shell starts
constexpr int RetryCount = 10;

// Tries left while the shell is still starting; main thread only.
int retriesLeft = 0;

// An add of the main window's icon has been asked for since the last
// delete. A shell that is busy (at log-on) gives up on the request after a
// few seconds and reports failure, yet may add the icon all the same; so an
// add that reported failure may have left an icon, which only a delete
// takes away. Main thread only.
bool addAsked = false;

// The dpi of the icon the shell was last given; main thread only.
UINT iconDpi = 0;

// The layout the system menu has now; main thread only.
enum class MenuLayout { Standard, Tray, Fallback };
MenuLayout menuLayout = MenuLayout::Standard;

const wchar_t SettingsItem[] = L"设置(&S)";
const wchar_t AboutItem[] = L"关于(&A)";

// The notification record in its first, 88-byte form, which every shell
// understands.
NOTIFYICONDATAA TrayRecord(HWND window) {
    NOTIFYICONDATAA record = {};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window;
    record.uID = TrayIconId;
    return record;
}

// Tray layout: no Restore, Minimize, Maximize, Size or Move, since the main
// window is never shown; "Settings", "About", "Pause" and "Hide for an hour"
// above the separator and Close.
void ApplyTrayLayout(HMENU menu) {
    for (int command : {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_MOVE}) {
        DeleteMenu(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    }
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_ABOUT, AboutItem);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_SETTINGS, SettingsItem);
    AddRestMenuItems(menu, 2);
}

// Fall-back layout, for the minimised main window: only Restore goes (the
// window refuses to open), and a separator sets the program's items apart.
void ApplyFallbackLayout(HMENU menu) {
    DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_ABOUT, AboutItem);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, IDM_SETTINGS, SettingsItem);
    AddRestMenuItems(menu, 2);
}

// The menu of a hidden window offers no Move, Size, Minimize or Maximize
// (Move and Size would start a loop on an invisible window): once the icon
// is in the tray, the menu is the tray layout, also where the first
// ShowTray had to fall back. The fall-back keeps whatever layout it finds.
void PrepareMenu(bool iconAdded) {
    if (iconAdded && menuLayout == MenuLayout::Fallback) {
        GetSystemMenu(MainWindow, TRUE);  // back to the standard system menu
        menuLayout = MenuLayout::Standard;
    }
    if (menuLayout != MenuLayout::Standard) return;
    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    if (iconAdded) {
        ApplyTrayLayout(menu);
        menuLayout = MenuLayout::Tray;
    } else {
        ApplyFallbackLayout(menu);
        menuLayout = MenuLayout::Fallback;
    }
    DrawMenuTextsInOwnFont(menu);
    MenuPrepared = true;
}

// The icon is in the tray: the main window hides, its menu is the tray's.
void ShowIcon() {
    KillTimer(MainWindow, RetryTrayTimer);
    ShowWindow(MainWindow, SW_HIDE);
    PrepareMenu(true);
    TrayAdded = true;
}

// No notification area: the minimised main window offers the menu, and the
// shell, which may still be starting (a program started with the session),
// is asked again for a few seconds.
void ShowFallback() {
    ShowWindow(MainWindow, SW_MINIMIZE);
    PrepareMenu(false);
    TrayAdded = false;
    retriesLeft = RetryCount;
    SetTimer(MainWindow, RetryTrayTimer, RetryPeriod, nullptr);
}

// The whole record, which the shell needs for the version and the tooltip
// flag of the fourth version.
NOTIFYICONDATAW FullRecord(HWND window) {
    NOTIFYICONDATAW record = {};
    record.cbSize = sizeof record;
    record.hWnd = window;
    record.uID = TrayIconId;
    return record;
}

// The record of a change of the main window's icon. Under the fourth
// protocol every change carries NIF_SHOWTIP, or the shell shows no tip from
// then on; the flag needs the record of that protocol's size. Under the
// first, the 88-byte record that every shell understands.
NOTIFYICONDATAW ModifyRecord() {
    NOTIFYICONDATAW record = FullRecord(MainWindow);
    if (TrayVersion4) {
        record.uFlags = NIF_SHOWTIP;
    } else {
        record.cbSize = NOTIFYICONDATAW_V1_SIZE;
    }
    return record;
}

// Whether the shell holds the program's icon: a change of it succeeds only
// then.
bool ShellHoldsIcon() {
    NOTIFYICONDATAW record = ModifyRecord();
    record.uFlags |= NIF_TIP;
    lstrcpynW(record.szTip, L"Scurrik", ARRAYSIZE(record.szTip));
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

// The icon is in the tray: added now, or by an earlier add that the shell
// reported as failed but carried out. An add against an icon that is there
// already fails, so the shell is asked first.
bool IconInTray() {
    return (addAsked && ShellHoldsIcon()) || AddTrayIcon(MainWindow);
}

// A fresh handle at the small-icon size of the taskbar's scale (16x16 at
// 100 %), which the shell shows unstretched; the shell keeps its own copy.
HICON LoadTrayIcon(UINT dpi) {
    return LoadIconForDpi(Instance, IDI_APP, SM_CXSMICON, dpi);
}

// The shell's fourth protocol (Vista and later): its callback tells where
// the menu goes (the icon's place for a menu asked for from the keyboard)
// and sends the keyboard's Enter and the context-menu key. Under it the
// shell shows the tooltip only when asked to. A shell that refuses it keeps
// the first protocol, whose callbacks carry no place.
void SpeakVersion4(HWND window) {
    NOTIFYICONDATAW record = FullRecord(window);
    record.uVersion = NOTIFYICON_VERSION_4;
    if (window == MainWindow) TrayVersion4 = Shell_NotifyIconW(NIM_SETVERSION, &record) != FALSE;
    if (window != MainWindow || !TrayVersion4) return;
    record = FullRecord(window);
    record.uFlags = NIF_TIP | NIF_SHOWTIP;
    lstrcpynW(record.szTip, L"Scurrik", ARRAYSIZE(record.szTip));
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

}  // namespace

bool AddTrayIcon(HWND window) {
    NOTIFYICONDATAA record = TrayRecord(window);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = TrayCallbackMsg;
    const UINT dpi = PrimaryMonitorDpi();
    record.hIcon = LoadTrayIcon(dpi);
    lstrcpynA(record.szTip, "Scurrik", sizeof record.szTip);
    if (window == MainWindow) {
        addAsked = true;
        iconDpi = dpi;
    }
    const bool added = Shell_NotifyIconA(NIM_ADD, &record) != FALSE;
    if (record.hIcon) DestroyIcon(record.hIcon);
    if (added) SpeakVersion4(window);
    return added;
}

// In the wide form, so that the tip may be Chinese; only an icon the shell
// holds has a tip to change.
void SetTrayTip(const wchar_t* tip) {
    if (!TrayShown || !TrayAdded) return;
    NOTIFYICONDATAW record = ModifyRecord();
    record.uFlags |= NIF_TIP;
    // The first protocol's record holds 64 characters of tip.
    lstrcpynW(record.szTip, tip, TrayVersion4 ? ARRAYSIZE(record.szTip) : 64);
    Shell_NotifyIconW(NIM_MODIFY, &record);
}

namespace {

// The delete on a thread of its own, which the program never waits for
// without limit (DeleteTrayIcon); the window is the icon's.
DWORD WINAPI DeleteProc(void* window) {
    NOTIFYICONDATAA record = TrayRecord(static_cast<HWND>(window));
    Shell_NotifyIconA(NIM_DELETE, &record);
    return 0;
}

}  // namespace

// A tray request is a message sent to the shell's window, answered on the
// shell's thread. Windows' own Shell_NotifyIcon gives up on a shell that
// does not answer within a few seconds; Wine's waits for ever, and its
// desktop was seen to stop answering after a display change, which held
// the program's end with it. So the delete runs on a thread of its own, and
// the end waits for it only DeleteBoundMs. Messages sent to this thread
// meanwhile are served (a tray of this thread, a worker's window call), no
// posted one: the end runs no handler of a request that came after it.
void DeleteTrayIcon(HWND window) {
    const HANDLE deleter = CreateThread(nullptr, 0, DeleteProc, window, 0, nullptr);
    if (deleter) {
        const DWORD start = GetTickCount();
        for (;;) {
            const DWORD waited = GetTickCount() - start;
            if (waited >= DeleteBoundMs) break;
            const DWORD woke = MsgWaitForMultipleObjects(1, &deleter, FALSE, DeleteBoundMs - waited,
                                                         QS_SENDMESSAGE);
            if (woke != WAIT_OBJECT_0 + 1) break;
            MSG message;
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(deleter);
    } else {
        DeleteProc(window);
    }
    if (window == MainWindow) {
        addAsked = false;
        TrayVersion4 = false;
    }
}

// The shell would stretch an icon of the old size, blurred; it gets one of
// the new size instead. One that takes no change does not hold the icon,
// which the shell's next restart brings back.
void FollowTrayScale() {
    if (!TrayShown || !TrayAdded) return;
    const UINT dpi = PrimaryMonitorDpi();
    if (dpi == iconDpi) return;
    NOTIFYICONDATAW record = ModifyRecord();
    record.uFlags |= NIF_ICON;
    record.hIcon = LoadTrayIcon(dpi);
    if (!record.hIcon) return;
    if (Shell_NotifyIconW(NIM_MODIFY, &record)) iconDpi = dpi;
    DestroyIcon(record.hIcon);
}

// A refused add is tried again for a few seconds whoever made it, the
// dialog's included: a tray box cleared while the shell is still starting
// meets the same shell as a start-up does.
void ShowTray() {
    if (TrayShown) return;
    if (AddTrayIcon(MainWindow)) {
        ShowIcon();
    } else {
        ShowFallback();
    }
    TrayShown = true;
}

// The icon goes whenever an add may have left one, also from the fall-back:
// an icon left behind would stay in the tray until the pointer passes over it.
void RemoveTray() {
    KillTimer(MainWindow, RetryTrayTimer);
    if (!TrayShown) return;
    if (TrayAdded || addAsked) DeleteTrayIcon(MainWindow);
    if (!TrayAdded) ShowWindow(MainWindow, SW_HIDE);
    TrayShown = false;
}

void RetryTrayIcon() {
    if (!TrayShown || TrayAdded || --retriesLeft < 0) {
        KillTimer(MainWindow, RetryTrayTimer);
        return;
    }
    if (IconInTray()) ShowIcon();
}

// A shell that restarted knows nothing of the icon; one that still holds it
// (the broadcast came from elsewhere, or an add reported as failed was
// carried out) keeps it as it is. A shell that refuses it gets the
// fall-back and its retries, as at start-up.
void OnShellRestarted() {
    if (!TrayShown) return;
    if (IconInTray()) {
        ShowIcon();
    } else {
        ShowFallback();
    }
}
