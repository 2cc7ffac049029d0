// What a test asks of a font: the characters of a text that it has no glyph
// of its own for, read with GetGlyphIndicesW as the system would draw them
// (no font linking or fallback counts as a glyph).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The characters of `text` that `font` (null: the system font) has no glyph
// of its own for; the whole text when the system cannot say.
inline std::wstring Missing(HFONT font, const std::wstring& text) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    std::vector<WORD> glyphs(text.size() + 1);
    std::wstring missing;
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        missing = text;
    } else {
        for (size_t i = 0; i < text.size(); ++i) {
            if (glyphs[i] == 0xFFFF) missing += text[i];
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return missing;
}
