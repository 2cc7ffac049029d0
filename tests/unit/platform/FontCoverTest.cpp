// Whether a font draws a text with real glyphs, through the system's font
// links as GDI follows them (the way Windows' Segoe UI draws Chinese), and
// the search for a face that has them. The links are the prefix's own
// registry values, written here for Marlett, a symbol font of every test
// prefix that has no Chinese glyph, and taken away again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/FontCover.h"

namespace {

constexpr wchar_t SystemLinkKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
constexpr wchar_t Chinese[] = L"设置(&S)\n隐藏一小时";

LOGFONTW Describe(const wchar_t* face, BYTE charset = DEFAULT_CHARSET) {
    LOGFONTW font = {};
    font.lfHeight = -12;
    font.lfCharSet = charset;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

// Marlett's links for the test's length: `links` is a list of
// "FILE,Face" entries, each ended by a 0, the list by one more.
class MarlettLinks {
public:
    explicit MarlettLinks(const std::wstring& links) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, SystemLinkKey, 0, nullptr, 0,
                                                 KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr));
        if (!key) return;
        EXPECT_EQ(ERROR_SUCCESS,
                  RegSetValueExW(key, L"Marlett", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(links.c_str()),
                                 static_cast<DWORD>((links.size() + 1) * sizeof(wchar_t))));
        RegCloseKey(key);
    }
    ~MarlettLinks() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SystemLinkKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, L"Marlett");
            RegCloseKey(key);
        }
    }
    MarlettLinks(const MarlettLinks&) = delete;
    MarlettLinks& operator=(const MarlettLinks&) = delete;
};

// The face that has the Chinese glyphs in every test prefix.
std::wstring ChineseFace() {
    LOGFONTW font = Describe(L"");
    EXPECT_TRUE(FindFaceFor(Chinese, &font));
    return font.lfFaceName;
}

bool MarlettPicked() {
    const HDC dc = CreateCompatibleDC(nullptr);
    const LOGFONTW description = Describe(L"Marlett", SYMBOL_CHARSET);
    const HFONT font = CreateFontIndirectW(&description);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return lstrcmpiW(face, L"Marlett") == 0;
}

TEST(FontCover, AFontDrawsTheCharactersOfItsLinkedFontsAndNoOthers) {
    ASSERT_TRUE(MarlettPicked()) << "the session's prefix has Marlett";
    const LOGFONTW marlett = Describe(L"Marlett", SYMBOL_CHARSET);
    const std::wstring face = ChineseFace();
    ASSERT_FALSE(face.empty());
    struct Case {
        const char* what;
        std::wstring links;  // empty: no value at all
        bool draws;
    };
    const Case cases[] = {
        {"no links", L"", false},
        {"linked to the Chinese face", L"CHINESE.TTC," + face + L'\0', true},
        {"linked to itself first, then to the Chinese face, with a scaling",
         L"MARLETT.TTF,Marlett" + std::wstring(1, L'\0') + L"CHINESE.TTC," + face + L",128,96" + L'\0', true},
        {"linked only to itself", L"MARLETT.TTF,Marlett" + std::wstring(1, L'\0'), false},
        {"linked to a file without a face", L"CHINESE.TTC" + std::wstring(1, L'\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.links.empty()) {
            EXPECT_EQ(c.draws, FontDrawsText(marlett, Chinese));
            continue;
        }
        MarlettLinks links(c.links);
        EXPECT_EQ(c.draws, FontDrawsText(marlett, Chinese));
    }
}

// Line breaks and the access keys' ampersands need no glyph; a doubled
// ampersand is drawn, once.
TEST(FontCover, OnlyTheCharactersThatAreDrawnNeedGlyphs) {
    const HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW description = Describe(ChineseFace().c_str());
    const HFONT font = CreateFontIndirectW(&description);
    const HGDIOBJ old = SelectObject(dc, font);
    EXPECT_TRUE(HasGlyphs(dc, Chinese));
    EXPECT_TRUE(HasGlyphs(dc, L"A&&B\r\n\tC"));
    EXPECT_FALSE(HasGlyphs(dc, L"设置\xFFFF"));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

// A face is found whose own glyphs cover the text, the rest of the
// description kept; for a text that no font covers, nothing changes.
TEST(FontCover, TheFaceFoundHasTheGlyphsOfItsOwn) {
    LOGFONTW font = Describe(L"Marlett");
    font.lfHeight = -17;
    font.lfWeight = FW_BOLD;
    ASSERT_TRUE(FindFaceFor(Chinese, &font));
    EXPECT_EQ(-17, font.lfHeight);
    EXPECT_EQ(FW_BOLD, font.lfWeight);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT made = CreateFontIndirectW(&font);
    const HGDIOBJ old = SelectObject(dc, made);
    EXPECT_TRUE(HasGlyphs(dc, Chinese)) << "without links";
    SelectObject(dc, old);
    DeleteObject(made);
    DeleteDC(dc);

    LOGFONTW unchanged = Describe(L"Marlett");
    EXPECT_FALSE(FindFaceFor(L"\xFFFF", &unchanged));
    EXPECT_STREQ(L"Marlett", unchanged.lfFaceName);
}

}  // namespace
