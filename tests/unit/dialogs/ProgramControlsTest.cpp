// The settings dialog's right column: the hide-and-show hotkey, the start at
// log-on (against the real Run key of the test's prefix; "this exe" is the
// test program) and the capture box (through the seam for the system's
// answer, which Wine gives as "not offered").
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DialogTestSupport.h"
#include "SettingsFixture.h"
#include "app/HideHotkey.h"
#include "app/CommandLine.h"
#include "app/Shell.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "settings/SettingsDialog.h"
#include "settings/StartAtLogon.h"
#include "sim/Scurrik.h"
#include "sim/World.h"
#include "ui/CaptureExclusion.h"

namespace {

std::wstring ThisExeQuoted() {
    wchar_t path[1024] = {};
    GetModuleFileNameW(nullptr, path, 1024);
    wchar_t full[1024] = {};
    GetLongPathNameW(path, full, 1024);
    return L"\"" + std::wstring(full) + L"\"";
}

void PutValue(const wchar_t* keyName, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key, nullptr));
    RegSetValueExW(key, StartAtLogonValue, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

void PutRunCommand(const std::wstring& command) {
    PutValue(RunKey, REG_SZ, command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

void TurnOffInTheSystemsList() {
    const BYTE off[12] = {3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};
    PutValue(StartupApprovedRunKey, REG_BINARY, off, sizeof off);
}

// The Run command, or "(none)".
std::wstring RunCommand() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return L"(none)";
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result =
        RegQueryValueExW(key, StartAtLogonValue, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? data : L"(none)";
}

void RemoveValue(const wchar_t* keyName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, StartAtLogonValue);
    RegCloseKey(key);
}

// Answers every message box of one caption with OK from another thread, and
// counts them: the box is modal, and the test thread is inside it.
class BoxAnswerer {
public:
    explicit BoxAnswerer(const wchar_t* boxCaption) : caption(boxCaption) {
        watcher = std::thread([this] { Watch(); });
    }
    ~BoxAnswerer() {
        stop = true;
        watcher.join();
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    int Boxes() const { return seen; }

private:
    void Watch() {
        while (!stop) {
            const HWND box = FindWindowW(L"#32770", caption);
            if (box && IsWindowVisible(box)) {
                ++seen;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                while (IsWindow(box) && IsWindowVisible(box) && !stop) Sleep(5);
            }
            Sleep(5);
        }
    }
    const wchar_t* caption;
    std::thread watcher;
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
};

DisplayAffinitySetter Offered();

class ProgramControls : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        RemoveValue(RunKey);
        RemoveValue(StartupApprovedRunKey);
        affinities.clear();
    }
    void TearDown() override {
        // A refusal is kept for the run; an exclusion the system takes
        // clears it for the tests that follow.
        SetCaptureExclusionSource(&Offered);
        settings.HideFromCapture = 1;
        ApplyCaptureExclusion();
        SetCaptureExclusionSource(nullptr);
        RemoveValue(RunKey);
        RemoveValue(StartupApprovedRunKey);
        SettingsFixture::TearDown();
    }

public:
    // What the seam's setter was asked, window and affinity.
    static std::vector<std::pair<HWND, DWORD>> affinities;
};
std::vector<std::pair<HWND, DWORD>> ProgramControls::affinities;

BOOL WINAPI RecordAffinity(HWND window, DWORD affinity) {
    ProgramControls::affinities.emplace_back(window, affinity);
    return TRUE;
}
BOOL WINAPI RefuseAffinity(HWND window, DWORD affinity) {
    ProgramControls::affinities.emplace_back(window, affinity);
    return FALSE;
}
DisplayAffinitySetter Offered() {
    return &RecordAffinity;
}
DisplayAffinitySetter OfferedButRefused() {
    return &RefuseAffinity;
}
DisplayAffinitySetter NotOffered() {
    return nullptr;
}

WORD HotkeyShown(const ModelessDialog& dialog) {
    return static_cast<WORD>(SendMessageW(dialog.Item(IDC_HOTKEY), HKM_GETHOTKEY, 0, 0));
}

TEST_F(ProgramControls, TheHotkeyControlShowsTheKeyAndOkStoresTheOneChosen) {
    settings.HideHotkey = 0x0348;  // Ctrl+Shift+H
    const struct {
        const char* label;
        WORD chosen;
        std::uint32_t stored;
    } cases[] = {
        {"Alt+F12", 0x047B, 0x047B},
        {"cleared", 0, 0},
        {"the same again", 0x0348, 0x0348},
        {"modifiers without a key are none", 0x0300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        settings.HideHotkey = 0x0348;
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        EXPECT_EQ(0x0348, HotkeyShown(dialog));
        SendMessageW(dialog.Item(IDC_HOTKEY), HKM_SETHOTKEY, c.chosen, 0);
        dialog.Click(IDOK);
        EXPECT_TRUE(dialog.Closed());
        EXPECT_EQ(c.stored, settings.HideHotkey);
        DWORD saved = 0xDEAD;
        EXPECT_TRUE(ReadDword("HideHotkey", &saved));
        EXPECT_EQ(c.stored, saved);
    }
    // Cancel keeps the key.
    settings.HideHotkey = 0x0348;
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    SendMessageW(dialog.Item(IDC_HOTKEY), HKM_SETHOTKEY, 0x0441, 0);
    dialog.Click(IDCANCEL);
    EXPECT_EQ(0x0348u, settings.HideHotkey);
}

// The key is registered again, and a key that another program holds is
// said, only when the user chose another key: an OK that leaves the key
// alone says nothing of a key held since the start.
TEST_F(ProgramControls, OnlyAChangedHotkeyIsRegisteredAndATakenOneSaid) {
    const HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(RegisterHotKey(other, 1, MOD_CONTROL, VK_F11));
    const WORD heldElsewhere = MAKEWORD(VK_F11, HOTKEYF_CONTROL);
    const WORD free = MAKEWORD(VK_F12, HOTKEYF_CONTROL);
    settings.HideHotkey = heldElsewhere;
    BoxAnswerer answerer(HotkeyCaption);
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.Click(IDOK);
        EXPECT_EQ(0, answerer.Boxes()) << "the key left as it was";
    }
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        SendMessageW(dialog.Item(IDC_HOTKEY), HKM_SETHOTKEY, free, 0);
        dialog.Click(IDOK);
        EXPECT_EQ(0, answerer.Boxes());
        EXPECT_FALSE(RegisterHotKey(other, 2, MOD_CONTROL, VK_F12)) << "the program holds the new key";
        UnregisterHotKey(other, 2);
    }
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        SendMessageW(dialog.Item(IDC_HOTKEY), HKM_SETHOTKEY, heldElsewhere, 0);
        dialog.Click(IDOK);
        EXPECT_EQ(1, answerer.Boxes()) << "a key held elsewhere, chosen";
    }
    UnregisterHotKey(other, 1);
    DestroyWindow(other);
    settings.HideHotkey = 0;
    ApplyHideHotkey(MainWindow);
}

