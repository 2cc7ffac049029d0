// Scurrik on a Linux desktop where a window manager runs (the session kind
// openbox, with the prefix set for such a display as tools/run.sh sets the
// user's): the settings dialog and the About box are windows that the window
// manager frames and lists; the creatures, the egg and the bread stay
// frameless, out of its list (so out of task bars and switchers) and under
// a window of another program, a native X window too (with the companion
// that the run command starts beside the program); the tray menu takes the
// X keyboard while it is open and leaves it to the user's window afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Driver.h"
#include "XTools.h"

namespace {

using namespace e2e;

constexpr WPARAM CommandAbout = 40002;  // the system menu's About item

std::string WineX11Setting(const wchar_t* name) {
    wchar_t value[16] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", name, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return "(none)";
    }
    return std::string(value, value + lstrlenW(value));
}

// Saves what the display shows now in the build tree's test-output folder.
void SaveScreenshot(const char* name) {
    char build[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("SCURRIK_BUILD", build, MAX_PATH)) lstrcpyA(build, "/tmp");
    const std::string folder = std::string(build) + "/test-output";
    x11::Run("mkdir -p '" + folder + "'");
    EXPECT_TRUE(x11::Screenshot(folder + "/" + name)) << name;
}

// A window manager's window: listed, framed, with a title bar.
void ExpectManaged(HWND window, const char* what) {
    const unsigned long x = x11::WindowOf(window);
    ASSERT_NE(0ul, x) << what << " has no X window";
    EXPECT_TRUE(WaitFor([x] { return x11::InClientList(x); }, 10000)) << what << " is not in _NET_CLIENT_LIST";
    const unsigned long root = x11::Root();
    EXPECT_TRUE(WaitFor([x, root] { return x11::Parent(x) != root; }, 10000)) << what << " has no frame";
    EXPECT_FALSE(x11::OverrideRedirect(x)) << what;
    const std::vector<long> extents = x11::FrameExtents(x);
    ASSERT_EQ(4u, extents.size()) << what << " has no _NET_FRAME_EXTENTS";
    EXPECT_GT(extents[2], 0) << what << " has no title bar";
}

// A window that the window manager leaves alone: no frame, not listed.
void ExpectUnmanaged(HWND window, const std::string& what, const std::vector<unsigned long>& clients,
                     unsigned long root) {
    const unsigned long x = x11::WindowOf(window);
    ASSERT_NE(0ul, x) << what << " has no X window";
    EXPECT_EQ(clients.end(), std::find(clients.begin(), clients.end(), x)) << what << " is in _NET_CLIENT_LIST";
    EXPECT_EQ(root, x11::Parent(x)) << what << " was framed";
    EXPECT_TRUE(x11::OverrideRedirect(x)) << what;
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A white window of ours, shown without activation and without a caption, so
// that Wine does not hand it to the window manager: its X window is created
// after the program's and stacked by Wine alone.
HWND CreateUnmanagedWindow(const RECT& area) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW c = {};
        c.lpfnWndProc = CoverProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        c.lpszClassName = L"DesktopTestCover";
        registered = RegisterClassW(&c) != 0;
    }
    const HWND window = CreateWindowExW(0, L"DesktopTestCover", L"Cover", WS_POPUP, area.left, area.top,
                                        area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (window) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return window;
}

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

bool Overlaps(const RECT& a, const RECT& b) {
    RECT both = {};
    return IntersectRect(&both, &a, &b) != FALSE;
}

// The first of our windows (creature, egg, bread) that holds the point.
std::string OursAt(POINT point) {
    for (int i = 0; i < 20; ++i) {
        const RECT r = WindowRect(CreatureWindow(i));
        if (Visible(CreatureWindow(i)) && PtInRect(&r, point)) return "creature " + std::to_string(i);
    }
    const RECT egg = WindowRect(EggWindow());
    if (PtInRect(&egg, point)) return "the egg";
    const RECT bread = WindowRect(BreadWindow());
    if (PtInRect(&bread, point)) return "the bread";
    return "none of ours";
}

class ManagedDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        KillAllCopies();
        ClearSettings();
    }
    void TearDown() override {
        if (cover) DestroyWindow(cover);
        if (!nativeCoverId.empty()) x11::Run("rm -f '" + nativeCoverId + "'");
        program.Kill();
        KillAllCopies();
        ClearSettings();
    }
    void StartReady(int count) {
        PutDword("NumberOfScurrik", static_cast<std::uint32_t>(count));
        PutDword("Interval", 50);
        PutText("FeelHunger", "Yes");
        PutText("ActiveBehindWnd", "Yes");
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitReady());
        ASSERT_TRUE(WaitFor([count] { return static_cast<int>(VisibleCreatures().size()) >= count / 2; }, 60000))
            << "the creatures did not hatch";
    }
    // Native X window: a white one of the test's own, framed by the window
    // manager, with its inside at about `area`'s place; answers its inside.
    RECT OpenNativeCover(const RECT& area) {
        char build[MAX_PATH] = {};
        if (!GetEnvironmentVariableA("SCURRIK_BUILD", build, MAX_PATH)) return RECT{};
        const std::string stem = std::string(build) + "/test-output/cover-" + std::to_string(GetCurrentProcessId());
        x11::Run("mkdir -p '" + std::string(build) + "/test-output'");
        nativeCoverId = stem + ".id";
        x11::Spawn(x11::NativeProgram("cover-window"),
                   std::to_string(area.left) + " " + std::to_string(area.top) + " " +
                       std::to_string(area.right - area.left) + " " + std::to_string(area.bottom - area.top) +
                       " 120 " + nativeCoverId);
        unsigned long id = 0;
        WaitFor(
            [&] {
                const std::string text = x11::Run("cat '" + nativeCoverId + "'");
                id = text.rfind("0x", 0) == 0 ? std::strtoul(text.c_str(), nullptr, 16) : 0;
                return id != 0;
            },
            10000);
        if (!id) return RECT{};
        RECT inside = {};
        // Placed once the window manager has framed it.
        WaitFor(
            [&] {
                inside = x11::Inside(id);
                return x11::Parent(id) != x11::Root() && !IsRectEmpty(&inside);
            },
            10000);
        return inside;
    }
    Program program;
    HWND cover = nullptr;
    std::string nativeCoverId;  // the native window stays while this file is there
};

TEST_F(ManagedDesktop, TheSessionHasAWindowManagerAndThePrefixIsSetForIt) {
    EXPECT_TRUE(x11::WindowManagerRuns());
    EXPECT_EQ("Y", WineX11Setting(L"Managed"));
}

TEST_F(ManagedDesktop, TheSettingsDialogAndTheAboutBoxAreFramedAndListed) {
    StartReady(10);
    const HWND settings = OpenSettingsDialog(program.ProcessId());
    ASSERT_NE(nullptr, settings) << "no settings dialog after the message a second copy posts";
    PostMessageW(MainWindow(), WM_SYSCOMMAND, CommandAbout, 0);
    const HWND about = WaitProgramDialog(program.ProcessId(), L"关于");
    ASSERT_NE(nullptr, about) << "no About box after the system menu's command";
    ExpectManaged(settings, "the settings dialog");
    ExpectManaged(about, "the About box");
    Pause(500);
    SaveScreenshot("desktop-openbox-dialogs.png");
    PressButton(about, IDOK);
    EXPECT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"关于"));
    PressButton(settings, IDCANCEL);
    EXPECT_TRUE(WaitProgramDialogGone(program.ProcessId(), L"设置"));
}

