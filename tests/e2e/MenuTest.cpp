// The program's menu as users reach it: from the tray icon, or, while the
// shell refuses the icon, from the minimised main window; Settings, About
// and Close chosen with the mouse, an access key or the arrows and Enter;
// the menu built once and kept; the icon's buttons; and the minimised
// window that never opens.
//
// The menu belongs to the program's process, whose menu handles mean
// nothing to this one under Wine (GetMenuItemRect and GetMenuBarInfo fail
// there), so its items are found on the screen: the keyboard walks them and
// each one's highlight gives its rectangle (e2e::MenuItems).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "XTools.h"
#include "res/resource.h"

namespace {

using namespace e2e;

enum class Layout { Tray, Fallback };
enum class Item { Settings, About, Pause, Hide, Move, Size, Minimize, Maximize, Close, AboutWine };
enum class Means { Mouse, AccessKey, Arrows };

const char* Name(Layout layout) {
    return layout == Layout::Tray ? "the tray layout" : "the fall-back layout";
}

const char* Name(Means means) {
    switch (means) {
    case Means::Mouse: return "by the mouse";
    case Means::AccessKey: return "by its access key";
    case Means::Arrows: return "by the arrows and Enter";
    }
    return "";
}

// What each layout's menu offers, top to bottom (separators aside).
std::vector<Item> ExpectedItems(Layout layout) {
    std::vector<Item> items;
    if (layout == Layout::Tray) {
        items = {Item::Settings, Item::About, Item::Pause, Item::Hide, Item::Close};
    } else {
        items = {Item::Settings, Item::About, Item::Pause, Item::Hide, Item::Move,
                 Item::Size, Item::Minimize, Item::Maximize, Item::Close};
    }
    // Wine's system menu ends with an item of its own.
    if (UnderWine()) items.push_back(Item::AboutWine);
    return items;
}

size_t IndexOf(Layout layout, Item item) {
    const std::vector<Item> items = ExpectedItems(layout);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == item) return i;
    }
    return items.size();
}

WORD AccessKey(Item item) {
    switch (item) {
    case Item::Settings: return 'S';  // 设置(&S)
    case Item::About: return 'A';     // 关于(&A)
    case Item::Pause: return 'P';     // 暂停(&P)
    case Item::Hide: return 'H';      // 隐藏一小时(&H)
    case Item::Close: return 'C';
    default: return 0;
    }
}

// The minimised main window that offers the menu when there is no tray.
bool InFallback() {
    const HWND main = MainWindow();
    return Visible(main) && IsIconic(main);
}

POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Wine puts its tray window at the top left of the screen. The test moves
// the tray window where it needs it (to the middle, unless told otherwise,
// where the menu opens up and to the left of the pointer), and puts it back
// afterwards.
class MovedTray {
public:
    static constexpr int Left = 600;
    static constexpr int Top = 500;
    explicit MovedTray(POINT to = POINT{Left, Top}) : tray(TrayWindow()), place(to) {
        if (!tray) return;
        original = WindowRect(tray);
        // Sent to the shell's thread; done on return.
        SetWindowPos(tray, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ~MovedTray() {
        if (tray && IsWindow(tray)) {
            SetWindowPos(tray, nullptr, original.left, original.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    MovedTray(const MovedTray&) = delete;
    MovedTray& operator=(const MovedTray&) = delete;
    bool Placed() const {
        const RECT r = WindowRect(tray);
        return tray && r.left == place.x && r.top == place.y;
    }

private:
    HWND tray;
    POINT place;
    RECT original = {};
};

class Menu : public ProgramTest {
protected:
    // Starts a fresh copy whose menu has the layout: for the fall-back, a
    // shell that refuses the icon is there first, and stays.
    void StartIn(Layout wanted, std::uint32_t creatures = 0) {
        placed.reset();
        program.Kill();
        KillAllCopies();
        refusing.reset();
        layout = wanted;
        menuHeight = 0;
        ClearSettings();
        PutDword("NumberOfScurrik", creatures);
        PutDword("Interval", 50);
        if (layout == Layout::Fallback) {
            refusing = std::make_unique<RefusingShell>();
            ASSERT_TRUE(refusing->Found());
        }
        ASSERT_NO_FATAL_FAILURE(StartReady());
        if (layout == Layout::Tray) {
            ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 10000));
            placed = std::make_unique<MovedTray>();
            ASSERT_TRUE(placed->Placed());
        } else {
            ASSERT_TRUE(WaitFor(InFallback, 10000)) << "the minimised main window stands in";
        }
    }

    void TearDown() override {
        placed.reset();
        ProgramTest::TearDown();
    }

    // Opens the menu as the layout offers it: a press of the right button on
    // the tray icon, or a click on the minimised main window.
    HWND OpenProgramMenu() {
        if (layout == Layout::Tray) return OpenTrayMenu(Button::Right) ? OpenMenu() : nullptr;
        const POINT p = Centre(WindowRect(MainWindow()));
        ClickWith(Button::Left, p.x, p.y);
        WaitFor([] { return OpenMenu() != nullptr; }, 5000);
        return OpenMenu();
    }

    // The open menu's items; each opening must show the layout's items, each
    // once, and be as tall as the first.
    std::vector<RECT> ItemsOnce(HWND menu) {
        const std::vector<RECT> items = MenuItems(menu);
        EXPECT_EQ(ExpectedItems(layout).size(), items.size()) << "items in " << Name(layout);
        const RECT r = WindowRect(menu);
        if (menuHeight == 0) menuHeight = r.bottom - r.top;
        EXPECT_EQ(menuHeight, r.bottom - r.top) << "the menu grew or shrank";
        return items;
    }

    // Chooses the item in the open menu, whose items were just walked (so
    // that the first one is selected).
    void Choose(Item item, Means means, const std::vector<RECT>& items) {
        const size_t index = IndexOf(layout, item);
        ASSERT_LT(index, items.size());
        switch (means) {
        case Means::Mouse: {
            const POINT p = Centre(items[index]);
            ClickWith(Button::Left, p.x, p.y);
            break;
        }
        case Means::AccessKey:
            PressKey(AccessKey(item));
            // Wine chooses the first item with the key at once; Windows only
            // selects an item whose key another one shares (Size has S in
            // the fall-back), and Enter chooses it.
            if (!WaitMenuGone(1000)) PressKey(VK_RETURN);
            break;
        case Means::Arrows:
            for (size_t i = 0; i < index; ++i) PressKey(VK_DOWN);
            PressKey(VK_RETURN);
            break;
        }
    }

    Layout layout = Layout::Tray;
    std::unique_ptr<RefusingShell> refusing;
    std::unique_ptr<MovedTray> placed;
    int menuHeight = 0;
};

TEST_F(Menu, SettingsAndAboutAreChosenByMouseAccessKeyOrArrowsInBothLayouts) {
    struct Choice {
        Item item;
        const wchar_t* caption;
        WPARAM closeWith;
    };
    const Choice choices[] = {{Item::Settings, L"设置", IDCANCEL}, {Item::About, L"关于", IDOK}};
    for (const Layout each : {Layout::Tray, Layout::Fallback}) {
        SCOPED_TRACE(Name(each));
        ASSERT_NO_FATAL_FAILURE(StartIn(each));
        for (const Choice& choice : choices) {
            for (const Means means : {Means::Mouse, Means::AccessKey, Means::Arrows}) {
                SCOPED_TRACE(testing::Message() << (choice.item == Item::Settings ? "Settings " : "About ")
                                                << Name(means));
                const HWND menu = OpenProgramMenu();
                ASSERT_NE(nullptr, menu) << "the menu opens";
                const std::vector<RECT> items = ItemsOnce(menu);
                ASSERT_NO_FATAL_FAILURE(Choose(choice.item, means, items));
                const HWND dialog = WaitProgramDialog(program.ProcessId(), choice.caption, 10000);
                ASSERT_NE(nullptr, dialog) << "the chosen dialog opens";
                EXPECT_EQ(MainWindow(), GetWindow(dialog, GW_OWNER)) << "owned by the main window";
                EXPECT_EQ(nullptr, OpenMenu());
                PostMessageW(dialog, WM_COMMAND, choice.closeWith, 0);
                ASSERT_TRUE(WaitProgramDialogGone(program.ProcessId(), choice.caption, 10000));
                if (layout == Layout::Fallback) {
                    EXPECT_TRUE(InFallback()) << "still minimised";
                }
            }
        }
    }
}

TEST_F(Menu, CloseIsChosenByMouseAccessKeyOrArrowsInBothLayoutsAndEndsTheProgram) {
    struct Case {
        Layout layout;
        // Close is the orderly shutdown in both layouts, which hides every
        // creature before the main window goes; the fall-back's reaches the
        // main window as a system command.
        bool creaturesFirst;
    };
    for (const Case& c : {Case{Layout::Tray, true}, Case{Layout::Fallback, true}}) {
        for (const Means means : {Means::Mouse, Means::AccessKey, Means::Arrows}) {
            SCOPED_TRACE(testing::Message() << "Close " << Name(means) << " in " << Name(c.layout));
            ASSERT_NO_FATAL_FAILURE(StartIn(c.layout, 8));
            ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 3; }, 30000));
            const HWND menu = OpenProgramMenu();
            ASSERT_NE(nullptr, menu) << "the menu opens";
            const std::vector<RECT> items = ItemsOnce(menu);
            ASSERT_NO_FATAL_FAILURE(Choose(Item::Close, means, items));
            bool creatureAfterMain = false;
            // Pumped: a refusing shell of ours may be asked meanwhile.
            const bool ended = WaitFor(
                [&] {
                    if (!MainWindow() && !VisibleCreatures().empty() && program.Running()) {
                        creatureAfterMain = true;
                    }
                    return !program.Running();
                },
                30000);
            ASSERT_TRUE(ended) << "the program ends";
            EXPECT_EQ(0, program.WaitExit(0));
            if (c.creaturesFirst) {
                EXPECT_FALSE(creatureAfterMain) << "creatures are hidden before the main window goes";
            }
        }
    }
}

