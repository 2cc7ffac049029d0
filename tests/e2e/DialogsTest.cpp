// The settings dialog and the About box of the real program, opened the
// ways a user opens them and operated from outside: the count, the interval,
// the tray and hunger boxes, OK, Cancel and Exit, against the creature
// windows, the tray, the bread and the registry.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "res/resource.h"

namespace {

using namespace e2e;

// Asked of the control itself: GetWindowText of another process's window
// answers only the text the system keeps, which an edit control leaves empty.
std::wstring Text(HWND window) {
    wchar_t text[512] = {};
    SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return text;
}

class Dialogs : public ProgramTest {
protected:
    // The program's visible dialogs with this caption.
    std::vector<HWND> DialogsNamed(const wchar_t* caption) const {
        return ProgramDialogs(program.ProcessId(), caption);
    }
    HWND WaitDialog(const wchar_t* caption) const {
        return WaitProgramDialog(program.ProcessId(), caption, 10000);
    }
    bool WaitGone(const wchar_t* caption) const {
        return WaitProgramDialogGone(program.ProcessId(), caption, 10000);
    }

    // As a second copy asks for it: the dialog without an owner.
    HWND OpenSettings() {
        PostMessageW(MainWindow(), OpenSettingsMsg, 0, 0);
        return WaitDialog(L"设置");
    }