// A key that would take a letter from every program the user types into
// gets Ctrl+Alt from the control.
TEST_F(ProgramControls, TheHotkeyControlTurnsAKeyWithoutCtrlOrAltIntoOne) {
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    SetFocus(dialog.Item(IDC_HOTKEY));
    SendMessageW(dialog.Item(IDC_HOTKEY), WM_KEYDOWN, 'Q', 0x00100001);
    SendMessageW(dialog.Item(IDC_HOTKEY), WM_KEYUP, 'Q', static_cast<LPARAM>(0xC0100001u));
    EXPECT_EQ(MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT), HotkeyShown(dialog));
}

TEST_F(ProgramControls, TheStartAtLogonBoxShowsWhetherThisExeStartsAtLogon) {
    const struct {
        const char* label;
        std::wstring command;  // empty: no Run value
        bool turnedOff;
        bool ticked;
    } cases[] = {
        {"no entry", L"", false, false},
        {"this exe", ThisExeQuoted(), false, true},
        {"this exe, turned off by the user", ThisExeQuoted(), true, false},
        {"the exe where it was before a move", L"\"C:\\Old\\Scurrik.exe\"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RemoveValue(RunKey);
        RemoveValue(StartupApprovedRunKey);
        if (!c.command.empty()) PutRunCommand(c.command);
        if (c.turnedOff) TurnOffInTheSystemsList();
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        EXPECT_EQ(c.ticked, dialog.Checked(IDC_START_AT_LOGON));
        dialog.Click(IDCANCEL);
    }
}

TEST_F(ProgramControls, OkWritesTheStartAtLogonWhenTickedAndRemovesItWhenCleared) {
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetCheck(IDC_START_AT_LOGON, true);
        dialog.Click(IDCANCEL);
        EXPECT_EQ(L"(none)", RunCommand()) << "Cancel writes nothing";
    }
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.SetCheck(IDC_START_AT_LOGON, true);
        dialog.Click(IDOK);
        EXPECT_EQ(ThisExeQuoted(), RunCommand());
    }
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        EXPECT_TRUE(dialog.Checked(IDC_START_AT_LOGON)) << "read back";
        dialog.SetCheck(IDC_START_AT_LOGON, false);
        dialog.Click(IDOK);
        EXPECT_EQ(L"(none)", RunCommand());
    }
}

