// The settings dialog: fills its controls from the settings and, on OK,
// reads them back in a fixed order, saves, and applies each change at once;
// laid out for its monitor's scale.
#include "settings/SettingsDialog.h"

#include <commctrl.h>

#include "app/HerdRest.h"
#include "app/HideHotkey.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "res/resource.h"
#include "settings/CenterWindow.h"
#include "settings/DialogScale.h"
#include "settings/Settings.h"
#include "settings/StartAtLogon.h"
#include "settings/StopSurplus.h"
#include "sim/World.h"
#include "ui/CaptureExclusion.h"
#include "ui/PropWindows.h"

HWND SettingsDialog = nullptr;
Trackbar CountSlider;
Trackbar SmellSlider;

// A second start of the program opens the dialog, so that is how the icon
// comes back.
const wchar_t RemoveTrayText[] =
    L"此选项将删除托盘里的图标，\r\n"
    L"如果想重新显示托盘图标，单击“确定”按钮，退出此对话框，\r\n"
    L"然后直接从资源管理器等处再次启动“Scurrik.exe”，\r\n"
    L"然后更改设置即可。";
const wchar_t RemoveTrayCaption[] = L"删除托盘图标";

const wchar_t StartAtLogonFailedText[] =
    L"无法更改登录时启动的设置：写入注册表失败。\r\n"
    L"其他设置已保存。";
const wchar_t StartAtLogonTurnedOffText[] =
    L"登录时启动已设置，但已在任务管理器的“启动”页中被禁用，\r\n"
    L"请在那里重新启用 Scurrik。";
const wchar_t StartAtLogonCaption[] = L"登录时启动";
const wchar_t HotkeyTakenText[] =
    L"此热键已被其他程序占用，现在不起作用，\r\n"
    L"请换一个热键。其他设置已保存。";
const wchar_t HotkeyCaption[] = L"隐藏/显示热键";
const wchar_t CaptureFailedText[] =
    L"此系统拒绝把 Scurrik 排除在截图之外，\r\n"
    L"截图和共享屏幕中仍会出现。\r\n"
    L"“不出现在截图中”已取消。";
// The note under the capture box after such a refusal, in place of the
// template's (which says what the system lacks).
const wchar_t CaptureRefusedNote[] =
    L"系统拒绝了此设置，\r\n"
    L"截图中仍会出现";
const wchar_t CaptureCaption[] = L"不出现在截图中";