TEST_F(ManagedDesktop, CreaturesAndPropsStayFramelessUnlistedAndUnderOurWindow) {
    StartReady(20);
    const std::vector<unsigned long> clients = x11::ClientList();
    const unsigned long root = x11::Root();
    ASSERT_NE(0ul, root);
    ExpectUnmanaged(EggWindow(), "the egg", clients, root);
    ExpectUnmanaged(BreadWindow(), "the bread", clients, root);
    for (const int i : VisibleCreatures()) {
        ExpectUnmanaged(CreatureWindow(i), "creature " + std::to_string(i), clients, root);
    }

    // The egg's artwork is dark red: before the cover some of its pixels are
    // red, under it every one is the cover's white.
    const RECT egg = WindowRect(EggWindow());
    const std::vector<long> before = x11::Pixels(egg);
    ASSERT_FALSE(before.empty());
    const auto reddish = [](long colour) {
        const long r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
        return r > g + 40 && r > b + 40;
    };
    EXPECT_NE(before.end(), std::find_if(before.begin(), before.end(), reddish)) << "the egg is not shown";

    // Under Wine the Win32 z-order reaches X only as raises: Wine lifts the X
    // window of a window that becomes the topmost one and never lowers one
    // (HWND_BOTTOM is not passed on), and openbox stacks every frame below
    // the unmanaged X windows created after it started. A managed window of
    // ours therefore lies under the creatures whatever the program asks,
    // which Windows gets right and Wine cannot show. An unmanaged one,
    // created after the program's windows, lies over them for as long as the
    // program never raises them: that is what is checked, over the egg where
    // the creatures hatch and while they walk under it.
    // The area is cut to the screen: the egg may lie as near as 96 pixels to
    // its top and 81 to its bottom (the middle three quarters of 768), and
    // a capture that reaches past the screen comes back short, which read as
    // an empty capture in about one run in twenty-five.
    RECT area = {egg.left - 100, egg.top - 100, egg.right + 100, egg.bottom + 100};
    const RECT screen = WindowRect(GetDesktopWindow());
    IntersectRect(&area, &area, &screen);
    cover = CreateUnmanagedWindow(area);
    ASSERT_NE(nullptr, cover);
    ASSERT_TRUE(x11::OverrideRedirect(x11::WindowOf(cover)));
    Pause(300);
    const auto white = [](long colour) { return colour == 0xFFFFFF; };
    int creaturesUnder = 0;
    for (int look = 0; look < 10; ++look) {
        for (const int i : VisibleCreatures()) {
            if (Overlaps(WindowRect(CreatureWindow(i)), area)) ++creaturesUnder;
        }
        const std::vector<long> under = x11::Pixels(area);
        ASSERT_FALSE(under.empty()) << "no capture of (" << area.left << ", " << area.top << ")-(" << area.right
                                    << ", " << area.bottom << ")";
        const auto shown = std::find_if_not(under.begin(), under.end(), white);
        if (shown != under.end()) {
            const long at = shown - under.begin();
            const POINT point = {area.left + at % (area.right - area.left), area.top + at / (area.right - area.left)};
            SaveScreenshot("desktop-openbox-cover-fault.png");
            FAIL() << "a window of the program shows through ours at (" << point.x << ", " << point.y
                   << ") at look " << look << ", where " << OursAt(point) << " is now";
        }
        Pause(400);
    }
    EXPECT_GT(creaturesUnder, 0) << "no creature walked under our window";
    SaveScreenshot("desktop-openbox-cover.png");
}

// The X window of the user's own program (xmessage, a native one) named
// `name`; 0 while there is none.
unsigned long NativeWindow(const std::string& name) {
    return std::strtoul(x11::Run("xdotool search --classname " + name + " | head -1").c_str(), nullptr, 10);
}