// The tray box off and on again takes the presence away and brings it back;
// the menu it offers then is the same, each item once.
TEST_F(Menu, TheMenuIsBuiltOnceAndKeptWhenTheTrayBoxIsToggled) {
    for (const Layout each : {Layout::Tray, Layout::Fallback}) {
        SCOPED_TRACE(Name(each));
        ASSERT_NO_FATAL_FAILURE(StartIn(each));
        for (int opening = 0; opening < 3; ++opening) {
            const HWND menu = OpenProgramMenu();
            ASSERT_NE(nullptr, menu) << "opening " << opening;
            ItemsOnce(menu);
            PressKey(VK_ESCAPE);
            ASSERT_TRUE(WaitMenuGone());
        }
        for (const bool hidden : {true, false}) {
            const HWND dialog = OpenSettingsDialog(program.ProcessId());
            ASSERT_NE(nullptr, dialog);
            SendDlgItemMessageW(dialog, IDC_HIDE_ICON, BM_SETCHECK, hidden ? BST_CHECKED : BST_UNCHECKED,
                                0);
            PressButton(dialog, IDOK);
            if (hidden) {
                // The warning before the icon goes.
                const HWND box = WaitProgramDialog(program.ProcessId(), L"删除托盘图标", 10000);
                ASSERT_NE(nullptr, box);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            ASSERT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"设置", 10000));
            if (layout == Layout::Tray) {
                EXPECT_EQ(!hidden, ShellHoldsProgramIcon());
            } else {
                EXPECT_EQ(!hidden, InFallback());
            }
        }
        if (layout == Layout::Tray) {
            // The shell may show its tray window again elsewhere. (The old
            // placement goes first: it puts the window back where it found it.)
            ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 10000));
            placed.reset();
            placed = std::make_unique<MovedTray>();
        }
        for (int opening = 0; opening < 2; ++opening) {
            const HWND menu = OpenProgramMenu();
            ASSERT_NE(nullptr, menu) << "after the toggle, opening " << opening;
            ItemsOnce(menu);
            PressKey(VK_ESCAPE);
            ASSERT_TRUE(WaitMenuGone());
        }
    }
}

// Either button's press on the icon (in the bottom-right quarter of the
// screen) opens the menu with its bottom-right corner at the pointer.
TEST_F(Menu, APressOnTheIconOpensTheMenuWithItsCornerAtThePointer) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Tray));
    for (const Button button : {Button::Right, Button::Left}) {
        SCOPED_TRACE(button == Button::Right ? "right" : "left");
        ASSERT_TRUE(OpenTrayMenu(button));
        const POINT pointer = TrayIconPoint();  // where the press was
        const RECT r = WindowRect(OpenMenu());
        EXPECT_EQ(pointer.x, r.right);
        EXPECT_EQ(pointer.y, r.bottom);
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitMenuGone());
    }
}

