#include "platform/FontCover.h"

#include "platform/RegistryKey.h"

namespace {

// GetGlyphIndicesW takes the text in pieces of this many characters.
constexpr int Piece = 128;

// The characters of `text` that need a glyph, each once, at most `room` - 1
// of them, into `out`: an access key's ampersand is not drawn (a doubled one
// is, once), nor are line breaks and tabs.
int DrawnCharacters(const wchar_t* text, wchar_t* out, int room) {
    int count = 0;
    for (const wchar_t* c = text; *c && count < room - 1; ++c) {
        if (*c == L'&') {
            if (c[1] != L'&') continue;
            ++c;
        } else if (*c < L' ') {
            continue;
        }
        bool seen = false;
        for (int i = 0; i < count && !seen; ++i) seen = out[i] == *c;
        if (!seen) out[count++] = *c;
    }
    out[count] = 0;
    return count;
}

// Removes from `missing` (`count` characters) those that the font selected
// into `dc` has glyphs for; answers how many are left.
int DropCovered(HDC dc, wchar_t* missing, int count) {
    int left = 0;
    for (int start = 0; start < count; start += Piece) {
        const int length = count - start < Piece ? count - start : Piece;
        WORD glyphs[Piece] = {};
        if (GetGlyphIndicesW(dc, missing + start, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
            for (int i = 0; i < length; ++i) missing[left++] = missing[start + i];
            continue;
        }
        for (int i = 0; i < length; ++i) {
            if (glyphs[i] == 0xFFFF) missing[left++] = missing[start + i];
        }
    }
    missing[left] = 0;
    return left;
}

// A memory DC compatible with the screen, with a font of its own selected
// for as long as the object lives.
class FontDc {
public:
    FontDc() : dc(CreateCompatibleDC(nullptr)) {}
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    ~FontDc() {
        Select(nullptr);
        if (dc) DeleteDC(dc);
    }
    HDC Get() const { return dc; }
    // Selects a font of the description; false where none could be made.
    bool Select(const LOGFONTW* description) {
        if (font) {
            SelectObject(dc, original);
            DeleteObject(font);
            font = nullptr;
        }
        if (!description || !dc) return false;
        font = CreateFontIndirectW(description);
        if (!font) return false;
        original = SelectObject(dc, font);
        return true;
    }

private:
    HDC dc;
    HFONT font = nullptr;
    HGDIOBJ original = nullptr;
};

// The system's font links: for a font (by the face the mapper picked), the
// fonts whose glyphs GDI draws for the characters that font lacks, as
// "FILE,Face[,scaling]" strings, one after the other. The 64-bit view on a
// 64-bit system, which is the one GDI reads (the flag is ignored on a
// 32-bit system). Answers false where the font has no links.
constexpr wchar_t SystemLinkKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
constexpr DWORD LinkRoom = 4096;  // characters; the longest list of Windows 11 is under 1000

bool ReadFontLinks(const wchar_t* face, wchar_t* links) {
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SystemLinkKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Out()) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = (LinkRoom - 2) * sizeof(wchar_t);
    if (RegQueryValueExW(key.Get(), face, nullptr, &type, reinterpret_cast<BYTE*>(links), &size) != ERROR_SUCCESS ||
        (type != REG_MULTI_SZ && type != REG_SZ)) {
        return false;
    }
    // A value need not end in the two terminators of a list.
    const DWORD length = size / sizeof(wchar_t);
    links[length] = 0;
    links[length + 1] = 0;
    return true;
}

// The face of a link entry ("FILE,Face" or "FILE,Face,scaling"): false for
// an entry that names a file only.
bool LinkFace(const wchar_t* entry, wchar_t* face) {
    const wchar_t* start = entry;
    while (*start && *start != L',') ++start;
    if (!*start) return false;
    ++start;
    int length = 0;
    while (start[length] && start[length] != L',' && length < LF_FACESIZE - 1) {
        face[length] = start[length];
        ++length;
    }
    face[length] = 0;
    return length > 0;
}

// The interface fonts for Chinese that are tried first, by preference:
// Windows' own, then those that Linux systems bring (under Wine).
const wchar_t* const PreferredFaces[] = {
    L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun",          L"WenQuanYi Micro Hei",
    L"Noto Sans CJK SC",   L"Source Han Sans SC", L"Droid Sans Fallback",
};

constexpr int MostCandidates = 32;

struct Candidates {
    int count = 0;
    wchar_t faces[MostCandidates][LF_FACESIZE] = {};
};

// The Chinese fonts of the system: proportional ones (a fixed-pitch font
// makes every label wide), without the vertical ones (an "@" before the
// name).
int CALLBACK CollectCandidate(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    Candidates& candidates = *reinterpret_cast<Candidates*>(data);
    if (candidates.count >= MostCandidates) return 0;
    if (font->lfFaceName[0] == L'@' || (font->lfPitchAndFamily & 0x3) == FIXED_PITCH) return 1;
    lstrcpynW(candidates.faces[candidates.count++], font->lfFaceName, LF_FACESIZE);
    return 1;
}

bool CoversWithFace(FontDc& dc, const LOGFONTW& base, const wchar_t* face, const wchar_t* drawn, int count) {
    LOGFONTW description = base;
    lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
    description.lfCharSet = DEFAULT_CHARSET;
    if (!dc.Select(&description)) return false;
    wchar_t missing[512] = {};
    lstrcpynW(missing, drawn, 512);
    return DropCovered(dc.Get(), missing, count) == 0;
}

}  // namespace