    // Presses a button the way a click does (posted: the dialog may go on
    // into a message box before it answers).
    static void Press(HWND dialog, int id) { PressButton(dialog, id); }
    static void SetCheck(HWND dialog, int id, bool checked) {
        SendDlgItemMessageW(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    static void SetSlider(HWND dialog, int id, int position) { SetTrackbar(dialog, id, position); }

    // Changes the count and presses OK.
    void ChangeCount(int count) {
        const HWND dialog = OpenSettings();
        ASSERT_NE(nullptr, dialog);
        SetSlider(dialog, IDC_COUNT, count);
        Press(dialog, IDOK);
        ASSERT_TRUE(WaitGone(L"设置"));
    }

    // Exactly records 0 to count - 1 are out, and stay so for two seconds:
    // a creature that is hidden for a moment and comes back, or one more
    // that hatches late, does not pass for the count.
    static bool CreaturesShown(int count) {
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) expected.push_back(i);
        return HoldsSteadily([&] { return VisibleCreatures() == expected; }, 2000, 60000);
    }
};

std::string Flag(const char* name) {
    std::vector<unsigned char> bytes;
    const DWORD type = GetRaw(name, bytes);
    if (type != REG_SZ || bytes.empty() || bytes.back() != 0) return "(not a REG_SZ)";
    return std::string(bytes.begin(), bytes.end() - 1);
}

TEST_F(Dialogs, TheCountStartsAndStopsCreaturesAndIsSavedWithTheRightTypes) {
    PutDword("NumberOfScurrik", 3);
    PutDword("Interval", 100);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(CreaturesShown(3));

    ChangeCount(8);
    EXPECT_TRUE(CreaturesShown(8)) << "records 3 to 7 start and hatch";
    std::uint32_t value = 0;
    EXPECT_TRUE(GetDword("NumberOfScurrik", value));
    EXPECT_EQ(8u, value);
    EXPECT_TRUE(GetDword("Interval", value));
    EXPECT_EQ(100u, value);
    EXPECT_TRUE(GetDword("SenseOfSmell", value));
    EXPECT_EQ(5u, value);
    // Every flag is written, as "Yes" or "No"; this run had only numbers.
    EXPECT_EQ("No", Flag("HideIcon"));
    EXPECT_EQ("No", Flag("ActiveBehindWnd"));
    EXPECT_EQ("No", Flag("FeelHunger"));
    EXPECT_EQ("No", Flag("Adult"));
    EXPECT_EQ("No", Flag("Draw"));
    EXPECT_EQ("No", Flag("FlyOverWindow"));

    ChangeCount(2);
    EXPECT_TRUE(CreaturesShown(2)) << "records 2 to 7 stop and hide";
    EXPECT_TRUE(GetDword("NumberOfScurrik", value));
    EXPECT_EQ(2u, value);

    // Lowered and raised again at once: the last count wins.
    ChangeCount(12);
    ChangeCount(5);
    ChangeCount(9);
    EXPECT_TRUE(CreaturesShown(9));
    PostMessageW(MainWindow(), WM_COMMAND, SC_CLOSE, 0);
    EXPECT_EQ(0, program.WaitExit(15000));
}

TEST_F(Dialogs, TheIntervalTextBecomesAValidInterval) {
    PutDword("NumberOfScurrik", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const struct {
        const wchar_t* text;
        std::uint32_t interval;
    } cases[] = {{L"letters", 500}, {L"0", 1}, {L"250", 250}};
    for (const auto& c : cases) {
        const HWND dialog = OpenSettings();
        ASSERT_NE(nullptr, dialog);
        SetDlgItemTextW(dialog, IDC_INTERVAL, c.text);
        Press(dialog, IDOK);
        ASSERT_TRUE(WaitGone(L"设置"));
        std::uint32_t stored = 0;
        EXPECT_TRUE(GetDword("Interval", stored));
        EXPECT_EQ(c.interval, stored);
        const HWND again = OpenSettings();
        EXPECT_EQ(std::to_wstring(c.interval), Text(GetDlgItem(again, IDC_INTERVAL)));
        Press(again, IDCANCEL);
        ASSERT_TRUE(WaitGone(L"设置"));
    }
}

TEST_F(Dialogs, CancelChangesNothing) {
    PutDword("NumberOfScurrik", 4);
    PutDword("Interval", 100);  // they hatch sooner
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(CreaturesShown(4));
    const HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    SetDlgItemTextW(dialog, IDC_INTERVAL, L"42");
    SetSlider(dialog, IDC_COUNT, 1);
    SetCheck(dialog, IDC_HUNGER, false);
    SetCheck(dialog, IDC_HIDE_ICON, true);
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_TRUE(DialogsNamed(L"删除托盘图标").empty());
    std::vector<unsigned char> bytes;
    EXPECT_EQ(0u, GetRaw("HideIcon", bytes)) << "nothing is saved";
    std::uint32_t interval = 0;
    EXPECT_TRUE(GetDword("Interval", interval));
    EXPECT_EQ(100u, interval);
    EXPECT_EQ(4u, [] { std::uint32_t v = 0; GetDword("NumberOfScurrik", v); return v; }());
    EXPECT_TRUE(CreaturesShown(4));
    EXPECT_TRUE(Visible(BreadWindow()));
    EXPECT_TRUE(ShellHoldsProgramIcon());
}

TEST_F(Dialogs, ExitWithChangedControlsSavesNothingAndEndsTheProgram) {
    PutDword("NumberOfScurrik", 6);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    SetDlgItemTextW(dialog, IDC_INTERVAL, L"42");
    SetSlider(dialog, IDC_COUNT, 15);
    SetCheck(dialog, IDC_FLY, true);
    Press(dialog, IDC_EXIT);
    EXPECT_EQ(0, program.WaitExit(15000));
    std::uint32_t count = 0;
    EXPECT_TRUE(GetDword("NumberOfScurrik", count));
    EXPECT_EQ(6u, count);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(0u, GetRaw("Interval", bytes));
    EXPECT_EQ(0u, GetRaw("FlyOverWindow", bytes));
}

BOOL CALLBACK FindWarningText(HWND child, LPARAM found) {
    const std::wstring text = Text(child);
    if (text.find(L"托盘") != std::wstring::npos) *reinterpret_cast<std::wstring*>(found) = text;
    return TRUE;
}

TEST_F(Dialogs, TheTrayBoxWarnsThenTheIconGoesAndASecondStartBringsItBack) {
    PutDword("NumberOfScurrik", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 10000));
    HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    SetCheck(dialog, IDC_HIDE_ICON, true);
    Press(dialog, IDOK);
    const HWND box = WaitDialog(L"删除托盘图标");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(dialog, GetWindow(box, GW_OWNER));
    std::wstring warning;
    EnumChildWindows(box, FindWarningText, reinterpret_cast<LPARAM>(&warning));
    EXPECT_EQ(L"此选项将删除托盘里的图标，\r\n"
              L"如果想重新显示托盘图标，单击“确定”按钮，退出此对话框，\r\n"
              L"然后直接从资源管理器等处再次启动“Scurrik.exe”，\r\n"
              L"然后更改设置即可。",
              warning);
    EXPECT_TRUE(ShellHoldsProgramIcon()) << "the icon stays until the box is closed";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_FALSE(ShellHoldsProgramIcon()) << "the icon goes with the dialog's OK";
    EXPECT_TRUE(WaitFor([] { return TrayWindow() == nullptr; }, 10000)) << "and the tray shows none";
    EXPECT_EQ("Yes", Flag("HideIcon"));

    // As the warning says: start the program again, clear the box.
    Program second;
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(0, second.WaitExit(10000));
    dialog = WaitDialog(L"设置");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(dialog, IDC_HIDE_ICON, BM_GETCHECK, 0, 0));
    SetCheck(dialog, IDC_HIDE_ICON, false);
    Press(dialog, IDOK);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_TRUE(DialogsNamed(L"删除托盘图标").empty());
    EXPECT_TRUE(ShellHoldsProgramIcon()) << "the icon is back with the dialog's OK";
    EXPECT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 10000)) << "and the tray shows it";
    EXPECT_EQ("No", Flag("HideIcon"));
}

