#include "app/MenuFont.h"

#include "platform/FontCover.h"

namespace {

constexpr int MostItems = 16;
constexpr int TextRoom = 64;

// An owner-drawn item's data: this tag and the item's index here, so that
// an item of anyone else (the system's items carry 0) is never taken for one.
constexpr ULONG_PTR ItemTag = 0x53430000u;
constexpr ULONG_PTR TagMask = 0xFFFF0000u;

// Main thread only. The texts of the owner-drawn items of the menu as it
// was last prepared, and the font they are drawn in, made once and kept.
wchar_t itemTexts[MostItems][TextRoom] = {};
int itemCount = 0;
HFONT ownFont = nullptr;

const wchar_t* TextOf(ULONG_PTR data) {
    if ((data & TagMask) != ItemTag) return nullptr;
    const ULONG_PTR index = data & ~TagMask;
    return index < static_cast<ULONG_PTR>(itemCount) ? itemTexts[index] : nullptr;
}

// The system's menu font, as the system draws the menu.
bool SystemMenuFont(LOGFONTW* font) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        // Before Vista the record has no padded border width.
        metrics.cbSize = sizeof metrics - sizeof metrics.iPaddedBorderWidth;
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return false;
    }
    *font = metrics.lfMenuFont;
    return true;
}

// A string item of the menu: its type and text; false for a separator, a
// bitmap, an item drawn by someone already, or one without a text.
bool StringItem(HMENU menu, UINT position, UINT* type, wchar_t* text) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = TextRoom;
    text[0] = 0;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return false;
    *type = info.fType;
    return !(info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) && text[0] != 0;
}

// The room on the left for the check mark, as the system leaves it.
int CheckRoom() {
    return GetSystemMetrics(SM_CXMENUCHECK) + 4;
}

// A check mark in the text's colour, in the square of `box`'s height at
// its left.
void DrawCheck(HDC dc, const RECT& box, COLORREF colour) {
    const int size = GetSystemMetrics(SM_CXMENUCHECK);
    const int left = box.left + 2;
    const int top = (box.top + box.bottom - size) / 2;
    const HPEN pen = CreatePen(PS_SOLID, size >= 9 ? (size + 3) / 6 : 1, colour);
    if (!pen) return;
    const HGDIOBJ old = SelectObject(dc, pen);
    const POINT mark[] = {{left + size / 5, top + size / 2},
                          {left + size * 2 / 5, top + size * 7 / 10},
                          {left + size * 4 / 5, top + size / 4}};
    Polyline(dc, mark, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The length of an item's label: a tab sets the shortcut key apart, which
// goes to the right edge (the system's Close has one).
int LabelLength(const wchar_t* text) {
    int length = 0;
    while (text[length] && text[length] != L'\t') ++length;
    return length;
}

// The program's access keys are Latin letters.
wchar_t Upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

}  // namespace

void DrawMenuTextsInOwnFont(HMENU menu) {
    itemCount = 0;
    LOGFONTW font = {};
    if (!menu || !SystemMenuFont(&font)) return;
    const int count = GetMenuItemCount(menu);
    // The items the menu font cannot draw, and their texts together, for the
    // face that draws them all.
    UINT lacking[MostItems] = {};
    int lackingCount = 0;
    wchar_t texts[MostItems * TextRoom] = {};
    for (int position = 0; position < count && lackingCount < MostItems; ++position) {
        UINT type = 0;
        wchar_t text[TextRoom] = {};
        if (!StringItem(menu, static_cast<UINT>(position), &type, text) || FontDrawsText(font, text)) continue;
        lacking[lackingCount++] = static_cast<UINT>(position);
        lstrcatW(texts, text);
    }
    if (lackingCount == 0) return;
    if (!ownFont) {
        if (!FindFaceFor(texts, &font)) return;  // no installed font has them: the system draws boxes
        ownFont = CreateFontIndirectW(&font);
        if (!ownFont) return;
    }
    for (int i = 0; i < lackingCount; ++i) {
        UINT type = 0;
        if (!StringItem(menu, lacking[i], &type, itemTexts[itemCount])) continue;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType = type | MFT_OWNERDRAW;
        info.dwItemData = ItemTag | static_cast<ULONG_PTR>(itemCount);
        if (SetMenuItemInfoW(menu, lacking[i], TRUE, &info)) ++itemCount;
    }
}

bool MeasureOwnMenuItem(MEASUREITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_MENU || !ownFont) return false;
    const wchar_t* text = TextOf(item->itemData);
    if (!text) return false;
    const HDC dc = GetDC(nullptr);
    if (!dc) return false;
    const HGDIOBJ old = SelectObject(dc, ownFont);
    const int label = LabelLength(text);
    RECT box = {};
    DrawTextW(dc, text, label, &box, DT_CALCRECT | DT_SINGLELINE);
    if (text[label]) {
        RECT key = {};
        DrawTextW(dc, text + label + 1, -1, &key, DT_CALCRECT | DT_SINGLELINE);
        box.right += key.right + GetSystemMetrics(SM_CXMENUCHECK) * 2;
    }
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    item->itemWidth = static_cast<UINT>(CheckRoom() + box.right + metrics.tmAveCharWidth * 2);
    const int checkHeight = GetSystemMetrics(SM_CYMENUCHECK) + 2;
    const int textHeight = box.bottom + 4;
    item->itemHeight = static_cast<UINT>(textHeight > checkHeight ? textHeight : checkHeight);
    return true;
}

bool DrawOwnMenuItem(const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_MENU || !ownFont) return false;
    const wchar_t* text = TextOf(item->itemData);
    if (!text) return false;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool grayed = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const HDC dc = item->hDC;
    RECT box = item->rcItem;
    const int background = selected ? COLOR_HIGHLIGHT : COLOR_MENU;
    FillRect(dc, &box, GetSysColorBrush(background));
    const COLORREF colour = GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (item->itemState & ODS_CHECKED) DrawCheck(dc, box, colour);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ oldFont = SelectObject(dc, ownFont);
    box.left += CheckRoom();
    // The access key is underlined only while the system shows them (the
    // menu was opened from the keyboard, or the user always wants them).
    const UINT prefix = (item->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0u;
    const int label = LabelLength(text);
    DrawTextW(dc, text, label, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
    if (text[label]) {
        box.right -= GetSystemMetrics(SM_CXMENUCHECK);
        DrawTextW(dc, text + label + 1, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    return true;
}

bool OwnMenuItemForKey(wchar_t key, HMENU menu, LRESULT* result) {
    if (!menu || !result || itemCount == 0) return false;
    const int count = GetMenuItemCount(menu);
    const wchar_t upper = Upper(key);
    for (int position = 0; position < count; ++position) {
        const wchar_t* text = OwnMenuItemText(menu, static_cast<UINT>(position));
        if (!text) continue;
        for (const wchar_t* c = text; *c && c[1]; ++c) {
            if (*c != L'&') continue;
            if (c[1] == L'&') {
                ++c;
                continue;
            }
            if (Upper(c[1]) == upper) {
                *result = MAKELRESULT(position, MNC_EXECUTE);
                return true;
            }
            break;
        }
    }
    return false;
}

HFONT OwnMenuFont() {
    return ownFont;
}

const wchar_t* OwnMenuItemText(HMENU menu, UINT position) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info) || !(info.fType & MFT_OWNERDRAW)) return nullptr;
    return TextOf(info.dwItemData);
}
