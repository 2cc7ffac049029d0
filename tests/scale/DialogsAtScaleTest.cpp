// The settings dialog and the About box at the session's scale, opened on a
// monitor of another scale (through the seam for a monitor's scale: Wine
// gives every monitor the system's) and moved to one (WM_DPICHANGED, as
// Windows sends it): the font of the template's point size at that scale,
// every control inside the dialog, no text clipped, the dialog centred and
// on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DialogTestSupport.h"
#include "ScaleSession.h"
#include "platform/DisplayScale.h"
#include "settings/AboutDialog.h"
#include "settings/DialogScale.h"
#include "settings/SettingsDialog.h"

namespace {

struct Dialog {
    const wchar_t* name;
    DLGPROC procedure;
    const char* shot;
};

const Dialog dialogs[] = {
    {L"CONFIGBOX", SettingsDialogProc, "settings"},
    {L"ABOUTDLGBOX", AboutDialogProc, "about"},
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

bool IsButton(HWND control) {
    return lstrcmpiW(ClassOf(control).c_str(), L"Button") == 0;
}

bool IsCheckBox(HWND control) {
    const DWORD type = StyleOf(control) & BS_TYPEMASK;
    return IsButton(control) && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX);
}

bool IsText(HWND control) {
    if (lstrcmpiW(ClassOf(control).c_str(), L"Static") == 0) {
        return (StyleOf(control) & SS_TYPEMASK) != SS_ICON;
    }
    return IsButton(control);
}

// The control's text as it shows: a mnemonic's ampersand dropped, a line
// for each line break.
std::vector<std::wstring> Lines(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    std::vector<std::wstring> lines(1);
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'&' && c[1] != L'&') continue;
        if (*c == L'\n') {
            lines.emplace_back();
        } else if (*c != L'\r') {
            lines.back() += *c;
        }
    }
    return lines;
}

// Where a control's text goes: the client area, less a check box's box and
// the gap after it (13 and 3 pixels at 100 %), less a push button's edges.
RECT TextSpace(HWND control, UINT dpi) {
    RECT space = {};
    GetClientRect(control, &space);
    if (IsCheckBox(control)) {
        space.left += MulDiv(16, static_cast<int>(dpi), 96);
    } else if (IsButton(control)) {
        InflateRect(&space, -MulDiv(3, static_cast<int>(dpi), 96), 0);
    }
    return space;
}

std::string Name(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    std::string name = "control " + std::to_string(GetDlgCtrlID(control)) + " \"";
    for (const wchar_t* c = text; *c; ++c) {
        name += *c < 128 ? static_cast<char>(*c) : '?';
    }
    return name + "\"";
}

// No two controls overlap: each one's text and clicks are its own. Controls
// that the template puts edge to edge (the smell label and its slider) may
// share the one pixel that the rounding of dialog units to pixels gives.
void ExpectNoControlOverlaps(HWND dialog) {
    std::vector<std::pair<HWND, RECT>> seen;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        RECT box = {};
        GetWindowRect(control, &box);
        for (const auto& other : seen) {
            RECT common = {};
            IntersectRect(&common, &box, &other.second);
            EXPECT_FALSE(common.right - common.left > 1 && common.bottom - common.top > 1)
                << Name(control) << " overlaps " << Name(other.first);
        }
        seen.emplace_back(control, box);
    }
}

