// The tray icon against a shell that starts late and one that restarts: the
// program falls back to its minimised main window and keeps asking; once the
// icon is in the tray the window hides and its menu is the tray's.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "AppTestSupport.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "platform/Clock.h"
#include "platform/DisplayScale.h"
#include "platform/SystemMetrics.h"
#include "res/resource.h"

namespace {

// The system menu's items, a separator as 0.
std::vector<UINT> MenuItems() {
    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    std::vector<UINT> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back((info.fType & MFT_SEPARATOR) ? 0u : info.wID);
    }
    return items;
}

int Count(const std::vector<UINT>& items, int id) {
    int n = 0;
    for (UINT item : items) n += item == static_cast<UINT>(id) ? 1 : 0;
    return n;
}

// Settings, About, Pause and Hide first, Close kept, each once; none of the
// commands that would restore, move, size, minimise or maximise a hidden
// window.
void ExpectTrayLayout() {
    const std::vector<UINT> items = MenuItems();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(static_cast<UINT>(IDM_SETTINGS), items[0]);
    EXPECT_EQ(static_cast<UINT>(IDM_ABOUT), items[1]);
    EXPECT_EQ(static_cast<UINT>(IDM_PAUSE), items[2]);
    EXPECT_EQ(static_cast<UINT>(IDM_HIDE), items[3]);
    for (int id : {IDM_SETTINGS, IDM_ABOUT, IDM_PAUSE, IDM_HIDE}) EXPECT_EQ(1, Count(items, id)) << id;
    EXPECT_EQ(1, Count(items, SC_CLOSE));
    for (int gone : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
        EXPECT_EQ(0, Count(items, gone)) << "command " << gone;
    }
}

bool InFallback() {
    return IsWindowVisible(MainWindow) && IsIconic(MainWindow) && !TrayAdded;
}

bool IconShown() {
    return TrayAdded && !IsWindowVisible(MainWindow);
}

