#include "settings/DialogScale.h"

#include <new>

#include "platform/DisplayScale.h"
#include "platform/SystemMetrics.h"

namespace {

// More than either dialog of the program has.
constexpr int MaxControls = 32;

// Where the template puts a control, in dialog units.
struct ControlPlace {
    HWND control;
    int x, y, cx, cy;
    bool icon;  // an SS_ICON static: as large as its icon, placed by its corner
};

// Kept with each dialog in DWLP_USER; used on the dialog's thread only.
struct DialogLayout {
    UINT dpi = 0;
    int iconId = 0;
    HFONT font = nullptr;  // ours once laid out here; the dialog manager's before
    HICON icon = nullptr;  // ours, once the icon controls show it
    LOGFONTW templateFont = {};
    int clientCx = 0;  // the client area in dialog units
    int clientCy = 0;
    int count = 0;
    ControlPlace controls[MaxControls] = {};
};

struct BaseUnits {
    int x;  // pixels for 4 dialog units across
    int y;  // pixels for 8 dialog units down
};

DialogLayout* LayoutOf(HWND dialog) {
    return reinterpret_cast<DialogLayout*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The base units of a font, taken as the dialog manager takes them: the
// average width of the 52 Latin letters, rounded, and the character height.
BaseUnits UnitsOf(HFONT font) {
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    BaseUnits units = {4, 8};
    const HDC screen = GetDC(nullptr);
    if (!screen) return units;
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics = {};
    SIZE size = {};
    if (GetTextMetricsW(screen, &metrics) && GetTextExtentPoint32W(screen, letters, 52, &size)) {
        units.x = (size.cx / 26 + 1) / 2;
        units.y = metrics.tmHeight;
    }
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return units;
}

// The base units the dialog manager laid the dialog out with.
BaseUnits UnitsOfDialog(HWND dialog) {
    RECT box = {0, 0, 4, 8};
    MapDialogRect(dialog, &box);
    return {box.right > 0 ? box.right : 4, box.bottom > 0 ? box.bottom : 8};
}

bool IsIconControl(HWND control) {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"Static") == 0 &&
           (static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK) == SS_ICON;
}

// The dialog manager's layout in dialog units: its pixels divided back by
// the base units it multiplied the template's units with. Rounded, that
// gives the template's units exactly for base units of at least 4 by 8,
// which every dialog font has.
void RecordLayout(HWND dialog, DialogLayout& layout) {
    const BaseUnits units = UnitsOfDialog(dialog);
    RECT client = {};
    GetClientRect(dialog, &client);
    layout.clientCx = MulDiv(client.right, 4, units.x);
    layout.clientCy = MulDiv(client.bottom, 8, units.y);
    for (HWND control = GetWindow(dialog, GW_CHILD); control && layout.count < MaxControls;
         control = GetWindow(control, GW_HWNDNEXT)) {
        RECT box = {};
        GetWindowRect(control, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        ControlPlace& place = layout.controls[layout.count++];
        place.control = control;
        place.x = MulDiv(box.left, 4, units.x);
        place.y = MulDiv(box.top, 8, units.y);
        place.cx = MulDiv(box.right - box.left, 4, units.x);
        place.cy = MulDiv(box.bottom - box.top, 8, units.y);
        place.icon = IsIconControl(control);
    }
}

// The icon controls show the dialog's icon at the large-icon size of the
// dpi; an icon control sizes itself to its icon and keeps its corner.
void ShowIcons(HWND dialog, DialogLayout& layout, UINT dpi) {
    if (!layout.iconId) return;
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const HICON icon = LoadIconForDpi(module, layout.iconId, SM_CXICON, dpi);
    if (!icon) return;
    for (int i = 0; i < layout.count; ++i) {
        if (layout.controls[i].icon) {
            SendMessageW(layout.controls[i].control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
    }
    if (layout.icon) DestroyIcon(layout.icon);
    layout.icon = icon;
}

// Lays the controls out for the dpi: the font of the template's point size
// at that scale, and each control where its dialog units put it with that
// font. The font the controls had before is deleted once none uses it.
// Answers the base units of the new font.
BaseUnits LayOut(HWND dialog, DialogLayout& layout, UINT dpi) {
    LOGFONTW description = layout.templateFont;
    description.lfHeight = DialogFontHeight(dpi);
    const HFONT font = CreateFontIndirectW(&description);
    if (!font) return UnitsOfDialog(dialog);
    const BaseUnits units = UnitsOf(font);
    ShowIcons(dialog, layout, dpi);
    for (int i = 0; i < layout.count; ++i) {
        const ControlPlace& place = layout.controls[i];
        SendMessageW(place.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (place.icon) flags |= SWP_NOSIZE;
        SetWindowPos(place.control, nullptr, MulDiv(place.x, units.x, 4), MulDiv(place.y, units.y, 8),
                     MulDiv(place.cx, units.x, 4), MulDiv(place.cy, units.y, 8), flags);
    }
    if (layout.font) DeleteObject(layout.font);
    layout.font = font;
    layout.dpi = dpi;
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return units;
}

// The window size that gives the template's client area with the base units
// of a font. The frame around it is measured, not computed: it is what the
// system draws at the scale the window is at (the system's, on Windows 8.1
// and 10 before per-monitor v2, whatever the monitor's).
SIZE FrameFor(HWND dialog, const DialogLayout& layout, BaseUnits units) {
    RECT window = {};
    RECT client = {};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    return {MulDiv(layout.clientCx, units.x, 4) + (window.right - window.left) - client.right,
            MulDiv(layout.clientCy, units.y, 8) + (window.bottom - window.top) - client.bottom};
}

}  // namespace

LONG DialogFontHeight(UINT dpi) {
    return -MulDiv(DialogPointSize, static_cast<int>(dpi), 72);
}

bool FitDialogToMonitor(HWND dialog, int iconId) {
    const HFONT current = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    DialogLayout* layout = new (std::nothrow) DialogLayout;
    if (!layout) return false;
    if (!current || !GetObjectW(current, sizeof layout->templateFont, &layout->templateFont)) {
        delete layout;
        return false;
    }
    layout->iconId = iconId;
    RecordLayout(dialog, *layout);
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(layout));

    const UINT dpi = MonitorDpi(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST));
    if (layout->templateFont.lfHeight == DialogFontHeight(dpi)) {
        // Laid out for this scale already; the icon control may still hold
        // the icon at the size of the system's scale.
        layout->dpi = dpi;
        ShowIcons(dialog, *layout, dpi);
        return false;
    }
    const SIZE frame = FrameFor(dialog, *layout, LayOut(dialog, *layout, dpi));
    SetWindowPos(dialog, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// The dialog takes the suggested rectangle, which scales the window by the
// ratio of the scales (Windows 10's dialog manager suggests its own layout's
// size). A font's size does not follow that ratio exactly, and the frame is
// redrawn at the new scale only once the window has moved, so the window
// then grows by what its client area lacks for the new layout, if anything.
void OnDialogDpiChanged(HWND dialog, UINT dpi, const RECT& suggested) {
    const LONG width = suggested.right - suggested.left;
    const LONG height = suggested.bottom - suggested.top;
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    DialogLayout* layout = LayoutOf(dialog);
    if (!layout) return;
    const BaseUnits units = LayOut(dialog, *layout, dpi);
    RECT client = {};
    GetClientRect(dialog, &client);
    const LONG wider = MulDiv(layout->clientCx, units.x, 4) - client.right;
    const LONG taller = MulDiv(layout->clientCy, units.y, 8) - client.bottom;
    if (wider > 0 || taller > 0) {
        SetWindowPos(dialog, nullptr, 0, 0, width + (wider > 0 ? wider : 0), height + (taller > 0 ? taller : 0),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void ReleaseDialogScale(HWND dialog) {
    DialogLayout* layout = LayoutOf(dialog);
    if (!layout) return;
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    if (layout->font) DeleteObject(layout->font);
    if (layout->icon) DestroyIcon(layout->icon);
    delete layout;
}

UINT DialogDpi(HWND dialog) {
    const DialogLayout* layout = LayoutOf(dialog);
    return layout ? layout->dpi : 0;
}
