// Every item of the program's menu is drawn in a font that has all the
// glyphs of its text, whatever fonts the prefix maps: the system draws the
// items whose text its menu font has glyphs for, and the main window draws
// the others, in an installed font that has them. Run in a prefix with the
// font replacements (every item the system's) and in one without (the
// program's Chinese items drawn by the main window), tests/CMakeLists.txt.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/MenuFont.h"
#include "app/Shell.h"
#include "app/Tray.h"
#include "res/resource.h"
#include "unit/MissingGlyphs.h"

namespace {

std::string Printable(const std::wstring& text) {
    char bytes[512] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

// The characters an item shows: no access-key ampersand, nor the tab
// before the shortcut key.
std::wstring Shown(const wchar_t* text) {
    std::wstring shown;
    for (const wchar_t* c = text; *c; ++c) {
        if ((*c == L'&' && c[1] != L'&') || *c == L'\t') continue;
        shown += *c;
    }
    return shown;
}

HFONT MakeSystemMenuFont() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMenuFont);
}

// What the main window draws for an owner-drawn item, on a bitmap filled
// with another colour first: the count of pixels of the menu's background
// colour and of any other but the first colour (the text, smoothed).
struct Drawn {
    bool handled = false;
    int background = 0;
    int text = 0;
};

Drawn DrawItem(HMENU menu, UINT id, ULONG_PTR data, UINT state, SIZE size) {
    Drawn drawn;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT box = {0, 0, size.cx, size.cy};
    const HBRUSH stranger = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &box, stranger);
    DeleteObject(stranger);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_MENU;
    item.itemID = id;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = reinterpret_cast<HWND>(menu);
    item.hDC = dc;
    item.rcItem = box;
    item.itemData = data;
    drawn.handled = SendMessageW(MainWindow, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item)) == TRUE;
    const COLORREF background = GetSysColor(COLOR_MENU);
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            drawn.background += pixel == background ? 1 : 0;
            drawn.text += pixel != background && pixel != RGB(1, 2, 3) ? 1 : 0;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

TEST(MenuFonts, EveryItemIsDrawnInAFontThatHasItsGlyphs) {
    PrepareMainWindow();
    FakeTray shell(true);
    ShowTray();
    ASSERT_TRUE(MenuPrepared);
    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    const HFONT systemFont = MakeSystemMenuFont();
    ASSERT_NE(nullptr, systemFont);
    int ours = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT position = static_cast<UINT>(i);
        wchar_t text[128] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 128;
        ASSERT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info));
        if (info.fType & MFT_SEPARATOR) continue;
        const bool program = info.wID == IDM_SETTINGS || info.wID == IDM_ABOUT || info.wID == IDM_PAUSE ||
                             info.wID == IDM_HIDE;
        ours += program ? 1 : 0;
        if (!(info.fType & MFT_OWNERDRAW)) {
            // The system draws it, in its menu font.
            SCOPED_TRACE(Printable(text));
            ASSERT_NE(L'\0', text[0]);
            EXPECT_EQ(L"", Missing(systemFont, Shown(text))) << "the system's menu font lacks glyphs";
            continue;
        }
        const wchar_t* own = OwnMenuItemText(menu, position);
        ASSERT_NE(nullptr, own) << "an owner-drawn item of the program's";
        SCOPED_TRACE(Printable(own));
        EXPECT_TRUE(program) << "only the program's own items are drawn by the program";
        ASSERT_NE(nullptr, OwnMenuFont());
        EXPECT_EQ(L"", Missing(OwnMenuFont(), Shown(own)));

        MEASUREITEMSTRUCT measure = {};
        measure.CtlType = ODT_MENU;
        measure.itemID = info.wID;
        measure.itemData = info.dwItemData;
        ASSERT_EQ(TRUE, SendMessageW(MainWindow, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
        EXPECT_GE(measure.itemHeight, 12u);
        EXPECT_GE(measure.itemWidth, 40u);
        const SIZE size = {static_cast<LONG>(measure.itemWidth), static_cast<LONG>(measure.itemHeight)};
        const Drawn drawn = DrawItem(menu, info.wID, info.dwItemData, 0, size);
        EXPECT_TRUE(drawn.handled);
        EXPECT_GT(drawn.background, size.cx * size.cy / 2) << "the menu's background";
        EXPECT_GT(drawn.text, 20) << "the text";
    }
    EXPECT_EQ(4, ours) << "settings, about, pause and hide";
    DeleteObject(systemFont);
    RemoveTray();
}

// A key typed while the menu is open chooses the owner-drawn item whose
// access key it is; other keys are left to the system.
TEST(MenuFonts, AnAccessKeyChoosesTheItemThatTheProgramDraws) {
    PrepareMainWindow();
    FakeTray shell(true);
    ShowTray();
    const HMENU menu = GetSystemMenu(MainWindow, FALSE);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const wchar_t* own = OwnMenuItemText(menu, static_cast<UINT>(i));
        if (!own) continue;
        const wchar_t* amp = wcschr(own, L'&');
        ASSERT_NE(nullptr, amp);
        SCOPED_TRACE(Printable(own));
        for (const wchar_t key : {amp[1], static_cast<wchar_t>(amp[1] | 0x20)}) {
            const LRESULT answer = SendMessageW(MainWindow, WM_MENUCHAR, MAKEWPARAM(key, MF_POPUP),
                                                reinterpret_cast<LPARAM>(menu));
            EXPECT_EQ(MNC_EXECUTE, HIWORD(answer));
            EXPECT_EQ(i, LOWORD(answer));
        }
    }
    const LRESULT other = SendMessageW(MainWindow, WM_MENUCHAR, MAKEWPARAM(L'Q', MF_POPUP),
                                       reinterpret_cast<LPARAM>(menu));
    EXPECT_NE(MNC_EXECUTE, HIWORD(other));
    RemoveTray();
}

}  // namespace