// The tray menu opened by a click on the icon in Wine's tray window, which
// the window manager here manages and focuses like any window: Down and
// Escape on the X keyboard reach the menu, and once it is closed the
// keyboard is not the program's; a click on the user's window gives it back
// to that window.
TEST_F(ManagedDesktop, TheXKeyboardReachesTheTrayMenuAndThenTheUsersWindowAgain) {
    StartReady(0);
    ASSERT_TRUE(WaitFor([] { return TrayWindow() != nullptr; }, 10000));
    x11::Run("xmessage -name scurrik-user -geometry 300x120+600+400 'a window of the user' >/dev/null 2>&1 &");
    unsigned long user = 0;
    ASSERT_TRUE(WaitFor([&] { return (user = NativeWindow("scurrik-user")) != 0; }, 10000));
    x11::Run("xdotool windowactivate --sync " + std::to_string(user));
    const POINT userPoint = {750, 460};
    for (const int button : {3, 1}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(WaitFor(TrayIconUncovered, 10000));
        x11::ClickX(TrayIconPoint(), button);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }, 10000)) << "a click on the icon opens it";
        const unsigned long menu = x11::WindowOf(OpenMenu());
        // The menu takes the X focus within a period of its timer; a key
        // pressed before may go astray, so Down is pressed until one lands.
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
        if (button == 3) SaveScreenshot("desktop-openbox-menu.png");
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
        x11::ClickX(userPoint, 1);
        EXPECT_TRUE(WaitFor([user] { return x11::FocusedWindow() == user; }, 5000))
            << "the user's window takes the keyboard again";
    }
    x11::Run("pkill -f scurrik-user");
}

}  // namespace