// Every control inside the dialog's client area, in the font of the
// template's point size at the scale, its text within its room.
void ExpectLaidOutFor(HWND dialog, UINT dpi) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    RECT client = {};
    GetClientRect(dialog, &client);
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        SCOPED_TRACE(Name(control));
        RECT box = {};
        GetWindowRect(control, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_GE(box.left, client.left);
        EXPECT_GE(box.top, client.top);
        EXPECT_LE(box.right, client.right);
        EXPECT_LE(box.bottom, client.bottom);
        // Sliders and the icon have no text and keep no font; the edit and
        // the hotkey control show theirs in the dialog's.
        if (!IsText(control) && lstrcmpiW(ClassOf(control).c_str(), L"Edit") != 0 &&
            lstrcmpiW(ClassOf(control).c_str(), L"msctls_hotkey32") != 0) {
            continue;
        }
        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        ASSERT_NE(nullptr, font);
        LOGFONTW description = {};
        GetObjectW(font, sizeof description, &description);
        EXPECT_EQ(DialogFontHeight(dpi), description.lfHeight);
        if (!IsText(control)) continue;
        const RECT space = TextSpace(control, dpi);
        const HDC dc = GetDC(control);
        const HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        const std::vector<std::wstring> lines = Lines(control);
        for (const std::wstring& line : lines) {
            SIZE size = {};
            GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
            EXPECT_LE(size.cx, space.right - space.left) << "the text is clipped across";
        }
        EXPECT_LE(static_cast<LONG>(lines.size()) * metrics.tmHeight, space.bottom - space.top)
            << "the text is clipped down";
        SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    ExpectNoControlOverlaps(dialog);
}

// Centred on the desktop and wholly on the screen, as CenterWindow puts it.
void ExpectCentredOnTheScreen(HWND dialog) {
    RECT box = {};
    GetWindowRect(dialog, &box);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ((width - (box.right - box.left)) / 2, box.left);
    EXPECT_EQ((height - (box.bottom - box.top)) / 2, box.top);
    EXPECT_GE(box.left, 0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.right, width);
    EXPECT_LE(box.bottom, height);
}

std::vector<RECT> ControlBoxes(HWND dialog) {
    std::vector<RECT> boxes;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        RECT box = {};
        GetWindowRect(control, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        boxes.push_back(box);
    }
    return boxes;
}

SIZE ClientSize(HWND dialog) {
    RECT client = {};
    GetClientRect(dialog, &client);
    return {client.right, client.bottom};
}

// The rectangle Windows suggests for a window that moves to a monitor of
// another scale: its size scaled, its corner kept.
RECT Suggested(HWND window, UINT from, UINT to) {
    RECT box = {};
    GetWindowRect(window, &box);
    const int scale = static_cast<int>(to);
    const int base = static_cast<int>(from);
    return {box.left, box.top, box.left + MulDiv(box.right - box.left, scale, base),
            box.top + MulDiv(box.bottom - box.top, scale, base)};
}

void MoveToScale(HWND dialog, UINT from, UINT to) {
    RECT suggested = Suggested(dialog, from, to);
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    PumpPending();
}

UINT OtherScale() {
    return SessionDpi() == 96 ? 192 : 96;
}

UINT otherScale = 0;
UINT OtherMonitorDpi(HMONITOR) {
    return otherScale;
}

TEST(DialogsAtScale, EachDialogIsLaidOutForTheScaleItOpensAt) {
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.shot);
        ModelessDialog dialog(d.name, d.procedure);
        ShowWindow(dialog.Window(), SW_SHOW);
        PumpPending();
        EXPECT_EQ(SessionDpi(), DialogDpi(dialog.Window()));
        ExpectLaidOutFor(dialog.Window(), SessionDpi());
        ExpectCentredOnTheScreen(dialog.Window());
        UpdateWindow(dialog.Window());
        EXPECT_TRUE(SaveWindowShot(dialog.Window(), "scale-" + std::to_string(SessionDpi()) + "-" + d.shot + ".png"));
    }
}

