// The two dialog templates as they lie in Scurrik.exe: the dialog's style,
// size, caption and font, and every control's id, class, text, place, size
// and styles in template (and so tab) order; then the same dialogs as
// created, with their texts read back through the wide calls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "settings/AboutDialog.h"
#include "settings/SettingsDialog.h"
#include "ui/CaptureExclusion.h"

namespace {

constexpr WORD Chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

struct ControlTemplate {
    int id;
    std::wstring className;  // a predefined class by its ordinal: "#128" button, "#129" edit, "#130" static
    std::wstring text;       // an ordinal (an icon) as "#101"
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::wstring caption;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<ControlTemplate> controls;
};

// Reads the template's words in order, as the dialog manager does.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* data) : base(data), at(data) {}

    WORD Word() { return Take<WORD>(); }
    DWORD Dword() { return Take<DWORD>(); }
    short Short() { return Take<short>(); }
    BYTE Byte() { return Take<BYTE>(); }
    std::wstring String() {
        std::wstring s;
        for (WORD c = Word(); c != 0; c = Word()) s += static_cast<wchar_t>(c);
        return s;
    }
    // A name or an ordinal (0xFFFF followed by the number).
    std::wstring NameOrOrdinal() {
        if (Peek() == 0xFFFF) {
            Word();
            return L"#" + std::to_wstring(Word());
        }
        return String();
    }
    void AlignDword() {
        while ((at - base) % 4) ++at;
    }
    void Skip(size_t bytes) { at += bytes; }

private:
    WORD Peek() const {
        WORD w;
        std::memcpy(&w, at, sizeof w);
        return w;
    }
    template <typename T>
    T Take() {
        T value;
        std::memcpy(&value, at, sizeof value);
        at += sizeof value;
        return value;
    }
    const BYTE* base;
    const BYTE* at;
};

DialogTemplate ReadTemplate(const wchar_t* name) {
    DialogTemplate dialog;
    const HMODULE module = ProgramResources();
    const HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5), name, Chinese);
    EXPECT_NE(nullptr, found) << "the template is a Chinese (PRC) resource";
    if (!found) return dialog;
    TemplateReader in(static_cast<const BYTE*>(LockResource(LoadResource(module, found))));
    WORD count = 0;
    dialog.extended = in.Word() == 1 && in.Word() == 0xFFFF;
    if (dialog.extended) {
        in.Dword();  // help id
        in.Dword();  // extended style
        dialog.style = in.Dword();
    } else {
        in = TemplateReader(static_cast<const BYTE*>(LockResource(LoadResource(module, found))));
        dialog.style = in.Dword();
        in.Dword();
    }
    count = in.Word();
    in.Short();
    in.Short();
    dialog.cx = in.Short();
    dialog.cy = in.Short();
    EXPECT_EQ(L"", in.NameOrOrdinal()) << "no menu";
    EXPECT_EQ(L"", in.NameOrOrdinal()) << "the standard dialog class";
    dialog.caption = in.String();
    dialog.pointSize = in.Word();
    if (dialog.extended) {
        dialog.weight = in.Word();
        dialog.italic = in.Byte();
        dialog.charset = in.Byte();
    }
    dialog.typeface = in.String();
    for (WORD i = 0; i < count; ++i) {
        in.AlignDword();
        ControlTemplate c;
        if (dialog.extended) {
            in.Dword();  // help id
            c.exStyle = in.Dword();
            c.style = in.Dword();
        } else {
            c.style = in.Dword();
            c.exStyle = in.Dword();
        }
        c.x = in.Short();
        c.y = in.Short();
        c.cx = in.Short();
        c.cy = in.Short();
        c.id = dialog.extended ? static_cast<int>(in.Dword()) : static_cast<short>(in.Word());
        c.className = in.NameOrOrdinal();
        c.text = in.NameOrOrdinal();
        in.Skip(in.Word());  // creation data
        dialog.controls.push_back(c);
    }
    return dialog;
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
}