// The exe moved: the box shows off, and ticking it writes where it is now.
// Left alone, the old entry stays as it is.
TEST_F(ProgramControls, AMovedExeIsShownOffAndTickingWritesItsNewPath) {
    const std::wstring old = L"\"C:\\Old\\Scurrik.exe\"";
    PutRunCommand(old);
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        dialog.Click(IDOK);
        EXPECT_EQ(old, RunCommand()) << "the box left alone";
    }
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    dialog.SetCheck(IDC_START_AT_LOGON, true);
    dialog.Click(IDOK);
    EXPECT_EQ(ThisExeQuoted(), RunCommand());
}

// Turned off in the system's list: ticking writes the Run value, leaves the
// list to the system and tells the user where to turn it on.
TEST_F(ProgramControls, TickingAnEntryTheUserTurnedOffSaysWhereToTurnItOn) {
    TurnOffInTheSystemsList();
    BoxAnswerer answerer(StartAtLogonCaption);
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    ASSERT_FALSE(dialog.Checked(IDC_START_AT_LOGON));
    dialog.SetCheck(IDC_START_AT_LOGON, true);
    dialog.Click(IDOK);
    EXPECT_EQ(ThisExeQuoted(), RunCommand());
    EXPECT_EQ(1, answerer.Boxes());
    EXPECT_TRUE(StartAtLogonTurnedOff());
    EXPECT_TRUE(dialog.Closed());
}

// Where the system cannot keep windows out of captures, the box is disabled,
// the note says why, and the stored choice is kept for a system that can.
TEST_F(ProgramControls, TheCaptureBoxIsDisabledWithItsReasonWhereTheSystemCannot) {
    SetCaptureExclusionSource(&NotOffered);
    settings.HideFromCapture = 1;
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    EXPECT_FALSE(IsWindowEnabled(dialog.Item(IDC_HIDE_FROM_CAPTURE)));
    EXPECT_FALSE(dialog.Checked(IDC_HIDE_FROM_CAPTURE));
    EXPECT_TRUE(IsWindowVisible(dialog.Item(IDC_CAPTURE_NOTE)));
    dialog.Click(IDOK);
    EXPECT_EQ(1u, settings.HideFromCapture);
    std::string saved;
    EXPECT_TRUE(ReadText("HideFromCapture", &saved));
    EXPECT_EQ("Yes", saved);
}