// Windows sends WM_DPICHANGED when a dialog moves to a monitor of another
// scale; the dialog takes the new font and layout, and back at the scale it
// opened at, the layout the dialog manager made, pixel for pixel.
TEST(DialogsAtScale, EachDialogFollowsAMoveToAMonitorOfAnotherScale) {
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.shot);
        ModelessDialog dialog(d.name, d.procedure);
        const std::vector<RECT> opened = ControlBoxes(dialog.Window());
        const SIZE openedClient = ClientSize(dialog.Window());
        UINT at = SessionDpi();
        for (const UINT to : {96u, 144u, 192u, 288u, 120u, SessionDpi()}) {
            SCOPED_TRACE("to " + std::to_string(to));
            const RECT suggested = Suggested(dialog.Window(), at, to);
            MoveToScale(dialog.Window(), at, to);
            at = to;
            EXPECT_EQ(to, DialogDpi(dialog.Window()));
            ExpectLaidOutFor(dialog.Window(), to);
            RECT box = {};
            GetWindowRect(dialog.Window(), &box);
            EXPECT_EQ(suggested.left, box.left) << "at the suggested place";
            EXPECT_EQ(suggested.top, box.top);
            EXPECT_GE(box.right - box.left, suggested.right - suggested.left) << "at least the suggested size";
            EXPECT_GE(box.bottom - box.top, suggested.bottom - suggested.top);
        }
        const std::vector<RECT> back = ControlBoxes(dialog.Window());
        ASSERT_EQ(opened.size(), back.size());
        for (size_t i = 0; i < opened.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(EqualRect(&opened[i], &back[i]))
                << back[i].left << "," << back[i].top << " " << back[i].right - back[i].left << "x"
                << back[i].bottom - back[i].top << " instead of " << opened[i].left << "," << opened[i].top << " "
                << opened[i].right - opened[i].left << "x" << opened[i].bottom - opened[i].top;
        }
        EXPECT_GE(ClientSize(dialog.Window()).cx, openedClient.cx);
        EXPECT_GE(ClientSize(dialog.Window()).cy, openedClient.cy);
    }
}

// A suggestion too small for the layout at the new scale (here: the size
// the dialog had before) leaves the dialog at the suggested corner, grown
// until every control is inside it.
TEST(DialogsAtScale, EachDialogGrowsWhereTheSuggestedRectangleIsTooSmall) {
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.shot);
        ModelessDialog dialog(d.name, d.procedure);
        RECT suggested = {};
        GetWindowRect(dialog.Window(), &suggested);
        OffsetRect(&suggested, -suggested.left, -suggested.top);
        const UINT to = 2 * SessionDpi();
        SendMessageW(dialog.Window(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        PumpPending();
        ExpectLaidOutFor(dialog.Window(), to);
        RECT box = {};
        GetWindowRect(dialog.Window(), &box);
        EXPECT_EQ(0, box.left);
        EXPECT_EQ(0, box.top);
        EXPECT_GT(box.right - box.left, suggested.right) << "grown";
    }
}

// A WM_DPICHANGED that the system did not send (no rectangle, or no scale)
// changes nothing.
TEST(DialogsAtScale, AStrayScaleChangeLeavesEachDialogAsItWas) {
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.shot);
        ModelessDialog dialog(d.name, d.procedure);
        const std::vector<RECT> opened = ControlBoxes(dialog.Window());
        PostMessageW(dialog.Window(), WM_DPICHANGED, MAKEWPARAM(2 * SessionDpi(), 2 * SessionDpi()), 0);
        RECT somewhere = {0, 0, 50, 50};
        SendMessageW(dialog.Window(), WM_DPICHANGED, 0, reinterpret_cast<LPARAM>(&somewhere));
        PumpPending();
        EXPECT_EQ(SessionDpi(), DialogDpi(dialog.Window()));
        ExpectLaidOutFor(dialog.Window(), SessionDpi());
        const std::vector<RECT> after = ControlBoxes(dialog.Window());
        ASSERT_EQ(opened.size(), after.size());
        for (size_t i = 0; i < opened.size(); ++i) EXPECT_TRUE(EqualRect(&opened[i], &after[i])) << i;
    }
}

// A dialog that opens on a monitor whose scale is not the system's (Windows
// 8.1 and later lay a dialog out at the system's) is laid out anew for its
// monitor, and centred again at its new size.
TEST(DialogsAtScale, EachDialogOpenedOnAMonitorOfAnotherScaleIsLaidOutForIt) {
    otherScale = OtherScale();
    SetMonitorDpiSource(&OtherMonitorDpi);
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.shot);
        ModelessDialog dialog(d.name, d.procedure);
        ShowWindow(dialog.Window(), SW_SHOW);
        PumpPending();
        EXPECT_EQ(otherScale, DialogDpi(dialog.Window()));
        ExpectLaidOutFor(dialog.Window(), otherScale);
        ExpectCentredOnTheScreen(dialog.Window());
    }
    SetMonitorDpiSource(nullptr);
}

}  // namespace
