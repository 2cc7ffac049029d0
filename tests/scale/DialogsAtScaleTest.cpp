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

// The client area a dialog opens with on a monitor of the scale.
SIZE OpenedClientSize(const Dialog& d, UINT dpi) {
    const UINT kept = otherScale;
    otherScale = dpi;
    SetMonitorDpiSource(&OtherMonitorDpi);
    SIZE size = {};
    {
        ModelessDialog dialog(d.name, d.procedure);
        size = ClientSize(dialog.Window());
    }
    SetMonitorDpiSource(nullptr);
    otherScale = kept;
    return size;
}

RECT WorkArea() {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Along one axis, after a change of scale: at the suggested start where the
// dialog fits there, else within the work area [low, high); one larger than
// the area starts at its start.
void ExpectInWorkArea(LONG start, LONG size, LONG suggested, LONG low, LONG high) {
    if (size > high - low) {
        EXPECT_EQ(low, start) << "larger than the work area: its corner in the area";
        return;
    }
    EXPECT_GE(start, low);
    EXPECT_LE(start + size, high);
    if (suggested >= low && suggested + size <= high) {
        EXPECT_EQ(suggested, start) << "at the suggested place";
    }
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
// scale; the dialog takes the new font and layout, the client area it opens
// with at that scale (neither only growing nor the suggestion's size), stays
// in the work area, and back at the scale it opened at has the layout the
// dialog manager made, pixel for pixel.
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
            const SIZE client = ClientSize(dialog.Window());
            const SIZE there = OpenedClientSize(d, to);
            EXPECT_EQ(there.cx, client.cx) << "the client area it opens with at that scale";
            EXPECT_EQ(there.cy, client.cy);
            RECT box = {};
            GetWindowRect(dialog.Window(), &box);
            const RECT work = WorkArea();
            ExpectInWorkArea(box.left, box.right - box.left, suggested.left, work.left, work.right);
            ExpectInWorkArea(box.top, box.bottom - box.top, suggested.top, work.top, work.bottom);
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

// A change of scale while the user drags the dialog leaves it at the
// suggested place, however far it sticks out; the end of the drag brings it
// into the work area.
TEST(DialogsAtScale, EachDialogDraggedIntoAChangeOfScaleGoesIntoTheWorkAreaWhenTheDragEnds) {
    const RECT work = WorkArea();
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.shot);
        ModelessDialog dialog(d.name, d.procedure);
        const UINT to = 2 * SessionDpi();
        SendMessageW(dialog.Window(), WM_ENTERSIZEMOVE, 0, 0);
        RECT suggested = Suggested(dialog.Window(), SessionDpi(), to);
        OffsetRect(&suggested, work.right - 40 - suggested.left, work.bottom - 30 - suggested.top);
        SendMessageW(dialog.Window(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
        PumpPending();
        ExpectLaidOutFor(dialog.Window(), to);
        RECT box = {};
        GetWindowRect(dialog.Window(), &box);
        EXPECT_EQ(suggested.left, box.left) << "under the pointer while dragged";
        EXPECT_EQ(suggested.top, box.top);
        SendMessageW(dialog.Window(), WM_EXITSIZEMOVE, 0, 0);
        GetWindowRect(dialog.Window(), &box);
        ExpectInWorkArea(box.left, box.right - box.left, -1, work.left, work.right);
        ExpectInWorkArea(box.top, box.bottom - box.top, -1, work.top, work.bottom);
    }
}

// Windows sends WM_DPICHANGED from inside the first move of a dialog that
// is created on one monitor and centred onto one of another scale, before
// the dialog has laid itself out: here from a hook on this thread's window
// messages, at the centring's move during WM_INITDIALOG, with the rectangle
// the system suggests (from the dialog's answer to WM_GETDPISCALEDSIZE, or
// scaled by the ratio where it gives none). The dialog opens as it does on
// that monitor without the message: its layout, its client area, centred.
struct EarlyChange {
    HWND initialising = nullptr;  // the dialog inside WM_INITDIALOG
    UINT from = 0;
    UINT to = 0;
    bool askSize = false;
    int sent = 0;
    LRESULT sizeAnswer = 0;  // what SendMessage of WM_GETDPISCALEDSIZE answered
} early;

LRESULT CALLBACK BeforeMessage(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message.message == WM_INITDIALOG) early.initialising = message.hwnd;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT& message = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message.message == WM_WINDOWPOSCHANGED && message.hwnd == early.initialising &&
        early.sent == 0 && !(reinterpret_cast<const WINDOWPOS*>(message.lParam)->flags & SWP_NOMOVE)) {
        ++early.sent;
        RECT suggested = Suggested(message.hwnd, early.from, early.to);
        SIZE size = {};
        if (early.askSize) {
            early.sizeAnswer =
                SendMessageW(message.hwnd, GetDpiScaledSizeMsg, early.to, reinterpret_cast<LPARAM>(&size));
            suggested.right = suggested.left + size.cx;
            suggested.bottom = suggested.top + size.cy;
        }
        SendMessageW(message.hwnd, WM_DPICHANGED, MAKEWPARAM(early.to, early.to),
                     reinterpret_cast<LPARAM>(&suggested));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(DialogsAtScale, EachDialogToldOfAScaleChangeBeforeItsLayoutOpensAsOnThatMonitor) {
    const UINT to = OtherScale();
    for (const bool askSize : {true, false}) {
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(std::string(d.shot) + (askSize ? ", the size asked for" : ", the size scaled"));
            const SIZE expected = OpenedClientSize(d, to);
            early = EarlyChange();
            early.from = SessionDpi();
            early.to = to;
            early.askSize = askSize;
            otherScale = to;
            SetMonitorDpiSource(&OtherMonitorDpi);
            const HHOOK before = SetWindowsHookExW(WH_CALLWNDPROC, BeforeMessage, nullptr, GetCurrentThreadId());
            const HHOOK after = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
            ASSERT_NE(nullptr, before);
            ASSERT_NE(nullptr, after);
            {
                ModelessDialog dialog(d.name, d.procedure);
                UnhookWindowsHookEx(after);
                UnhookWindowsHookEx(before);
                ShowWindow(dialog.Window(), SW_SHOW);
                PumpPending();
                EXPECT_EQ(1, early.sent) << "the change came inside the centring";
                if (askSize) {
                    EXPECT_NE(0, early.sizeAnswer) << "the system reads 0 as no size given";
                }
                EXPECT_EQ(to, DialogDpi(dialog.Window()));
                ExpectLaidOutFor(dialog.Window(), to);
                const SIZE client = ClientSize(dialog.Window());
                EXPECT_EQ(expected.cx, client.cx) << "as it opens on that monitor";
                EXPECT_EQ(expected.cy, client.cy);
                ExpectCentredOnTheScreen(dialog.Window());
                if (askSize) {
                    UpdateWindow(dialog.Window());
                    EXPECT_TRUE(SaveWindowShot(dialog.Window(), "scale-" + std::to_string(SessionDpi()) + "-early-" +
                                                                  std::to_string(to) + "-" + d.shot + ".png"));
                }
            }
            SetMonitorDpiSource(nullptr);
        }
    }
}

}  // namespace