void ExpectControls(const std::vector<ControlTemplate>& expected, const std::vector<ControlTemplate>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ControlTemplate& e = expected[i];
        const ControlTemplate& a = actual[i];
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(e.id));
        EXPECT_EQ(e.id, a.id);
        // Class names are not case-sensitive; windres stores custom ones upper-cased.
        EXPECT_EQ(Upper(e.className), Upper(a.className));
        EXPECT_EQ(e.text, a.text);
        EXPECT_EQ(e.x, a.x);
        EXPECT_EQ(e.y, a.y);
        EXPECT_EQ(e.cx, a.cx);
        EXPECT_EQ(e.cy, a.cy);
        EXPECT_EQ(e.style, a.style) << std::hex << "expected 0x" << e.style << ", found 0x" << a.style;
        EXPECT_EQ(e.exStyle, a.exStyle);
    }
}

const std::wstring Button = L"#128", Edit = L"#129", Static = L"#130", Trackbar = L"msctls_trackbar32",
                   Hotkey = L"msctls_hotkey32";
constexpr DWORD Label = Child | SS_LEFT | WS_GROUP;
constexpr DWORD Centred = Child | SS_CENTER | WS_GROUP;
constexpr DWORD CheckBox = Child | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD Slider = Child | WS_TABSTOP | TBS_BOTH | TBS_NOTICKS;