void BroadcastTaskbarCreated() {
    SendMessageA(MainWindow, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
}

TEST(TrayIcon, ThroughAShellThatStartsLateAndOneThatRestarts) {
    PrepareMainWindow();
    FakeTray shell(false);  // still starting: every add is refused
    ShowTray();
    ASSERT_TRUE(InFallback()) << "refused: the minimised main window offers the menu";
    std::vector<UINT> items = MenuItems();
    EXPECT_EQ(0, Count(items, SC_RESTORE)) << "the fall-back window never restores";
    EXPECT_EQ(1, Count(items, SC_MOVE)) << "the fall-back window may be moved";
    EXPECT_EQ(1, Count(items, IDM_SETTINGS));
    EXPECT_EQ(1, Count(items, IDM_PAUSE));
    EXPECT_EQ(1, Count(items, IDM_HIDE));

    shell.Accept(true);
    ASSERT_TRUE(PumpUntil([] { return IconShown(); })) << "a retry adds the icon";
    ExpectTrayLayout();

    // The shell restarts and refuses the icon for a while: the program falls
    // back again and keeps asking, as at start-up.
    shell.Restart(false);
    const int addsBefore = shell.Requests(Event::Kind::TrayAdd);
    BroadcastTaskbarCreated();
    EXPECT_TRUE(InFallback());
    ExpectTrayLayout();  // the fall-back keeps the menu it has
    static int addsAtRestart = 0;
    static const FakeTray* restarted = nullptr;
    addsAtRestart = addsBefore + 1;
    restarted = &shell;
    EXPECT_TRUE(PumpUntil([] { return restarted->Requests(Event::Kind::TrayAdd) > addsAtRestart; }))
        << "and asks again";
    shell.Accept(true);
    ASSERT_TRUE(PumpUntil([] { return IconShown(); }));
    EXPECT_TRUE(shell.Holds());
    ExpectTrayLayout();

    // A broadcast from elsewhere while the shell holds the icon leaves it be.
    const int adds = shell.Requests(Event::Kind::TrayAdd);
    const int deletes = shell.Requests(Event::Kind::TrayDelete);
    BroadcastTaskbarCreated();
    EXPECT_TRUE(IconShown());
    EXPECT_TRUE(shell.Holds());
    EXPECT_EQ(adds, shell.Requests(Event::Kind::TrayAdd));
    EXPECT_EQ(deletes, shell.Requests(Event::Kind::TrayDelete));

    RemoveTray();
    EXPECT_FALSE(shell.Holds());
    ExpectTrayLayout();  // the menu keeps its customisation
}

// A shell busy at log-on may add the icon and still report the add as
// failed. The program takes the icon that the shell holds as added at its
// next retry, instead of asking again against it (which fails) until the
// retries run out and the fall-back stays.
TEST(TrayIcon, AnAddReportedAsFailedThatTheShellMadeIsTakenAsAdded) {
    PrepareMainWindow();
    RemoveTray();
    FakeTray shell(true);
    shell.AnswerLate(true);
    ShowTray();
    ASSERT_TRUE(InFallback());
    ASSERT_TRUE(shell.Holds());
    ASSERT_TRUE(PumpUntil([] { return IconShown(); })) << "the next retry finds the icon there";
    EXPECT_EQ(1, shell.Requests(Event::Kind::TrayAdd)) << "no add against the icon that is there";
    ExpectTrayLayout();
    RemoveTray();
    EXPECT_FALSE(shell.Holds());
}

// An icon that an add reported as failed may be there all the same; the
// program deletes it as it ends, also from the fall-back, or it would stay in
// the tray until the pointer passed over it.
TEST(TrayIcon, AnIconLeftByAnAddReportedAsFailedGoesAtTheEnd) {
    PrepareMainWindow();
    RemoveTray();
    FakeTray shell(true);
    shell.AnswerLate(true);
    ShowTray();
    ASSERT_TRUE(InFallback());
    ASSERT_TRUE(shell.Holds());
    RemoveTray();
    EXPECT_FALSE(shell.Holds());
    EXPECT_FALSE(IsWindowVisible(MainWindow));
}

std::uint32_t frozenNow = 0;
std::uint32_t FrozenClock() {
    return frozenNow;
}

// A burst of TaskbarCreated (another program's flood, or a shell that
// announces itself again and again) costs one look at the shell at once and
// one at the end of the burst, not a lookup and a request to the shell each.
// The clock stands still, so that the whole burst lies within the hold-off
// however slowly it is sent.
TEST(TrayIcon, ABurstOfTaskbarCreatedCostsOneLookAndOneMore) {
    PrepareMainWindow();
    RemoveTray();
    FakeTray shell(true);
    ShowTray();
    ASSERT_TRUE(IconShown());
    frozenNow = GetTickCount() + 100000;
    SetTickSource(FrozenClock);
    static int modifiesBefore = 0;
    static const FakeTray* tray = nullptr;
    tray = &shell;
    modifiesBefore = shell.Requests(Event::Kind::TrayModify);
    const int adds = shell.Requests(Event::Kind::TrayAdd);
    for (int i = 0; i < 1000; ++i) BroadcastTaskbarCreated();
    EXPECT_EQ(modifiesBefore + 1, shell.Requests(Event::Kind::TrayModify))
        << "the first is answered at once, the rest wait";
    EXPECT_TRUE(PumpUntil([] { return tray->Requests(Event::Kind::TrayModify) == modifiesBefore + 2; }))
        << "one more look at the end of the burst";
    EXPECT_EQ(adds, shell.Requests(Event::Kind::TrayAdd));
    EXPECT_TRUE(IconShown());
    SetTickSource(nullptr);
    RemoveTray();
}

UINT testDpi = 96;
UINT TestDpi(HMONITOR) {
    return testDpi;
}

// The icon is given to the shell at the small-icon size of the taskbar's
// scale, and again at the new size when the scale changes (WM_DPICHANGED or
// WM_DISPLAYCHANGE to the main window); an unchanged scale sends nothing.
// The shell is asked for its fourth protocol once the icon is in; under it
// every change of the icon asks for the standard tip, without which the
// shell shows none.
TEST(TrayIcon, TheIconFollowsTheScaleAndTheShellSpeaksVersion4) {
    PrepareMainWindow();
    // The icon is the program's own, from Scurrik.exe beside this program.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    *(wcsrchr(path, L'\\') + 1) = 0;
    lstrcatW(path, L"Scurrik.exe");
    const HMODULE program = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program) << "Scurrik.exe must lie next to the test program";
    const HINSTANCE own = Instance;
    Instance = program;
    FakeTray shell(true);
    testDpi = 96;
    SetMonitorDpiSource(&TestDpi);
    ShowTray();
    ASSERT_TRUE(IconShown());
    const int small = SystemMetricForDpi(SM_CXSMICON, 96);
    EXPECT_EQ(small, shell.IconSize().cx);
    EXPECT_EQ(small, shell.IconSize().cy);
    EXPECT_EQ(static_cast<UINT>(NOTIFYICON_VERSION_4), shell.Version());
    EXPECT_TRUE(TrayVersion4);

    struct Change {
        UINT dpi;
        UINT message;
    };
    for (const Change change : {Change{192, WM_DPICHANGED}, Change{144, WM_DISPLAYCHANGE},
                                Change{96, WM_DPICHANGED}, Change{288, WM_DISPLAYCHANGE}}) {
        SCOPED_TRACE(change.dpi);
        testDpi = change.dpi;
        const int changes = shell.IconChanges();
        RECT suggested = {0, 0, 1, 1};
        SendMessageA(MainWindow, change.message, change.message == WM_DPICHANGED ? MAKEWPARAM(change.dpi, change.dpi) : 32,
                     change.message == WM_DPICHANGED ? reinterpret_cast<LPARAM>(&suggested) : MAKELPARAM(1024, 768));
        EXPECT_EQ(changes + 1, shell.IconChanges());
        const int size = SystemMetricForDpi(SM_CXSMICON, change.dpi);
        EXPECT_EQ(size, shell.IconSize().cx);
        EXPECT_EQ(size, shell.IconSize().cy);
    }
    const int changes = shell.IconChanges();
    SendMessageA(MainWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_EQ(changes, shell.IconChanges()) << "the same scale: the icon is not sent again";
    // The hide's tip, and the look after a TaskbarCreated at a shell that
    // still holds the icon, are changes too.
    const int modifies = shell.Requests(Event::Kind::TrayModify);
    SetTrayTip(L"隐藏至 12:00");
    OnShellRestarted();
    EXPECT_EQ(modifies + 2, shell.Requests(Event::Kind::TrayModify));
    EXPECT_EQ(0, shell.TiplessChanges()) << "under the fourth protocol every change keeps the tip shown";
    RemoveTray();
    SetMonitorDpiSource(nullptr);
    Instance = own;
    FreeLibrary(program);
}

}  // namespace