TEST_F(ProgramControls, TheCaptureBoxKeepsEveryHerdWindowOutOfCapturesOrLetsItBack) {
    SetCaptureExclusionSource(&Offered);
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "ticked" : "cleared");
        settings.HideFromCapture = tick ? 0u : 1u;
        affinities.clear();
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        EXPECT_TRUE(IsWindowEnabled(dialog.Item(IDC_HIDE_FROM_CAPTURE)));
        EXPECT_FALSE(IsWindowVisible(dialog.Item(IDC_CAPTURE_NOTE)));
        EXPECT_NE(tick, dialog.Checked(IDC_HIDE_FROM_CAPTURE));
        dialog.SetCheck(IDC_HIDE_FROM_CAPTURE, tick);
        dialog.Click(IDOK);
        EXPECT_EQ(tick ? 1u : 0u, settings.HideFromCapture);
        std::string saved;
        EXPECT_TRUE(ReadText("HideFromCapture", &saved));
        EXPECT_EQ(tick ? "Yes" : "No", saved);

        std::vector<HWND> herd = {BreadWindow};
        if (EggWindow) herd.push_back(EggWindow);
        for (int i = 0; i < ScurrikCount; ++i) herd.push_back(ScurrikTable[i].window);
        ASSERT_EQ(herd.size(), affinities.size());
        for (size_t i = 0; i < herd.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NE(affinities.end(), std::find(affinities.begin(), affinities.end(),
                                                  std::make_pair(herd[i], tick ? 0x11ul : 0ul)));
        }
    }
}

TEST_F(ProgramControls, ACaptureExclusionTheSystemRefusesIsSaid) {
    SetCaptureExclusionSource(&OfferedButRefused);
    BoxAnswerer answerer(CaptureCaption);
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    dialog.SetCheck(IDC_HIDE_FROM_CAPTURE, true);
    dialog.Click(IDOK);
    EXPECT_EQ(1, answerer.Boxes());
    EXPECT_FALSE(affinities.empty());
    EXPECT_TRUE(dialog.Closed());
}

std::wstring ItemText(const ModelessDialog& dialog, int id) {
    wchar_t text[256] = {};
    GetWindowTextW(dialog.Item(id), text, 256);
    return text;
}

// After a refusal the choice is off: the box shows it unticked with its
// reason beside it, an OK that leaves it so says nothing and asks the
// system for nothing but none, and ticking it again tries again.
TEST_F(ProgramControls, AfterARefusalTheBoxSaysWhyAndStaysUntickedUntilItWorks) {
    SetCaptureExclusionSource(&OfferedButRefused);
    BoxAnswerer answerer(CaptureCaption);
    {
        ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
        const std::wstring lacking = ItemText(dialog, IDC_CAPTURE_NOTE);
        dialog.SetCheck(IDC_HIDE_FROM_CAPTURE, true);
        dialog.Click(IDOK);
        ASSERT_EQ(1, answerer.Boxes());
        EXPECT_EQ(0u, settings.HideFromCapture);
        std::string saved;
        EXPECT_TRUE(ReadText("HideFromCapture", &saved));
        EXPECT_EQ("No", saved);
        const auto& last = affinities.back();
        EXPECT_EQ(0ul, last.second) << "the windows the system took go back to none";

        ModelessDialog again(L"CONFIGBOX", SettingsDialogProc);
        EXPECT_TRUE(IsWindowEnabled(again.Item(IDC_HIDE_FROM_CAPTURE)));
        EXPECT_FALSE(again.Checked(IDC_HIDE_FROM_CAPTURE));
        EXPECT_TRUE(IsWindowVisible(again.Item(IDC_CAPTURE_NOTE)));
        EXPECT_NE(lacking, ItemText(again, IDC_CAPTURE_NOTE)) << "the note says it was refused";
        affinities.clear();
        again.Click(IDOK);
        EXPECT_EQ(1, answerer.Boxes()) << "an OK that leaves the box alone says nothing";
        for (const auto& asked : affinities) EXPECT_EQ(0ul, asked.second);
    }
    SetCaptureExclusionSource(&Offered);
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    dialog.SetCheck(IDC_HIDE_FROM_CAPTURE, true);
    dialog.Click(IDOK);
    EXPECT_EQ(1, answerer.Boxes());
    EXPECT_EQ(1u, settings.HideFromCapture);
    ModelessDialog works(L"CONFIGBOX", SettingsDialogProc);
    EXPECT_TRUE(works.Checked(IDC_HIDE_FROM_CAPTURE)) << "it works now";
    EXPECT_FALSE(IsWindowVisible(works.Item(IDC_CAPTURE_NOTE)));
    works.Click(IDCANCEL);
}