TEST_F(Dialogs, TheHungerBoxHidesTheBreadAndShowsItWhereItWasDraggedLast) {
    PutDword("NumberOfScurrik", 0);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const RECT start = WindowRect(BreadWindow());
    const POINT from = {start.left + 5, start.top + 7};
    const POINT to = {from.x + 120, from.y - 60};
    Drag(from, to);
    ASSERT_TRUE(WaitFor([&] { return WindowRect(BreadWindow()).left == start.left + 120; }, 5000));

    HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    SetCheck(dialog, IDC_HUNGER, false);
    Press(dialog, IDOK);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_TRUE(WaitFor([] { return !Visible(BreadWindow()); }, 5000));
    EXPECT_EQ("No", Flag("FeelHunger"));

    dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    SetCheck(dialog, IDC_HUNGER, true);
    Press(dialog, IDOK);
    ASSERT_TRUE(WaitGone(L"设置"));
    ASSERT_TRUE(WaitFor([] { return Visible(BreadWindow()); }, 5000));
    const RECT shown = WindowRect(BreadWindow());
    EXPECT_EQ(start.left + 120, shown.left);
    EXPECT_EQ(start.top - 60, shown.top);
    EXPECT_EQ(23, shown.right - shown.left);
    EXPECT_EQ(23, shown.bottom - shown.top);
}

TEST_F(Dialogs, ASecondStartOpensTheDialogWithoutOwnerAndAThirdOpensNoOther) {
    PutDword("NumberOfScurrik", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    Program second;
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(0, second.WaitExit(10000));
    const HWND dialog = WaitDialog(L"设置");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(nullptr, GetWindow(dialog, GW_OWNER));
    RECT r = WindowRect(dialog);
    EXPECT_EQ((1024 - (r.right - r.left)) / 2, r.left) << "centred on the screen";
    EXPECT_EQ((768 - (r.bottom - r.top)) / 2, r.top);

    Program third;
    ASSERT_TRUE(third.Start());
    EXPECT_EQ(0, third.WaitExit(10000));
    // The menu's Settings is refused too while the dialog is open. Sent, it
    // returns once handled; a dialog it opened would hold it until the time-out.
    DWORD_PTR result = 0;
    EXPECT_NE(0, SendMessageTimeoutW(MainWindow(), WM_SYSCOMMAND, IDM_SETTINGS, 0, SMTO_NORMAL, 5000,
                                     &result))
        << "Settings from the menu opened a dialog";
    // The third copy's request was posted: an About box asked for after it
    // opens only once the request has been handled.
    PostMessageW(MainWindow(), WM_SYSCOMMAND, IDM_ABOUT, 0);
    const HWND about = WaitDialog(L"关于");
    ASSERT_NE(nullptr, about);
    EXPECT_EQ(1u, DialogsNamed(L"设置").size());
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(L"关于"));
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(WaitGone(L"设置"));

    // From the menu, the dialog is the main window's.
    PostMessageW(MainWindow(), WM_SYSCOMMAND, IDM_SETTINGS, 0);
    const HWND owned = WaitDialog(L"设置");
    ASSERT_NE(nullptr, owned);
    EXPECT_EQ(MainWindow(), GetWindow(owned, GW_OWNER));
    Press(owned, IDCANCEL);
    EXPECT_TRUE(WaitGone(L"设置"));
}

TEST_F(Dialogs, TheKeyboardWorksTheDialog) {
    PutDword("NumberOfScurrik", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000));
    // Alt+F ticks the fly box through its access key; Enter is OK.
    INPUT keys[4] = {};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_MENU;
    keys[1].ki.wVk = 'F';
    keys[2].ki.wVk = 'F';
    keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
    keys[3].ki.wVk = VK_MENU;
    keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    ASSERT_TRUE(WaitFor([&] { return SendDlgItemMessageW(dialog, IDC_FLY, BM_GETCHECK, 0, 0) == BST_CHECKED; },
                        5000));
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_EQ("Yes", Flag("FlyOverWindow"));
    // Escape is Cancel.
    const HWND again = OpenSettings();
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == again; }, 5000));
    SetSlider(again, IDC_COUNT, 7);
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitGone(L"设置"));
    std::uint32_t count = 0;
    EXPECT_TRUE(GetDword("NumberOfScurrik", count));
    EXPECT_EQ(1u, count);
}