bool HasGlyphs(HDC dc, const wchar_t* text) {
    wchar_t drawn[512] = {};
    const int count = DrawnCharacters(text, drawn, 512);
    return DropCovered(dc, drawn, count) == 0;
}

bool FontDrawsText(const LOGFONTW& font, const wchar_t* text) {
    FontDc dc;
    if (!dc.Select(&font)) return false;
    wchar_t missing[512] = {};
    int count = DrawnCharacters(text, missing, 512);
    count = DropCovered(dc.Get(), missing, count);
    if (count == 0) return true;
    // The links go by the face that the mapper picked, which for a face the
    // system lacks is another one.
    wchar_t picked[LF_FACESIZE] = {};
    if (!GetTextFaceW(dc.Get(), LF_FACESIZE, picked)) return false;
    wchar_t links[LinkRoom] = {};
    if (!ReadFontLinks(picked, links)) return false;
    for (const wchar_t* entry = links; *entry && count > 0; entry += lstrlenW(entry) + 1) {
        wchar_t face[LF_FACESIZE] = {};
        if (!LinkFace(entry, face)) continue;
        LOGFONTW linked = font;
        lstrcpynW(linked.lfFaceName, face, LF_FACESIZE);
        // A link names a face whatever the character set asked for.
        linked.lfCharSet = DEFAULT_CHARSET;
        if (dc.Select(&linked)) count = DropCovered(dc.Get(), missing, count);
    }
    return count == 0;
}

bool FindFaceFor(const wchar_t* text, LOGFONTW* font) {
    if (!font) return false;
    wchar_t drawn[512] = {};
    const int count = DrawnCharacters(text, drawn, 512);
    FontDc dc;
    if (!dc.Get()) return false;
    for (const wchar_t* face : PreferredFaces) {
        if (CoversWithFace(dc, *font, face, drawn, count)) {
            lstrcpynW(font->lfFaceName, face, LF_FACESIZE);
            font->lfCharSet = DEFAULT_CHARSET;
            return true;
        }
    }
    LOGFONTW chinese = {};
    chinese.lfCharSet = GB2312_CHARSET;
    Candidates candidates;
    EnumFontFamiliesExW(dc.Get(), &chinese, CollectCandidate, reinterpret_cast<LPARAM>(&candidates), 0);
    for (int i = 0; i < candidates.count; ++i) {
        if (CoversWithFace(dc, *font, candidates.faces[i], drawn, count)) {
            lstrcpynW(font->lfFaceName, candidates.faces[i], LF_FACESIZE);
            font->lfCharSet = DEFAULT_CHARSET;
            return true;
        }
    }
    return false;
}
