// The settings dialog with its real procedure and the program's template:
// what it shows, what OK stores, saves and applies, what Cancel and Exit
// leave alone.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "DialogTestSupport.h"
#include "SettingsFixture.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "sim/Scurrik.h"
#include "sim/World.h"

#include "res/resource.h"

namespace {

using SettingsDialogTest = SettingsFixture;

// Drives the settings dialog through its real procedure and checks what each button does to the
// global settings, the registry, and the creature, bread and tray state. A test usually fills the
// globals, creates the dialog, changes its controls, clicks a button and reads the state back. The
// globals must be set before the dialog is created, because it shows what they hold at that
// moment. Two helper threads press buttons while the test thread sits in a modal loop, and the
// Exit test runs in a child process. Values lists the settings in the order used by its positional
// initialisers.
struct Values {
    std::uint32_t interval, count, smell, hideIcon, activeBehind, hunger, adult, draw, fly;
};

// Fills only the globals; nothing reaches the registry, so a stored value found later was written
// by the dialog.
void Store(const Values& v) {
    settings.Interval = v.interval;
    settings.NumberOfScurrik = v.count;
    settings.SenseOfSmell = v.smell;
    settings.HideIcon = v.hideIcon;
    settings.ActiveBehindWnd = v.activeBehind;
    settings.FeelHunger = v.hunger;
    settings.Adult = v.adult;
    settings.Draw = v.draw;
    settings.FlyOverWindow = v.fly;
}

void ExpectSettings(const Values& v) {
    EXPECT_EQ(v.interval, settings.Interval);
    EXPECT_EQ(v.count, settings.NumberOfScurrik);
    EXPECT_EQ(v.smell, settings.SenseOfSmell);
    EXPECT_EQ(v.hideIcon, settings.HideIcon);
    EXPECT_EQ(v.activeBehind, settings.ActiveBehindWnd);
    EXPECT_EQ(v.hunger, settings.FeelHunger);
    EXPECT_EQ(v.adult, settings.Adult);
    EXPECT_EQ(v.draw, settings.Draw);
    EXPECT_EQ(v.fly, settings.FlyOverWindow);
}

// The message can be replaced by another trackbar query that takes no parameters, such as
// TBM_GETRANGEMAX for the upper limit.
int SliderValue(const ModelessDialog& dialog, int id, UINT message = TBM_GETPOS) {
    return static_cast<int>(SendMessageW(dialog.Item(id), message, 0, 0));
}

TEST_F(SettingsDialogTest, OpensCentredWithTheCurrentSettings) {
    // The smell and all the flags except fly differ from the loaded defaults, so a dialog that
    // ignored the globals would fail the checks below.
    Store({750, 13, 3, 1, 0, 0, 1, 1, 0});
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    EXPECT_EQ(dialog.Window(), SettingsDialog);

    EXPECT_EQ(L"750", dialog.Text(IDC_INTERVAL));
    EXPECT_EQ(13, SliderValue(dialog, IDC_COUNT));
    EXPECT_EQ(1, SliderValue(dialog, IDC_COUNT, TBM_GETRANGEMIN));
    EXPECT_EQ(20, SliderValue(dialog, IDC_COUNT, TBM_GETRANGEMAX));
    EXPECT_EQ(5, SliderValue(dialog, IDC_COUNT, TBM_GETPAGESIZE));
    EXPECT_EQ(3, SliderValue(dialog, IDC_SMELL));
    EXPECT_EQ(1, SliderValue(dialog, IDC_SMELL, TBM_GETRANGEMIN));
    EXPECT_EQ(10, SliderValue(dialog, IDC_SMELL, TBM_GETRANGEMAX));
    EXPECT_EQ(5, SliderValue(dialog, IDC_SMELL, TBM_GETPAGESIZE));
    EXPECT_TRUE(dialog.Checked(IDC_HIDE_ICON));
    EXPECT_FALSE(dialog.Checked(IDC_ACTIVE_BEHIND));
    EXPECT_FALSE(dialog.Checked(IDC_HUNGER));
    EXPECT_TRUE(dialog.Checked(IDC_ADULT));
    EXPECT_TRUE(dialog.Checked(IDC_DRAW));
    EXPECT_FALSE(dialog.Checked(IDC_FLY));

    RECT placed = {};
    GetWindowRect(dialog.Window(), &placed);
    // The expected place is worked out for a screen of 1024 by 768, with integer division: a
    // dialog 401 pixels wide has to start at (1024 - 401) / 2 = 311.
    EXPECT_EQ((1024 - (placed.right - placed.left)) / 2, placed.left);
    EXPECT_EQ((768 - (placed.bottom - placed.top)) / 2, placed.top);
}

TEST_F(SettingsDialogTest, IntervalTextBecomesAValidInterval) {
    // Zero is raised to 1, and blanks around a number are ignored. Anything else that is not plain
    // digits fitting 32 bits gives 500: empty text, letters, a sign even in "+7" or "-0", or
    // 4294967296, which is one more than the largest value. 4000000000 is kept, so the number is
    // not treated as signed.
    const struct {
        const wchar_t* text;
        std::uint32_t interval;
    } cases[] = {
        {L"250", 250}, {L"1", 1}, {L"0", 1}, {L"", 500}, {L"abc", 500}, {L"-5", 500}, {L"-0", 500}, {L" 42 ", 42}, {L"+7", 500},
        {L"12a", 500}, {L"4000000000", 4000000000u}, {L"4294967296", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        // OK closes the dialog, so each case needs a new one. The settings carry over between
        // cases: "" follows a stored 1 and "+7" a stored 42, which shows that 500 is really set
        // and is not the old value left standing.
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetText(IDC_INTERVAL, c.text);
        dialog.Click(IDOK);
        EXPECT_EQ(c.interval, settings.Interval);
        DWORD stored = 0;
        EXPECT_TRUE(ReadDword("Interval", &stored));
        EXPECT_EQ(c.interval, stored);
    }
}

TEST_F(SettingsDialogTest, OkStoresSavesAndClosesWithEveryValueTyped) {
    StartCreatures(10);
    settings.Interval = 500;
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    dialog.SetText(IDC_INTERVAL, L"300");
    // StartCreatures has already stored a count of 10, so this position means no change in the
    // number of creatures.
    dialog.SetSlider(IDC_COUNT, 10);
    dialog.SetSlider(IDC_SMELL, 8);
    dialog.SetCheck(IDC_ACTIVE_BEHIND, false);
    dialog.SetCheck(IDC_HUNGER, true);
    dialog.SetCheck(IDC_ADULT, true);
    dialog.SetCheck(IDC_DRAW, false);
    dialog.SetCheck(IDC_FLY, true);

    dialog.Click(IDOK);

    EXPECT_TRUE(dialog.Closed());
    // The hide icon box is the one not touched above; its 0 is the loaded default passing through
    // OK unchanged.
    ExpectSettings({300, 10, 8, 0, 0, 1, 1, 0, 1});
    const struct {
        const char* name;
        DWORD value;
    } numbers[] = {{"Interval", 300}, {"NumberOfScurrik", 10}, {"SenseOfSmell", 8}};
    for (const auto& n : numbers) {
        DWORD stored = 0;
        EXPECT_TRUE(ReadDword(n.name, &stored)) << n.name << " is a REG_DWORD";
        EXPECT_EQ(n.value, stored) << n.name;
    }
    // Flags are stored as the texts Yes and No, unlike the three numbers above, so both the type
    // and the spelling are part of the registry format.
    const struct {
        const char* name;
        const char* text;
    } flags[] = {{"HideIcon", "No"}, {"ActiveBehindWnd", "No"}, {"FeelHunger", "Yes"},
                 {"Adult", "Yes"},   {"Draw", "No"},            {"FlyOverWindow", "Yes"}};
    for (const auto& f : flags) {
        std::string stored;
        EXPECT_TRUE(ReadText(f.name, &stored)) << f.name << " is a REG_SZ";
        EXPECT_EQ(f.text, stored) << f.name;
    }
    EXPECT_TRUE(RunningExactly(10)) << "an unchanged count leaves the creatures as they are";
}

TEST_F(SettingsDialogTest, OkSetsTheSmellRadiusFromTheScreenWidth) {
    const struct {
        int smell;
        // The radius is the smell in tenths of a 1024 pixel width, cut to a whole number before it
        // is squared: smell 3 gives 3 * 1024 / 10 = 307, then 307 * 307 = 94249. The first case is
        // the default smell, so the radius has to be set even when the slider has not moved.
        std::uint32_t radiusSq;
    } cases[] = {{5, 262144}, {1, 102 * 102}, {10, 1024 * 1024}, {3, 307 * 307}};
    for (const auto& c : cases) {
        // Cleared so that a radius left by an earlier case cannot pass for this one.
        SmellRadiusSq = 0;
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetSlider(IDC_SMELL, c.smell);
        dialog.Click(IDOK);
        EXPECT_EQ(c.radiusSq, SmellRadiusSq) << "smell " << c.smell;
    }
}

TEST_F(SettingsDialogTest, CancelAndTheCloseBoxChangeNothing) {
    StartCreatures(4);
    // The interval comes from SetUp and the count from StartCreatures; the rest are the defaults
    // loaded from the empty key.
    const Values before = {3600000, 4, 5, 0, 1, 1, 0, 0, 0};
    ExpectSettings(before);
    // The ids of the first and last worker. If they are the same afterwards, the threads were
    // kept, not stopped and started again with the same count.
    const DWORD workers[] = {WorkerId(0), WorkerId(3)};
    // Shown first, because the hunger box is cleared below: if Cancel applied that change, the
    // bread would disappear.
    ShowWindow(BreadWindow, SW_SHOWNOACTIVATE);
    const UINT closings[] = {0, WM_CLOSE};  // the Cancel button, the close box
    for (const UINT closing : closings) {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetText(IDC_INTERVAL, L"42");
        dialog.SetSlider(IDC_COUNT, 9);
        dialog.SetSlider(IDC_SMELL, 1);
        dialog.SetCheck(IDC_HIDE_ICON, true);
        dialog.SetCheck(IDC_HUNGER, false);
        dialog.SetCheck(IDC_FLY, true);
        if (closing) {
            SendMessageW(dialog.Window(), closing, 0, 0);  // posts Cancel
        } else {
            dialog.Click(IDCANCEL);
        }
        // After WM_CLOSE the dialog is still open, since its Cancel is only waiting in the queue.
        // The loop pumps until that message has been handled.
        EXPECT_TRUE(PumpUntil([&dialog] { return dialog.Closed(); }));
        ExpectSettings(before);
        DWORD stored = 0;
        EXPECT_FALSE(ReadDword("Interval", &stored)) << "nothing saved";
        EXPECT_TRUE(RunningExactly(4));
        EXPECT_EQ(workers[0], WorkerId(0));
        EXPECT_EQ(workers[1], WorkerId(3));
        EXPECT_TRUE(IsWindowVisible(BreadWindow));
    }
}

TEST_F(SettingsDialogTest, OnlyTheThreeButtonsAreHandled) {
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    const HWND window = dialog.Window();
    // The procedure is called directly, so its return value can be checked: FALSE means that it
    // left the message unhandled.
    EXPECT_FALSE(SettingsDialogProc(window, WM_COMMAND, MAKEWPARAM(IDC_INTERVAL, EN_CHANGE), 0));
    EXPECT_FALSE(SettingsDialogProc(window, WM_COMMAND, IDC_HUNGER, 0));
    // Compared on the whole wParam: an OK with a notification code is not OK.
    EXPECT_FALSE(SettingsDialogProc(window, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0));
    EXPECT_FALSE(SettingsDialogProc(window, WM_TIMER, 0, 0));
    EXPECT_FALSE(dialog.Closed());
    DWORD stored = 0;
    EXPECT_FALSE(ReadDword("Interval", &stored));
}

TEST_F(SettingsDialogTest, TheHungerBoxHidesAndShowsTheBreadWhereItWasDraggedLast) {
    SetWindowPos(BreadWindow, HWND_BOTTOM, 100, 100, 23, 23, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The window lies at 100, 100 while BreadPos says otherwise, so the position checks below can
    // tell which of the two the dialog uses.
    BreadPos.x = 300;
    BreadPos.y = 200;
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetCheck(IDC_HUNGER, false);
        dialog.Click(IDOK);
    }
    EXPECT_FALSE(IsWindowVisible(BreadWindow));
    BreadPos.x = 640;  // dragged while hidden is impossible, but where it lies counts
    BreadPos.y = 480;
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetCheck(IDC_HUNGER, true);
        dialog.Click(IDOK);
    }
    EXPECT_TRUE(IsWindowVisible(BreadWindow));
    RECT bread = {};
    GetWindowRect(BreadWindow, &bread);
    // The place comes from the BreadPos set while the window was hidden, and the size stays at 23
    // by 23.
    EXPECT_EQ(640, bread.left);
    EXPECT_EQ(480, bread.top);
    EXPECT_EQ(23, bread.right - bread.left);
    EXPECT_EQ(23, bread.bottom - bread.top);

    // Every OK places the bread again, changed or not.
    SetWindowPos(BreadWindow, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.Click(IDOK);
    }
    GetWindowRect(BreadWindow, &bread);
    EXPECT_EQ(640, bread.left);
}

// Closes the warning box of the tray check box from another thread, and
// notes what it said and whether the tray was still shown meanwhile (asked
// on the dialog's own thread, through a message to its window).
class WarningBoxCloser {
public:
    // The thread starts in the body because stop and seen are declared after watcher. Started from
    // the initialiser list, Watch could read them before they are initialised.
    explicit WarningBoxCloser(HWND probe) : probeWindow(probe) {
        watcher = std::thread([this] { Watch(); });
    }
    // The thread uses this object's fields, so it must have ended before they are destroyed;
    // joining without setting stop first would wait forever.
    ~WarningBoxCloser() {
        stop = true;
        watcher.join();
    }
    // Call this before reading text, caption or owner. They are plain fields written by the
    // watcher, and the atomic count is raised only after them.
    int boxes() const { return seen; }
    std::wstring text;
    std::wstring caption;
    HWND owner = nullptr;

private:
    // Only an exact match is kept, so the icon and the button are passed over. If text is still
    // empty afterwards, no child of the box showed the expected wording.
    static BOOL CALLBACK CollectText(HWND child, LPARAM self) {
        wchar_t buffer[512] = {};
        GetWindowTextW(child, buffer, 512);
        if (std::wstring(buffer) == RemoveTrayText) reinterpret_cast<WarningBoxCloser*>(self)->text = buffer;
        return TRUE;
    }
    void Watch() {
        while (!stop) {
            // Message boxes share the class #32770 with ordinary dialogs, the settings dialog
            // included, so the caption is what picks out the warning.
            HWND box = FindWindowW(L"#32770", RemoveTrayCaption);
            if (box && IsWindowVisible(box)) {
                caption = RemoveTrayCaption;
                owner = GetWindow(box, GW_OWNER);
                EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(this));
                // Blocks until the test thread has answered from inside the box's modal loop. It
                // has to come before the OK below, or the tray could be gone by the time it is
                // looked at.
                SendMessageW(probeWindow, WM_APP, 0, 0);
                ++seen;
                // Posted after the count is raised, so the count is complete when the dialog's
                // click returns. The wait that follows keeps the same box from being counted
                // twice.
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                while (IsWindow(box) && IsWindowVisible(box) && !stop) Sleep(5);
            }
            Sleep(5);
        }
    }
    HWND probeWindow;
    std::thread watcher;
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
};