const std::vector<ControlTemplate> settingsControls = {
    {1026, Static, L"更新间隔(&R)", 5, 7, 49, 9, Label, 0},
    {1002, Edit, L"", 55, 5, 21, 12, Child | WS_BORDER | WS_TABSTOP, 0},
    {1027, Static, L"毫秒", 78, 7, 18, 8, Label, 0},
    {-1, Static, L"数量(&N)", 5, 33, 31, 9, Label, 0},
    {-1, Static, L"较少", 37, 21, 23, 8, Label, 0},
    {-1, Static, L"更多", 101, 21, 16, 8, Label, 0},
    {1030, Trackbar, L"Slider1", 37, 31, 82, 12, Slider, WS_EX_TRANSPARENT},
    {-1, Static, L"嗅觉能力(&S)", 5, 55, 46, 9, Label, 0},
    {-1, Static, L"小", 52, 45, 8, 8, Label, 0},
    {-1, Static, L"大", 109, 45, 8, 8, Label, 0},
    {1033, Trackbar, L"Slider2", 51, 54, 68, 12, Slider, 0},
    {1032, Button, L"窗口后面也活动(&W)", 5, 69, 115, 10, CheckBox | BS_MULTILINE, 0},
    {1031, Button, L"饥饿(&H)", 5, 82, 79, 10, CheckBox | BS_MULTILINE, 0},
    {1034, Button, L"从出生开始就是成虫(&A)", 5, 95, 114, 10, CheckBox, 0},
    {1006, Button, L"隐藏托盘里的图标(&I)", 5, 122, 110, 10, CheckBox | BS_MULTILINE, 0},
    {1035, Button, L"刷新", 5, 135, 115, 17, CheckBox | BS_MULTILINE, 0},
    {1037, Static, L"隐藏/显示热键(&K)", 130, 7, 110, 9, Label, 0},
    {1038, Hotkey, L"", 130, 18, 110, 12, Child | WS_BORDER | WS_TABSTOP, 0},
    {1039, Button, L"登录时启动(&L)", 130, 37, 110, 10, CheckBox, 0},
    {1040, Button, L"不出现在截图中(&C)", 130, 50, 110, 10, CheckBox, 0},
    {1041, Static, L"需要 Windows 10\n版本 2004 或更高", 142, 61, 98, 17, Label, 0},
    {1, Button, L"确定", 128, 157, 35, 14, Child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {2, Button, L"取消", 167, 157, 34, 14, Child | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {1013, Button, L"退出", 205, 157, 34, 14, Child | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {1036, Button, L"飞行(&F)", 5, 108, 101, 10, CheckBox, 0},
};

TEST(DialogTemplates, SettingsDialogIsLaidOutAsDesigned) {
    const DialogTemplate dialog = ReadTemplate(L"CONFIGBOX");
    EXPECT_TRUE(dialog.extended);
    EXPECT_EQ(static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_VISIBLE |
                                 WS_CAPTION | WS_SYSMENU),
              dialog.style);
    EXPECT_EQ(245, dialog.cx);
    EXPECT_EQ(177, dialog.cy);
    EXPECT_EQ(L"设置", dialog.caption);
    EXPECT_EQ(9, dialog.pointSize);
    EXPECT_EQ(0, dialog.weight);
    EXPECT_EQ(0, dialog.italic);
    EXPECT_EQ(DEFAULT_CHARSET, dialog.charset);
    EXPECT_EQ(L"宋体", dialog.typeface);
    ExpectControls(settingsControls, dialog.controls);
}

TEST(DialogTemplates, AboutBoxIsLaidOutAsDesigned) {
    const DialogTemplate dialog = ReadTemplate(L"ABOUTDLGBOX");
    EXPECT_FALSE(dialog.extended);
    EXPECT_EQ(static_cast<DWORD>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU), dialog.style);
    EXPECT_EQ(126, dialog.cx);
    EXPECT_EQ(121, dialog.cy);
    EXPECT_EQ(L"关于", dialog.caption);
    EXPECT_EQ(9, dialog.pointSize);
    EXPECT_EQ(L"宋体", dialog.typeface);
    ASSERT_EQ(6u, dialog.controls.size());
    const std::vector<ControlTemplate>& c = dialog.controls;
    // The version, notice and credit lines are the program's own; their
    // places and styles are fixed, and the credits are three lines with the
    // middle one empty.
    const std::vector<ControlTemplate> expected = {
        {1, Button, L"确定", 44, 100, 33, 14, Child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {-1, Static, L"Scurrik", 19, 31, 85, 8, Centred, 0},
        {-1, Static, c[2].text, 39, 42, 48, 8, Centred, 0},
        {-1, Static, c[3].text, 6, 54, 115, 8, Centred, 0},
        {-1, Static, c[4].text, 6, 68, 114, 24, Centred, 0},
        {-1, Static, L"#101", 52, 5, 20, 20, Child | SS_ICON, 0},
    };
    ExpectControls(expected, c);
    EXPECT_FALSE(c[2].text.empty());
    EXPECT_FALSE(c[3].text.empty());
    const std::wstring& credits = c[4].text;
    const size_t gap = credits.find(L"\n\n");
    ASSERT_NE(std::wstring::npos, gap);
    EXPECT_GT(gap, 0u);
    EXPECT_LT(gap + 2, credits.size());
    EXPECT_EQ(std::wstring::npos, credits.find(L'\n', gap + 2));
}

BOOL WINAPI AcceptAffinity(HWND, DWORD) {
    return TRUE;
}
DisplayAffinitySetter OfferedCaptureExclusion() {
    return &AcceptAffinity;
}

// The access key of a control's text: the letter after a single ampersand.
wchar_t AccessKey(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'&') {
            if (text[i + 1] != L'&') return static_cast<wchar_t>(towupper(text[i + 1]));
            ++i;
        }
    }
    return 0;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

// The created dialog has its controls in template order (the tab order),
// of the real classes, with the Chinese texts intact whatever the code page.
TEST(DialogTemplates, SettingsDialogShowsTheTextsAndTabOrder) {
    // Tab skips a disabled control: the capture box is offered here.
    SetCaptureExclusionSource(&OfferedCaptureExclusion);
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    SetCaptureExclusionSource(nullptr);
    EXPECT_EQ(L"设置", TextOf(dialog.Window()));
    const std::wstring classNames[] = {L"Button", L"Edit", L"Static"};
    HWND control = GetWindow(dialog.Window(), GW_CHILD);
    for (const ControlTemplate& expected : settingsControls) {
        SCOPED_TRACE(expected.id);
        ASSERT_NE(nullptr, control);
        EXPECT_EQ(expected.id, static_cast<int>(static_cast<short>(GetDlgCtrlID(control))));
        const std::wstring expectedClass =
            expected.className[0] == L'#' ? classNames[std::stoi(expected.className.substr(1)) - 128]
                                          : expected.className;
        EXPECT_EQ(Upper(expectedClass), Upper(ClassOf(control)));
        // The sliders have no text to show, the edit shows the interval and
        // the hotkey control its key.
        if (expected.className != Trackbar && expected.className != Hotkey && expected.id != 1002) {
            EXPECT_EQ(expected.text, TextOf(control));
        }
        control = GetWindow(control, GW_HWNDNEXT);
    }
    EXPECT_EQ(nullptr, control);

    // Tab goes through the controls with WS_TABSTOP in template order: the
    // left column, the right one, the buttons, the fly box last.
    const int tabOrder[] = {1002, 1030, 1033, 1032, 1031, 1034, 1006, 1035, 1038, 1039, 1040, 1, 2, 1013, 1036};
    HWND at = dialog.Item(tabOrder[0]);
    for (const int id : tabOrder) {
        EXPECT_EQ(dialog.Item(id), at) << "tab reaches " << id;
        at = GetNextDlgTabItem(dialog.Window(), at, FALSE);
    }
    EXPECT_EQ(dialog.Item(tabOrder[0]), at) << "and wraps around";
}

TEST(DialogTemplates, AboutBoxShowsTheProgramIcon) {
    ModelessDialog about(L"ABOUTDLGBOX", AboutDialogProc);
    EXPECT_EQ(L"关于", TextOf(about.Window()));
    HWND last = GetWindow(GetWindow(about.Window(), GW_CHILD), GW_HWNDLAST);
    EXPECT_EQ(L"STATIC", Upper(ClassOf(last)));
    EXPECT_NE(0, SendMessageW(last, STM_GETICON, 0, 0)) << "icon 101 of the program";
}

}  // namespace

