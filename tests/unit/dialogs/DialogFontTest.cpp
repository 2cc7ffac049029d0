// Every label of the settings dialog and the About box is drawn in a font
// that has all its glyphs, whatever fonts the prefix maps: the dialogs keep
// the font their template asks for where that font has the glyphs (a prefix
// that maps 宋体 to a Chinese font, as Windows has it), and draw in an
// installed font that has them where it does not (a prefix without font
// replacements, where every text was a row of boxes). Run in both kinds of
// prefix (tests/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "settings/AboutDialog.h"
#include "settings/SettingsDialog.h"
#include "unit/MissingGlyphs.h"

namespace {

struct Dialog {
    const wchar_t* name;
    DLGPROC procedure;
};

const Dialog dialogs[] = {
    {L"CONFIGBOX", SettingsDialogProc},
    {L"ABOUTDLGBOX", AboutDialogProc},
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A control that shows its own text as a label: a static that is no icon,
// a button or a check box.
bool IsLabel(HWND control) {
    const std::wstring name = ClassOf(control);
    if (lstrcmpiW(name.c_str(), L"Button") == 0) return true;
    if (lstrcmpiW(name.c_str(), L"Static") != 0) return false;
    return (static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK) != SS_ICON;
}

// The characters a label shows: no access-key ampersand, no line break.
std::wstring Shown(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    std::wstring shown;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'&' && c[1] != L'&') continue;
        if (*c == L'\r' || *c == L'\n') continue;
        shown += *c;
    }
    return shown;
}

std::string Printable(const std::wstring& text) {
    char bytes[512] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

std::wstring FaceOf(HFONT font) {
    LOGFONTW description = {};
    GetObjectW(font, sizeof description, &description);
    return description.lfFaceName;
}

std::vector<HWND> Labels(HWND dialog) {
    std::vector<HWND> labels;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (IsLabel(control) && !Shown(control).empty()) labels.push_back(control);
    }
    return labels;
}

TEST(DialogFonts, EveryLabelHasAllItsGlyphsInTheFontItIsDrawnIn) {
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(Printable(d.name));
        ModelessDialog dialog(d.name, d.procedure);
        ASSERT_NE(nullptr, dialog.Window());
        const std::vector<HWND> labels = Labels(dialog.Window());
        ASSERT_GE(labels.size(), 5u);
        for (HWND label : labels) {
            const std::wstring text = Shown(label);
            const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
            EXPECT_EQ(L"", Missing(font, text))
                << "\"" << Printable(text) << "\" in " << Printable(FaceOf(font)) << " lacks \""
                << Printable(Missing(font, text)) << "\"";
        }
    }
}

// The font that the dialog manager made of the template (the dialog's own)
// is the one the labels keep wherever it has their glyphs; only where it
// lacks some are they drawn in another face.
TEST(DialogFonts, TheTemplatesFontIsKeptWhereItHasTheGlyphs) {
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(Printable(d.name));
        ModelessDialog dialog(d.name, d.procedure);
        ASSERT_NE(nullptr, dialog.Window());
        const HFONT templateFont = reinterpret_cast<HFONT>(SendMessageW(dialog.Window(), WM_GETFONT, 0, 0));
        ASSERT_NE(nullptr, templateFont);
        bool templateDraws = true;
        for (HWND label : Labels(dialog.Window())) {
            templateDraws = templateDraws && Missing(templateFont, Shown(label)).empty();
        }
        for (HWND label : Labels(dialog.Window())) {
            const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
            SCOPED_TRACE(Printable(Shown(label)));
            if (templateDraws) {
                EXPECT_EQ(FaceOf(templateFont), FaceOf(font)) << "the template's face, as the system maps it";
            } else {
                EXPECT_NE(FaceOf(templateFont), FaceOf(font)) << "another face than the template's, which lacks glyphs";
            }
        }
    }
}

}  // namespace