namespace {

constexpr std::uint32_t IntervalForBadText = 500;

// Whether the start-at-log-on box was ticked when the dialog opened: the Run
// value is written or removed only when the user changed the box, so that an
// entry the user turned off in the system's list, or one of a copy that was
// moved, stays as it is while the box is left alone. Main thread.
bool startAtLogonShown = false;

struct CheckBox {
    int id;
    Relaxed<std::uint32_t>& setting;
};

// The check boxes in the order in which they are filled and read back.
const CheckBox checkBoxes[] = {
    {IDC_HIDE_ICON, settings.HideIcon}, {IDC_ACTIVE_BEHIND, settings.ActiveBehindWnd},
    {IDC_HUNGER, settings.FeelHunger},  {IDC_ADULT, settings.Adult},
    {IDC_DRAW, settings.Draw},          {IDC_FLY, settings.FlyOverWindow},
};

// The hotkey, the start at log-on and the capture box.
void InitProgramControls() {
    // A key without Ctrl or Alt (a plain letter, or one with Shift only)
    // would be taken from every program the user types into: the control
    // adds Ctrl+Alt to it.
    SendDlgItemMessageW(SettingsDialog, IDC_HOTKEY, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S,
                        MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    SendDlgItemMessageW(SettingsDialog, IDC_HOTKEY, HKM_SETHOTKEY,
                        static_cast<WPARAM>(settings.HideHotkey.Load() & 0xFFFFu), 0);

    startAtLogonShown = StartsAtLogon();
    CheckDlgButton(SettingsDialog, IDC_START_AT_LOGON, startAtLogonShown ? BST_CHECKED : BST_UNCHECKED);

    // After a refusal the box stays open to another try, unticked as the
    // herd is, and its note says why.
    const bool canExclude = CaptureExclusion() != nullptr;
    const bool refused = canExclude && CaptureExclusionRefused();
    CheckDlgButton(SettingsDialog, IDC_HIDE_FROM_CAPTURE,
                   canExclude && !refused && settings.HideFromCapture ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(SettingsDialog, IDC_HIDE_FROM_CAPTURE), canExclude);
    if (refused) SetDlgItemTextW(SettingsDialog, IDC_CAPTURE_NOTE, CaptureRefusedNote);
    ShowWindow(GetDlgItem(SettingsDialog, IDC_CAPTURE_NOTE), canExclude && !refused ? SW_HIDE : SW_SHOW);
}

void InitSettingsDialog() {
    // The template's layout is kept before the centring can move the dialog
    // onto a monitor of another scale; then laid out for the scale of the
    // monitor it is centred on, centred again when that resized it, and
    // kept in that monitor's work area.
    RecordDialogLayout(SettingsDialog, 0);
    CenterWindow(SettingsDialog, GetDesktopWindow());
    FitDialogToMonitor(SettingsDialog, 0);
    CenterWindow(SettingsDialog, GetDesktopWindow());
    KeepDialogInWorkArea(SettingsDialog);
    SetForegroundWindow(SettingsDialog);
    SetDlgItemInt(SettingsDialog, IDC_INTERVAL, settings.Interval, FALSE);

    CountSlider.Attach(SettingsDialog, IDC_COUNT);
    CountSlider.SetRange(1, static_cast<int>(MaxNumberOfScurrik));
    CountSlider.SetPageSize(5);
    CountSlider.SetPos(static_cast<int>(settings.NumberOfScurrik.Load()));

    SmellSlider.Attach(SettingsDialog, IDC_SMELL);
    SmellSlider.SetRange(1, 10);
    SmellSlider.SetPageSize(5);
    SmellSlider.SetPos(static_cast<int>(settings.SenseOfSmell.Load()));

    for (const CheckBox& box : checkBoxes) {
        CheckDlgButton(SettingsDialog, box.id, box.setting ? BST_CHECKED : BST_UNCHECKED);
    }
    InitProgramControls();
}

// Decimal digits, with blanks around them at most. GetDlgItemInt alone is
// not trusted with the rest: some implementations take "-5" for 4294967291,
// as the C library's strtoul does, or "12a" for 12.
bool IsUnsignedNumberText(const wchar_t* text) {
    while (*text == L' ') ++text;
    const wchar_t* digits = text;
    while (*text >= L'0' && *text <= L'9') ++text;
    const bool any = text != digits;
    while (*text == L' ') ++text;
    return any && *text == 0;
}

// Not an unsigned number (empty, letters, a minus sign, too large): 500;
// 0: 1. The workers divide by the interval, so it is stored once, already
// corrected.
std::uint32_t ReadInterval() {
    BOOL isNumber = FALSE;
    const UINT typed = GetDlgItemInt(SettingsDialog, IDC_INTERVAL, &isNumber, FALSE);
    wchar_t text[64] = {};
    GetDlgItemTextW(SettingsDialog, IDC_INTERVAL, text, 64);
    if (!isNumber || !IsUnsignedNumberText(text)) return IntervalForBadText;
    return typed == 0 ? 1u : typed;
}

// The tray follows HideIcon when it changed; before the icon goes the user
// is told how to bring it back.
void ApplyHideIcon(std::uint32_t previous) {
    const std::uint32_t hide = settings.HideIcon;
    if (hide == previous) return;
    if (hide) {
        MessageBoxW(SettingsDialog, RemoveTrayText, RemoveTrayCaption, MB_OK);
        RemoveTray();
    } else {
        ShowTray();
    }
}

// The bread is shown where it was dragged last while the creatures feel
// hunger, and hidden otherwise; on every OK, changed or not.
// While the herd is hidden the bread only waits to come back with it, or not.
void ApplyFeelHunger() {
    if (BreadWaitsForReturn(settings.FeelHunger != 0)) return;
    ShowBread(settings.FeelHunger != 0);
}

// The Run value follows the box when the user changed it; a failure, or an
// entry that the system's list keeps turned off, is said.
void ApplyStartAtLogon() {
    const bool wanted = IsDlgButtonChecked(SettingsDialog, IDC_START_AT_LOGON) == BST_CHECKED;
    if (wanted == startAtLogonShown) return;
    if (!(wanted ? EnableStartAtLogon() : DisableStartAtLogon())) {
        MessageBoxW(SettingsDialog, StartAtLogonFailedText, StartAtLogonCaption, MB_OK | MB_ICONWARNING);
    } else if (wanted && StartAtLogonTurnedOff()) {
        MessageBoxW(SettingsDialog, StartAtLogonTurnedOffText, StartAtLogonCaption,
                    MB_OK | MB_ICONINFORMATION);
    }
}

// The hotkey as the control gives it: a key with its modifiers, or 0 for
// none (modifiers alone are no hotkey).
std::uint32_t ReadHotkey() {
    const std::uint32_t hotkey = static_cast<std::uint32_t>(
        SendDlgItemMessageW(SettingsDialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
    return (hotkey & 0xFFu) ? hotkey : 0u;
}

// Registered anew only when the user chose another key: a key that another
// program holds is said then, and the program runs on without it (an OK
// that changed only the count says nothing of a key held since start-up).
void ApplyHotkey(std::uint32_t previous) {
    if (settings.HideHotkey == previous) return;
    if (!ApplyHideHotkey(MainWindow)) {
        MessageBoxW(SettingsDialog, HotkeyTakenText, HotkeyCaption, MB_OK | MB_ICONINFORMATION);
    }
}

// OK: the order matters, as the workers read the settings while they change.
void AcceptSettings() {
    settings.Interval = ReadInterval();

    settings.NumberOfScurrik = static_cast<std::uint32_t>(CountSlider.GetPos());
    settings.SenseOfSmell = static_cast<std::uint32_t>(SmellSlider.GetPos());

    const std::uint32_t previousHideIcon = settings.HideIcon;
    for (const CheckBox& box : checkBoxes) {
        box.setting = IsDlgButtonChecked(SettingsDialog, box.id) == BST_CHECKED ? 1u : 0u;
    }
    const std::uint32_t previousHotkey = settings.HideHotkey;
    settings.HideHotkey = ReadHotkey();
    // A disabled box (no capture exclusion on this system) keeps the stored
    // choice for a system that has it.
    if (IsWindowEnabled(GetDlgItem(SettingsDialog, IDC_HIDE_FROM_CAPTURE))) {
        settings.HideFromCapture =
            IsDlgButtonChecked(SettingsDialog, IDC_HIDE_FROM_CAPTURE) == BST_CHECKED ? 1u : 0u;
    }

    SaveSettings();
    SmellRadiusSq = ComputeSmellRadiusSq();
    ApplyCreatureCount();
    ApplyHideIcon(previousHideIcon);
    ApplyFeelHunger();
    // The system may refuse a window although it offers the call: the choice
    // goes off (the herd shows in captures, and the box says so from now on)
    // and the user is told, once for this OK.
    if (!ApplyCaptureExclusion()) {
        settings.HideFromCapture = 0;
        SaveSettings();
        SayCaptureRefused(SettingsDialog);
    }
    ApplyStartAtLogon();
    ApplyHotkey(previousHotkey);
    EndDialog(SettingsDialog, 1);
}

}  // namespace

void SayCaptureRefused(HWND owner) {
    MessageBoxW(owner, CaptureFailedText, CaptureCaption, MB_OK | MB_ICONWARNING);
}

namespace {

// Exit: the controls are not saved; the dialog closes before the shutdown.
void ExitProgram() {
    EndDialog(SettingsDialog, 0);
    StartShutdown();
}

INT_PTR OnInitDialog() {
    InitSettingsDialog();
    return TRUE;
}

// Compared on the whole wParam, as the buttons send it.
INT_PTR OnCommand(WPARAM wParam) {
    switch (wParam) {
    case IDOK:
        AcceptSettings();
        return TRUE;
    case IDCANCEL:  // also Escape and the close box
        EndDialog(SettingsDialog, 0);
        return TRUE;
    case IDC_EXIT:
        ExitProgram();
        return TRUE;
    default:
        return FALSE;
    }
}

// Moved to a monitor of another scale: the system's rectangle, the font and
// the layout of the new scale.
INT_PTR OnDpiChanged(WPARAM wParam, LPARAM lParam) {
    // The system's message has a rectangle and a scale; a stray one without
    // either is ignored, and not handed to the dialog manager either.
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (!suggested || LOWORD(wParam) == 0) return TRUE;
    OnDialogDpiChanged(SettingsDialog, LOWORD(wParam), *suggested);
    return TRUE;
}

// The user's move of the dialog begins or ends: a change of scale meanwhile
// leaves it under the pointer, the end brings it into the work area.
INT_PTR OnMoveLoop(bool entering) {
    OnDialogMoveLoop(SettingsDialog, entering);
    return FALSE;
}

// About to move to a monitor of another scale: the size of the layout there.
INT_PTR OnGetDpiScaledSize(WPARAM wParam, LPARAM lParam) {
    return AnswerDpiScaledSize(SettingsDialog, wParam, lParam);
}

// The controls are gone: the font of the scale goes with the layout.
INT_PTR OnNcDestroy() {
    ReleaseDialogScale(SettingsDialog);
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK SettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SettingsDialog = window;
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(wParam);
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        return OnMoveLoop(message == WM_ENTERSIZEMOVE);
    case GetDpiScaledSizeMsg:
        return OnGetDpiScaledSize(wParam, lParam);
    case WM_DPICHANGED:
        return OnDpiChanged(wParam, lParam);
    case WM_NCDESTROY:
        return OnNcDestroy();
    default:
        return FALSE;
    }
}
