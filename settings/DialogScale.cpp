#include "settings/DialogScale.h"

#include <new>

#include "platform/DisplayScale.h"
#include "settings/DialogFace.h"
#include "platform/SystemLibrary.h"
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
    LOGFONTW templateFont = {};  // its face is the one the controls are drawn in
    bool faceReplaced = false;   // the template's face lacks the texts' glyphs
    int clientCx = 0;  // the client area in dialog units
    int clientCy = 0;
    int count = 0;
    ControlPlace controls[MaxControls] = {};
    bool moving = false;  // inside the user's move or size loop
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

namespace {

// The dialog manager's own rescaling on a change of scale (per-monitor v2,
// Windows 10 1703 and later), turned off for the dialog and its controls:
// the layout here is the one owner of the dialog's size, font and places,
// on every system, also those whose dialog manager does nothing.
// The enumerations' values, named here for the headers of older systems:
// DDC_DISABLE_ALL, DCDC_DISABLE_FONT_UPDATE | DCDC_DISABLE_RELAYOUT.
constexpr int DialogDisableAll = 0x0001;
constexpr int ControlDisableFontAndRelayout = 0x0001 | 0x0002;
using BehaviourFunction = BOOL(WINAPI*)(HWND, int, int);

void LeaveRescalingToTheLayout(HWND dialog, const DialogLayout& layout) {
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    static const BehaviourFunction forDialog = LookUpEntry<BehaviourFunction>(user32, "SetDialogDpiChangeBehavior");
    static const BehaviourFunction forControl =
        LookUpEntry<BehaviourFunction>(user32, "SetDialogControlDpiChangeBehavior");
    if (forDialog) forDialog(dialog, DialogDisableAll, DialogDisableAll);
    if (!forControl) return;
    for (int i = 0; i < layout.count; ++i) {
        forControl(layout.controls[i].control, ControlDisableFontAndRelayout, ControlDisableFontAndRelayout);
    }
}

// The window size for the layout at the dialog's own scale now.
void SizeToLayout(HWND dialog, const DialogLayout& layout, BaseUnits units) {
    const SIZE frame = FrameFor(dialog, layout, units);
    SetWindowPos(dialog, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Along one axis: the start of a span of `size` moved as little as it takes
// into [low, high); a span larger than that starts at `low`.
LONG IntoSpan(LONG start, LONG size, LONG low, LONG high) {
    if (start + size > high) start = high - size;
    return start < low ? low : start;
}

}  // namespace

bool RecordDialogLayout(HWND dialog, int iconId) {
    if (LayoutOf(dialog)) return true;
    const HFONT current = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    DialogLayout* layout = new (std::nothrow) DialogLayout;
    if (!layout) return false;
    if (!current || !GetObjectW(current, sizeof layout->templateFont, &layout->templateFont)) {
        delete layout;
        return false;
    }
    layout->iconId = iconId;
    // The dialog manager laid the dialog out in the template's font; where
    // that font has no glyphs for the texts, the controls are drawn in
    // another face, laid out with its base units like any change of scale.
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    if (const wchar_t* face = DialogFaceInPlaceOf(module, layout->templateFont.lfFaceName)) {
        lstrcpynW(layout->templateFont.lfFaceName, face, LF_FACESIZE);
        layout->faceReplaced = true;
    }
    RecordLayout(dialog, *layout);
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(layout));
    LeaveRescalingToTheLayout(dialog, *layout);
    return true;
}

bool FitDialogToMonitor(HWND dialog, int iconId) {
    if (!RecordDialogLayout(dialog, iconId)) return false;
    DialogLayout* layout = LayoutOf(dialog);
    const UINT dpi = MonitorDpi(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST));
    if (layout->dpi == dpi) return false;  // a change of scale laid it out for this monitor already
    if (layout->dpi == 0 && layout->templateFont.lfHeight == DialogFontHeight(dpi) && !layout->faceReplaced) {
        // Laid out for this scale already; the icon control may still hold
        // the icon at the size of the system's scale.
        layout->dpi = dpi;
        ShowIcons(dialog, *layout, dpi);
        return false;
    }
    RECT before = {};
    GetWindowRect(dialog, &before);
    SizeToLayout(dialog, *layout, LayOut(dialog, *layout, dpi));
    RECT after = {};
    GetWindowRect(dialog, &after);
    return after.right - after.left != before.right - before.left ||
           after.bottom - after.top != before.bottom - before.top;
}

void KeepDialogInWorkArea(HWND dialog) {
    RECT box = {};
    if (!GetWindowRect(dialog, &box)) return;
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromRect(&box, MONITOR_DEFAULTTONEAREST), &info)) return;
    const RECT& work = info.rcWork;
    const POINT target = {IntoSpan(box.left, box.right - box.left, work.left, work.right),
                          IntoSpan(box.top, box.bottom - box.top, work.top, work.bottom)};
    if (target.x == box.left && target.y == box.top) return;
    SetWindowPos(dialog, nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame is taken as it is now, scaled by the ratio of the scales, as
// the system draws it at the new scale.
bool DialogSizeForDpi(HWND dialog, UINT dpi, SIZE* size) {
    const DialogLayout* layout = LayoutOf(dialog);
    if (!layout || !size || dpi == 0) return false;
    LOGFONTW description = layout->templateFont;
    description.lfHeight = DialogFontHeight(dpi);
    const HFONT font = CreateFontIndirectW(&description);
    if (!font) return false;
    const BaseUnits units = UnitsOf(font);
    DeleteObject(font);
    RECT window = {};
    RECT client = {};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    // Before the layout is laid out here, the dialog is at the scale the
    // dialog manager chose, which the template font's height tells.
    const int from = layout->dpi ? static_cast<int>(layout->dpi)
                                 : MulDiv(-layout->templateFont.lfHeight, 72, DialogPointSize);
    if (from <= 0) return false;
    const int to = static_cast<int>(dpi);
    size->cx = MulDiv(layout->clientCx, units.x, 4) + MulDiv((window.right - window.left) - client.right, to, from);
    size->cy = MulDiv(layout->clientCy, units.y, 8) + MulDiv((window.bottom - window.top) - client.bottom, to, from);
    return true;
}

// A dialog procedure's TRUE says only that it handled the message; what
// SendMessage answers is the dialog's DWLP_MSGRESULT (WM_GETDPISCALEDSIZE is
// none of the few messages whose result is the procedure's own return value).
// Without it the system reads 0 and scales the window linearly.
INT_PTR AnswerDpiScaledSize(HWND dialog, WPARAM wParam, LPARAM lParam) {
    if (!DialogSizeForDpi(dialog, LOWORD(wParam), reinterpret_cast<SIZE*>(lParam))) return FALSE;
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

// The suggested rectangle first: the system redraws the frame at the new
// scale once the window has moved, and only then is the frame measured for
// the layout's size.
void OnDialogDpiChanged(HWND dialog, UINT dpi, const RECT& suggested) {
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    DialogLayout* layout = LayoutOf(dialog);
    if (!layout) return;
    SizeToLayout(dialog, *layout, LayOut(dialog, *layout, dpi));
    // While the user drags the dialog it stays under the pointer; it goes
    // into the work area when the drag ends.
    if (!layout->moving) KeepDialogInWorkArea(dialog);
}

void OnDialogMoveLoop(HWND dialog, bool entering) {
    DialogLayout* layout = LayoutOf(dialog);
    if (!layout) return;
    const bool wasMoving = layout->moving;
    layout->moving = entering;
    if (wasMoving && !entering) KeepDialogInWorkArea(dialog);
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