// Wherever the tray is, the menu opens from the pointer towards the middle
// of the screen, whole inside the work area: with the tray in the top-left
// corner (where Wine puts it) down and to the right, in the bottom-right
// corner up and to the left, and so on.
TEST_F(Menu, TheMenuOpensTowardsTheMiddleFromATrayInEachCorner) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Tray));
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    const RECT tray = WindowRect(TrayWindow());
    const int width = tray.right - tray.left;
    const int height = tray.bottom - tray.top;
    struct Corner {
        const char* name;
        POINT trayAt;
        bool right;   // the menu lies left of the pointer
        bool bottom;  // the menu lies above the pointer
    };
    const Corner corners[] = {
        {"top left", {work.left, work.top}, false, false},
        {"top right", {work.right - width, work.top}, true, false},
        {"bottom left", {work.left, work.bottom - height}, false, true},
        {"bottom right", {work.right - width, work.bottom - height}, true, true},
    };
    for (const Corner& corner : corners) {
        SCOPED_TRACE(corner.name);
        placed.reset();
        placed = std::make_unique<MovedTray>(corner.trayAt);
        ASSERT_TRUE(placed->Placed());
        ASSERT_TRUE(OpenTrayMenu(Button::Right));
        const POINT pointer = TrayIconPoint();
        const RECT r = WindowRect(OpenMenu());
        EXPECT_EQ(pointer.x, corner.right ? r.right : r.left);
        EXPECT_EQ(pointer.y, corner.bottom ? r.bottom : r.top);
        EXPECT_GE(r.left, work.left);
        EXPECT_GE(r.top, work.top);
        EXPECT_LE(r.right, work.right);
        EXPECT_LE(r.bottom, work.bottom);
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitMenuGone());
    }
}

// Under the shell's fourth protocol (which Wine's shell speaks) the
// keyboard opens the menu too (Enter on the icon, the context-menu key),
// with its corner at the anchor the shell gives, wherever the pointer is. A
// click's own later events (the release, a right click's WM_CONTEXTMENU, a
// left click's select) open no second menu, even when they come after the
// press's menu was closed, as a busy shell sends them.
TEST_F(Menu, UnderTheFourthProtocolTheKeyboardOpensTheMenuAtTheIconAndAClickOnlyOne) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Tray));
    ASSERT_TRUE(WaitFor(TrayIconUncovered, 10000));
    const POINT anchor = TrayIconPoint();
    RECT screen = {};
    GetWindowRect(GetDesktopWindow(), &screen);
    MoveMouse((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
    for (const UINT key : {static_cast<UINT>(NIN_KEYSELECT), static_cast<UINT>(WM_CONTEXTMENU)}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(SendTrayEvent4(key, anchor));
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 20000));
        const RECT r = WindowRect(OpenMenu());
        EXPECT_EQ(anchor.x, r.right) << "at the anchor, not at the pointer";
        EXPECT_EQ(anchor.y, r.bottom);
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitMenuGone());
    }
    const struct {
        UINT press;
        UINT rest[2];
        const char* name;
    } clicks[] = {
        {WM_RBUTTONDOWN, {WM_RBUTTONUP, WM_CONTEXTMENU}, "right"},
        {WM_LBUTTONDOWN, {WM_LBUTTONUP, static_cast<UINT>(NIN_SELECT)}, "left"},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        ASSERT_TRUE(SendTrayEvent4(click.press, anchor));
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 20000));
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitMenuGone());
        for (const UINT event : click.rest) ASSERT_TRUE(SendTrayEvent4(event, anchor));
        // A second copy's request posted after them shows its dialog only
        // once the program has handled all that they could have posted.
        PostMessageW(MainWindow(), OpenSettingsMsg, 0, 0);
        const HWND dialog = WaitProgramDialog(program.ProcessId(), L"设置", 10000);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(nullptr, OpenMenu()) << "a second menu opened";
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"设置", 10000));
        ASSERT_TRUE(WaitMenuGone());
    }
}

// The shell reports every mouse message over the icon; only the presses
// open the menu. A double-click on the real icon begins with a press, which
// opens the menu as it should, so these come as the shell sends them. A
// request of a second copy posted after them marks that the program has
// handled all they could have posted: its settings dialog shows only then.
TEST_F(Menu, AReleaseADoubleClickOrAMoveOverTheIconOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Tray));
    const struct {
        UINT message;
        const char* name;
    } reports[] = {
        {WM_MOUSEMOVE, "a move"},
        {WM_LBUTTONUP, "a release of the left button"},
        {WM_RBUTTONUP, "a release of the right button"},
        {WM_LBUTTONDBLCLK, "a double-click of the left button"},
        {WM_RBUTTONDBLCLK, "a double-click of the right button"},
        {WM_MBUTTONDOWN, "a press of the middle button"},
        {WM_MBUTTONUP, "a release of the middle button"},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.name);
        ASSERT_TRUE(SendTrayCallback(report.message));
        PostMessageW(MainWindow(), OpenSettingsMsg, 0, 0);
        const HWND dialog = WaitProgramDialog(program.ProcessId(), L"设置", 10000);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(nullptr, OpenMenu()) << "a menu opened";
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"设置", 10000));
        ASSERT_TRUE(WaitMenuGone());
    }
    // And a press still does.
    ASSERT_TRUE(SendTrayCallback(WM_RBUTTONDOWN));
    EXPECT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 5000));
}