// On the test thread, inside the box's modal loop: was the tray there?
bool trayShownDuringBox = false;
// Runs on the thread that created the probe window, so TrayShown is read there and not from the
// watcher.
LRESULT CALLBACK TrayProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        trayShownDuringBox = TrayShown;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(SettingsDialogTest, TheTrayBoxWarnsBeforeTheIconGoesAndBringsItBack) {
    WNDCLASSW probeClass = {};
    probeClass.lpfnWndProc = TrayProbeProc;
    probeClass.hInstance = GetModuleHandleW(nullptr);
    probeClass.lpszClassName = L"DialogTestTrayProbe";
    RegisterClassW(&probeClass);
    // A message-only window is never shown and is enough here, since it only has to receive
    // WM_APP.
    const HWND probe = CreateWindowExW(0, L"DialogTestTrayProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowTray();
    ASSERT_TRUE(TrayShown);
    {
        WarningBoxCloser closer(probe);
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetCheck(IDC_HIDE_ICON, true);
        dialog.Click(IDOK);  // returns once the box is closed
        EXPECT_EQ(1, closer.boxes());
        EXPECT_EQ(RemoveTrayText, closer.text) << "the four lines, joined by CR LF";
        EXPECT_EQ(dialog.Window(), closer.owner);
        EXPECT_TRUE(trayShownDuringBox) << "the icon goes after the box is closed";
        EXPECT_FALSE(TrayShown);
        EXPECT_EQ(1u, settings.HideIcon);
    }
    {
        // A closer runs here too, though no box is expected: a stray one would be counted and
        // dismissed instead of blocking the click.
        WarningBoxCloser closer(probe);
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        EXPECT_TRUE(dialog.Checked(IDC_HIDE_ICON));
        dialog.Click(IDOK);  // unchanged: nothing
        EXPECT_FALSE(TrayShown);
        // The OK above has closed the first dialog, so clearing the box needs a new one.
        ModelessDialog again(L"CONFIGBOX", SettingsDialogProc);
        again.SetCheck(IDC_HIDE_ICON, false);
        again.Click(IDOK);
        EXPECT_TRUE(TrayShown);
        EXPECT_EQ(0, closer.boxes()) << "no warning unless the icon goes";
    }
    // The closer compares the box with RemoveTrayText itself, so only this literal copy would
    // notice a change in the wording.
    const std::wstring lines[] = {
        L"此选项将删除托盘里的图标，",
        L"如果想重新显示托盘图标，单击“确定”按钮，退出此对话框，",
        L"然后直接从资源管理器等处再次启动“Scurrik.exe”，",
        L"然后更改设置即可。",
    };
    EXPECT_EQ(lines[0] + L"\r\n" + lines[1] + L"\r\n" + lines[2] + L"\r\n" + lines[3], RemoveTrayText);
    EXPECT_EQ(std::wstring(L"删除托盘图标"), RemoveTrayCaption);
    // Both closers have been joined by now, so no thread can still send to the probe.
    DestroyWindow(probe);
}

// A modal run, as the program opens the dialog: the result is 1 after OK
// and 0 after Cancel.
struct ModalRun {
    // DialogBoxParamW does not return until the dialog ends, so a second thread has to press the
    // button. It finds the dialog by its caption, which requires that no other settings dialog is
    // open.
    static INT_PTR Run(WPARAM command) {
        std::thread presser([command] {
            HWND dialog = nullptr;
            WaitUntil([&dialog] { return (dialog = FindWindowW(L"#32770", L"设置")) != nullptr; });
            // The dialog may be found before it has finished its set-up; a posted command waits in
            // the queue until the modal loop reads it.
            PostMessageW(dialog, WM_COMMAND, command, 0);
        });
        const INT_PTR result = DialogBoxParamW(ProgramResources(), L"CONFIGBOX", nullptr, SettingsDialogProc, 0);
        presser.join();
        return result;
    }
};

TEST_F(SettingsDialogTest, ModalDialogEndsWithOneAfterOkAndZeroAfterCancel) {
    EXPECT_EQ(1, ModalRun::Run(IDOK));
    EXPECT_EQ(0, ModalRun::Run(IDCANCEL));
}

// Exit ends the program for good, so it runs in a child process.
TEST_F(SettingsDialogTest, ExitSavesNothingAndStartsTheShutdown) {
    // The parent runs this test and skips the one below, while the child is started with a filter
    // that names only the suite below.
    if (IsChildTestRun()) GTEST_SKIP() << "run by the parent";
    EXPECT_EQ(0u, RunChildTests(L"SettingsDialogExit.*"));
}

using SettingsDialogExit = SettingsFixture;

TEST_F(SettingsDialogExit, InChildProcess) {
    if (!IsChildTestRun()) GTEST_SKIP() << "runs in a child process of its own";
    StartCreatures(6);
    const Values before = {3600000, 6, 5, 0, 1, 1, 0, 0, 0};
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    // These edits would show up in the settings or the registry if Exit stored them as OK does.
    dialog.SetText(IDC_INTERVAL, L"42");
    dialog.SetSlider(IDC_COUNT, 2);
    dialog.SetCheck(IDC_HUNGER, false);
    dialog.Click(IDC_EXIT);
    EXPECT_TRUE(dialog.Closed()) << "the dialog closes before the shutdown";
    ExpectSettings(before);
    DWORD stored = 0;
    EXPECT_FALSE(ReadDword("Interval", &stored)) << "nothing saved";
    // The flag is set by the fixture's main window procedure when SC_CLOSE arrives, so messages
    // have to be pumped until then.
    EXPECT_TRUE(PumpUntil([] { return mainWindowClosed; })) << "the shutdown closes the main window";
    EXPECT_TRUE(RunningExactly(0)) << "after stopping every creature";
}

}  // namespace