// Keys pressed together in order and let go in reverse, as a user does.
void PressChord(std::initializer_list<WORD> chord) {
    std::vector<INPUT> keys;
    for (const WORD key : chord) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        down.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
        keys.push_back(down);
    }
    for (auto key = chord.end(); key != chord.begin();) {
        INPUT up = {};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *--key;
        up.ki.wScan = static_cast<WORD>(MapVirtualKeyW(up.ki.wVk, MAPVK_VK_TO_VSC));
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(up);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// The Run value that starts the program at log-on, or "(none)".
std::wstring RunCommand() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return L"(none)";
    }
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, L"Scurrik", nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? data : L"(none)";
}

// By the keyboard, as a user: Alt+L ticks the start at log-on and Enter
// writes the running exe's path in quotes; opened again the box shows it, and
// cleared it removes it. Alt+K takes the hotkey control, where the keys
// pressed become the hide-and-show hotkey.
TEST_F(Dialogs, TheKeyboardSetsTheStartAtLogonAndTheHotkey) {
    PutDword("NumberOfScurrik", 1);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameExW(program.Process(), nullptr, exe, MAX_PATH);
    wchar_t longExe[MAX_PATH] = {};
    GetLongPathNameW(exe, longExe, MAX_PATH);

    HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000));
    PressChord({VK_MENU, 'L'});
    ASSERT_TRUE(WaitFor(
        [&] { return SendDlgItemMessageW(dialog, IDC_START_AT_LOGON, BM_GETCHECK, 0, 0) == BST_CHECKED; },
        5000));
    PressChord({VK_MENU, 'K'});
    ASSERT_TRUE(WaitFor([&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) &&
               info.hwndFocus == GetDlgItem(dialog, IDC_HOTKEY);
    }, 5000));
    PressChord({VK_CONTROL, VK_SHIFT, 'H'});
    ASSERT_TRUE(WaitFor(
        [&] { return SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0) == 0x0348; }, 5000))
        << std::hex << SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0);
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_EQ(L"\"" + std::wstring(longExe) + L"\"", RunCommand());
    std::uint32_t hotkey = 0;
    EXPECT_TRUE(GetDword("HideHotkey", hotkey));
    EXPECT_EQ(0x0348u, hotkey) << "Ctrl+Shift+H";

    dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(dialog, IDC_START_AT_LOGON, BM_GETCHECK, 0, 0));
    EXPECT_EQ(0x0348, SendDlgItemMessageW(dialog, IDC_HOTKEY, HKM_GETHOTKEY, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000));
    PressChord({VK_MENU, 'L'});
    ASSERT_TRUE(WaitFor(
        [&] { return SendDlgItemMessageW(dialog, IDC_START_AT_LOGON, BM_GETCHECK, 0, 0) == BST_UNCHECKED; },
        5000));
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitGone(L"设置"));
    EXPECT_EQ(L"(none)", RunCommand());
}

TEST_F(Dialogs, TheAboutBoxShowsTheIconAndNameAndClosesWithOkOrEscape) {
    PutDword("NumberOfScurrik", 0);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    for (const WPARAM command : {WPARAM{IDOK}, WPARAM{IDCANCEL}}) {
        PostMessageW(MainWindow(), WM_SYSCOMMAND, IDM_ABOUT, 0);
        const HWND about = WaitDialog(L"关于");
        ASSERT_NE(nullptr, about);
        EXPECT_EQ(MainWindow(), GetWindow(about, GW_OWNER));
        const RECT r = WindowRect(about);
        EXPECT_EQ((1024 - (r.right - r.left)) / 2, r.left);
        EXPECT_EQ((768 - (r.bottom - r.top)) / 2, r.top);
        bool named = false;
        for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (Text(c) == L"Scurrik") named = true;
        }
        EXPECT_TRUE(named);
        const HWND icon = GetWindow(GetWindow(about, GW_CHILD), GW_HWNDLAST);
        EXPECT_NE(0, SendMessageW(icon, STM_GETICON, 0, 0)) << "the program's icon";
        PostMessageW(about, WM_COMMAND, command, 0);
        EXPECT_TRUE(WaitGone(L"关于"));
    }
}

// The manifest asks for the version 6 common controls, which the system
// keeps apart from the old ones (side by side).
TEST_F(Dialogs, TheProgramUsesTheThemedCommonControls) {
    PutDword("NumberOfScurrik", 0);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const HWND dialog = OpenSettings();
    ASSERT_NE(nullptr, dialog);
    HMODULE modules[512] = {};
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcessModules(program.Process(), modules, sizeof modules, &bytes));
    std::wstring comctl;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameExW(program.Process(), modules[i], path, MAX_PATH);
        std::wstring lower(path);
        for (wchar_t& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
        if (lower.find(L"comctl32.dll") != std::wstring::npos) comctl = lower;
    }
    EXPECT_NE(std::wstring::npos, comctl.find(L"common-controls_6595b64144ccf1df_6.")) << comctl.c_str();
    Press(dialog, IDCANCEL);
}

}  // namespace