// The program's own start-up, in a child process of its own (a program
// starts and ends once a process): the test program's windows stand in for
// nothing here, the start-up makes its own.
struct StartAffinity {
    HWND window;
    DWORD affinity;
    bool visible;
};
std::vector<StartAffinity> startAffinities;
bool refuseAtStart = false;

BOOL WINAPI RecordStartAffinity(HWND window, DWORD affinity) {
    startAffinities.push_back({window, affinity, IsWindowVisible(window) != FALSE});
    return refuseAtStart && affinity != 0 ? FALSE : TRUE;
}
DisplayAffinitySetter StartOffered() {
    return &RecordStartAffinity;
}

// What the test waits for before it closes the program; null for nothing.
bool (*closeWhen)() = nullptr;
DWORD startedAt = 0;

// Ends the program as a close request does, once its loop runs and what the
// test waits for has happened (within a liveness bound).
VOID CALLBACK CloseOnceRunning(HWND, UINT, UINT_PTR, DWORD) {
    const bool waited = !closeWhen || closeWhen() || GetTickCount() - startedAt > 30000;
    if (MainWindow && waited) PostMessageW(MainWindow, WM_CLOSE, 0, 0);
}

// The settings of a user who ticked the box, with one creature and no tray
// icon or hotkey to get in the way; the program started and closed.
void StartAndClose() {
    DeleteSettingsKey();
    LoadSettings();
    settings.HideFromCapture = 1;
    settings.HideIcon = 1;
    settings.HideHotkey = 0;
    settings.NumberOfScurrik = 1;
    SaveSettings();
    SetCaptureExclusionSource(&StartOffered);
    startedAt = GetTickCount();
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, CloseOnceRunning);
    EXPECT_EQ(0, RunProgram(GetModuleHandleW(nullptr), StartRequest::Run));
    KillTimer(nullptr, timer);
    SetCaptureExclusionSource(nullptr);
}

TEST(CaptureAtStart, EveryHerdWindowIsLeftOutBeforeItShows) {
    if (!IsChildTestRun()) GTEST_SKIP() << "runs in a child process of its own";
    StartAndClose();
    std::vector<HWND> herd = {EggWindow, BreadWindow};
    for (int i = 0; i < ScurrikCount; ++i) herd.push_back(ScurrikTable[i].window);
    for (const HWND window : herd) {
        const auto asked = std::find_if(startAffinities.begin(), startAffinities.end(),
                                        [&](const StartAffinity& a) { return a.window == window; });
        ASSERT_NE(startAffinities.end(), asked) << "every herd window is asked for";
        EXPECT_EQ(0x11ul, asked->affinity);
        EXPECT_FALSE(asked->visible) << "before it shows";
    }
}

TEST(CaptureAtStart, ARefusalTurnsTheChoiceOffAndIsSaidOnce) {
    if (!IsChildTestRun()) GTEST_SKIP() << "runs in a child process of its own";
    refuseAtStart = true;
    static BoxAnswerer* answering = nullptr;
    BoxAnswerer answerer(CaptureCaption);
    answering = &answerer;
    // Closed only once the box has been answered, however late the answer.
    closeWhen = [] { return answering->Boxes() > 0; };
    StartAndClose();
    closeWhen = nullptr;
    EXPECT_EQ(1, answerer.Boxes());
    std::string saved;
    EXPECT_TRUE(ReadText("HideFromCapture", &saved));
    EXPECT_EQ("No", saved) << "the next start neither tries nor says it";
    ASSERT_FALSE(startAffinities.empty());
    EXPECT_EQ(0ul, startAffinities.back().affinity) << "the herd is not half left out";
}

TEST(CaptureAtStart, RunInChildren) {
    if (IsChildTestRun()) GTEST_SKIP() << "run by the parent";
    EXPECT_EQ(0u, RunChildTests(L"CaptureAtStart.EveryHerdWindowIsLeftOutBeforeItShows"));
    EXPECT_EQ(0u, RunChildTests(L"CaptureAtStart.ARefusalTurnsTheChoiceOffAndIsSaidOnce"));
}

}  // namespace