TEST_F(Menu, TheMenuOpensAgainAfterEscapeOrAClickElsewhere) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Tray));
    RECT screen = {};
    GetWindowRect(GetDesktopWindow(), &screen);
    // The top-right corner of the screen: nothing of the program's or the
    // shell's lies there.
    const POINT elsewhere = {screen.right - 10, screen.top + 10};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(OpenTrayMenu(Button::Right));
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitMenuGone()) << "Escape dismisses it";
        ASSERT_TRUE(OpenTrayMenu(Button::Right)) << "it opens again after Escape";
        ClickWith(Button::Left, elsewhere.x, elsewhere.y);
        ASSERT_TRUE(WaitMenuGone()) << "a click elsewhere dismisses it";
        ASSERT_TRUE(OpenTrayMenu(Button::Right)) << "it opens again after a click elsewhere";
        PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitMenuGone());
    }
}

// The keyboard as the X server delivers it, not as SendInput injects it:
// the menu opened by a real click on the icon in the tray's window, which
// gives that window's process the X input focus; Down and Escape pressed on
// the X keyboard (xdotool, through XTEST) reach the menu and close it, and
// once it is closed the keyboard is not the program's. (The same under a
// window manager: tests/desktop.)
TEST_F(Menu, EscapeOnTheXKeyboardClosesTheMenuOpenedByAClickOnTheIcon) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Tray));
    ASSERT_TRUE(WaitFor([] { return TrayIconUncovered(); }, 10000));
    for (const int button : {3, 1}) {
        SCOPED_TRACE(button);
        x11::ClickX(TrayIconPoint(), button);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 10000)) << "a click on the icon opens it";
        const unsigned long menu = x11::WindowOf(OpenMenu());
        // An item is highlighted by Down: the menu has the keyboard. The
        // menu's window takes the X focus within a timer period of its
        // opening, so a key pressed before that may still go astray: Down
        // is pressed again until one reaches it.
        bool reached = false;
        for (int press = 0; press < 10 && !reached; ++press) {
            x11::PressXKey("Down");
            reached = WaitFor(
                [] {
                    const RECT item = HighlightedItem(OpenMenu());
                    return !IsRectEmpty(&item);
                },
                1000);
        }
        EXPECT_TRUE(reached) << "Down reaches the menu";
        x11::PressXKey("Escape");
        ASSERT_TRUE(WaitMenuGone(5000)) << "Escape closes it";
        const unsigned long main = x11::WindowOf(MainWindow());
        EXPECT_TRUE(WaitFor(
            [menu, main] {
                const unsigned long focused = x11::FocusedWindow();
                return focused != 0 && focused != menu && focused != main;
            },
            5000))
            << "the program keeps the keyboard";
        // Then the menu is closed at once; no second Escape is needed.
        Pause(1000);
    }
}

// Neither the system command nor a double-click restores the minimised
// window that stands in for the icon.
TEST_F(Menu, TheFallbackWindowStaysMinimised) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Layout::Fallback));
    const HWND main = MainWindow();
    DWORD_PTR result = 0;
    // Sent: handled on return.
    ASSERT_NE(0, SendMessageTimeoutW(main, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_TRUE(InFallback()) << "SC_RESTORE restored it";

    const POINT p = Centre(WindowRect(main));
    MoveMouse(p.x, p.y);
    Pause(30);
    INPUT clicks[4] = {};
    for (INPUT& click : clicks) click.type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    clicks[2].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[3].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(4, clicks, sizeof(INPUT));
    // Input is handled in order: Escape closes whatever menu the clicks
    // left open, and a click after it opens the window's menu once the
    // double-click has been handled.
    PressKey(VK_ESCAPE);
    ClickWith(Button::Left, p.x, p.y);
    ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 5000));
    EXPECT_TRUE(InFallback()) << "a double-click restored it";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitMenuGone());
    EXPECT_TRUE(InFallback());
}

}  // namespace