namespace {

// Every access key of the settings dialog is its own, and each reaches its
// control through the dialog manager as Alt and the letter do: a check box
// is toggled, a label hands the focus to the control after it.
TEST(DialogTemplates, SettingsDialogAccessKeysAreUniqueAndReachTheirControls) {
    std::wstring keys;
    for (const ControlTemplate& c : settingsControls) {
        const wchar_t key = AccessKey(c.text);
        if (!key) continue;
        EXPECT_EQ(std::wstring::npos, keys.find(key)) << "access key " << static_cast<char>(key) << " twice";
        keys += key;
    }
    EXPECT_EQ(L"RNSWHAIKLCF", keys);

    SetCaptureExclusionSource(&OfferedCaptureExclusion);
    ModelessDialog dialog(L"CONFIGBOX", SettingsDialogProc);
    SetCaptureExclusionSource(nullptr);
    ShowWindow(dialog.Window(), SW_SHOW);
    const struct {
        wchar_t key;
        int toggled;  // a check box that the key ticks, or 0
        int focused;  // the control that has the focus after it
    } cases[] = {
        {L'l', 1039, 1039}, {L'c', 1040, 1040}, {L'k', 0, 1038},
        {L'h', 1031, 1031}, {L'r', 0, 1002},    {L'f', 1036, 1036},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        const bool before = c.toggled && dialog.Checked(c.toggled);
        SetFocus(dialog.Item(1013));
        MSG message = {GetFocus(), WM_SYSCHAR, c.key, 1 << 29, 0, {}};
        EXPECT_TRUE(IsDialogMessageW(dialog.Window(), &message));
        PumpPending();
        if (c.toggled) {
            EXPECT_NE(before, dialog.Checked(c.toggled));
        }
        EXPECT_EQ(dialog.Item(c.focused), GetFocus());
    }
}

}  // namespace