namespace {

// A native window over the herd and the bread, as a terminal of the user's
// lies over them (the bread dragged next to the egg first): the window manager stacks it below every frameless window
// of Wine's, and the companion tells the program where it is. What the
// screen shows inside it is only its own white wherever a creature or a
// prop lies under it, for 20 s, at Interval 50 with twenty creatures that
// walk to the bread under it.
TEST_F(ManagedDesktop, ANativeWindowOverTheHerdAndTheBreadShowsOnlyItsOwnPixels) {
    PutDword("NumberOfScurrik", 20);
    PutDword("Interval", 50);
    PutText("FeelHunger", "Yes");
    PutText("ActiveBehindWnd", "Yes");
    PutText("FlyOverWindow", "No");
    // The run command's channel: a pipe from the companion to the program's
    // standard input.
    char build[MAX_PATH] = {};
    ASSERT_NE(0u, GetEnvironmentVariableA("SCURRIK_BUILD", build, MAX_PATH));
    x11::Run("mkdir -p '" + std::string(build) + "/test-output'");
    const HANDLE companion = x11::OutputOf(
        "exec '" + x11::NativeProgram("scurrik-covers") + "'",
        std::string(build) + "/test-output/covers-" + std::to_string(GetCurrentProcessId()) + ".fifo");
    ASSERT_NE(nullptr, companion) << "the companion did not start";
    SetEnvironmentVariableA("SCURRIK_NATIVE_WINDOWS", "stdin");
    const bool started = program.StartWithInput(companion);
    SetEnvironmentVariableA("SCURRIK_NATIVE_WINDOWS", nullptr);
    CloseHandle(companion);
    ASSERT_TRUE(started);
    ASSERT_TRUE(program.WaitReady());
    // The bread dragged next to the egg, before the herd is out to be hit:
    // the native window then lies over both, where the herd hatches and eats.
    const RECT screen = WindowRect(GetDesktopWindow());
    const RECT laidEgg = WindowRect(EggWindow());
    const RECT laidBread = WindowRect(BreadWindow());
    POINT to = {laidEgg.right + 100, (laidEgg.top + laidEgg.bottom) / 2};
    if (to.x > screen.right - 100) to.x = laidEgg.left - 100;
    Drag({(laidBread.left + laidBread.right) / 2, (laidBread.top + laidBread.bottom) / 2}, to);
    ASSERT_TRUE(WaitFor(
        [to] {
            const RECT r = WindowRect(BreadWindow());
            return std::abs((r.left + r.right) / 2 - to.x) < 20 && std::abs((r.top + r.bottom) / 2 - to.y) < 20;
        },
        3000))
        << "the bread was not dragged next to the egg";
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 10; }, 60000)) << "the creatures did not hatch";

    // 560 x 360 over the bread and the egg; its frame within the screen (a
    // capture that reaches past the screen comes back short).
    const RECT bread = WindowRect(BreadWindow());
    const RECT egg = WindowRect(EggWindow());
    const LONG width = 560, height = 360, frame = 40;
    RECT middle = {};
    UnionRect(&middle, &bread, &egg);
    const LONG left = std::max(screen.left + frame, std::min(screen.right - width - frame,
                                                             (middle.left + middle.right) / 2 - width / 2));
    const LONG top = std::max(screen.top + frame, std::min(screen.bottom - height - frame,
                                                           (middle.top + middle.bottom) / 2 - height / 2));
    const RECT inside = OpenNativeCover({left, top, left + width, top + height});
    ASSERT_FALSE(IsRectEmpty(&inside)) << "the native window did not show";
    ASSERT_TRUE(Overlaps(inside, bread)) << "the native window " << Text(inside) << " is not over the bread "
                                         << Text(bread) << " (now " << Text(WindowRect(BreadWindow())) << ")";
    ASSERT_TRUE(Overlaps(inside, egg)) << "the native window " << Text(inside) << " is not over the egg "
                                       << Text(egg);
    // The program learns of the window only from the companion's line: until
    // then it draws the herd and the props over it, as on a user's desktop
    // for that moment. Its sign of having learned is the egg's part under
    // the window, cut on the main thread: once that shows the window's
    // white, the list is the program's. The cut of a creature at rest
    // follows within its look (a fifth of a second); moving ones at their
    // next step.
    RECT eggUnder = {};
    IntersectRect(&eggUnder, &egg, &inside);
    const DWORD framed = GetTickCount();
    EXPECT_TRUE(WaitFor(
        [eggUnder] {
            const std::vector<long> pixels = x11::Pixels(eggUnder);
            return !pixels.empty() &&
                   std::all_of(pixels.begin(), pixels.end(), [](long colour) { return colour == 0xFFFFFF; });
        },
        10000))
        << "the egg was not cut under the native window";
    std::printf("the egg cut under the native window %lu ms after its frame was seen\n",
                static_cast<unsigned long>(GetTickCount() - framed));
    Pause(1000);

    const auto white = [](long colour) { return colour == 0xFFFFFF; };
    const LONG across = inside.right - inside.left;
    int looks = 0, creaturesUnder = 0, propsUnder = 0, drawnOver = 0;
    std::string first;
    const DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 20000) {
        for (const int i : VisibleCreatures()) {
            if (Overlaps(WindowRect(CreatureWindow(i)), inside)) ++creaturesUnder;
        }
        if (Overlaps(WindowRect(EggWindow()), inside)) ++propsUnder;
        if (Overlaps(WindowRect(BreadWindow()), inside)) ++propsUnder;
        const std::vector<long> pixels = x11::Pixels(inside);
        ASSERT_FALSE(pixels.empty()) << "no capture of the native window";
        ++looks;
        const auto shown = std::find_if_not(pixels.begin(), pixels.end(), white);
        if (shown == pixels.end()) continue;
        if (++drawnOver > 1) continue;
        const long at = shown - pixels.begin();
        const POINT point = {inside.left + at % across, inside.top + at / across};
        first = "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") at look " +
                std::to_string(looks) + ", where " + OursAt(point) + " is now";
        SaveScreenshot("desktop-openbox-native-cover-fault.png");
    }
    std::printf("%d looks: creatures under the native window %d times, props %d times; drawn over it at %d looks\n",
                looks, creaturesUnder, propsUnder, drawnOver);
    EXPECT_EQ(0, drawnOver) << "windows of the program showed over the native window, first at " << first;
    EXPECT_GT(creaturesUnder, looks) << "too few creatures walked under the native window";
    EXPECT_GE(propsUnder, looks) << "the bread was not under the native window at every look";
    SaveScreenshot("desktop-openbox-native-cover.png");
}

}  // namespace
