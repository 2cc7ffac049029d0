#include "settings/DialogFace.h"

#include "platform/FontCover.h"
#include "settings/DialogScale.h"

namespace {

// The texts of all templates together, and each template's font; more
// than the program's dialogs need.
constexpr int TextRoom = 4096;
constexpr int MostTemplates = 8;

struct TemplateFont {
    wchar_t face[LF_FACESIZE];
    WORD weight;
    BYTE italic;
    BYTE charset;
};

// Main thread only.
struct Choice {
    bool made = false;
    int count = 0;
    TemplateFont fonts[MostTemplates] = {};
    bool replaced[MostTemplates] = {};
    wchar_t replacement[LF_FACESIZE] = {};
    wchar_t texts[TextRoom] = {};
    int textLength = 0;
};
Choice choice;

// Reads a dialog template (DLGTEMPLATE or DLGTEMPLATEEX) word by word,
// never past its end.
class TemplateReader {
public:
    TemplateReader(const BYTE* bytes, DWORD length) : data(bytes), size(length) {}

    bool Good() const { return good; }
    WORD Word() {
        if (at + 2 > size) {
            good = false;
            return 0;
        }
        const WORD value = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        at += 2;
        return value;
    }
    DWORD Dword() {
        const DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    BYTE Byte() {
        if (at + 1 > size) {
            good = false;
            return 0;
        }
        return data[at++];
    }
    void Skip(DWORD bytes) {
        if (at + bytes > size) good = false;
        at += bytes;
    }
    void AlignToDword() { at = (at + 3) & ~3u; }
    // A string in place, up to `room` - 1 characters of it into `out`.
    void String(wchar_t* out, int room) {
        int length = 0;
        for (WORD c = Word(); good && c != 0; c = Word()) {
            if (out && length < room - 1) out[length++] = static_cast<wchar_t>(c);
        }
        if (out) out[length] = 0;
    }
    // A name or an ordinal (menu, class, title): the string into `out`, or
    // an empty `out` for an ordinal or none.
    void NameOrOrdinal(wchar_t* out, int room) {
        if (out) out[0] = 0;
        if (at + 2 > size) {
            good = false;
            return;
        }
        const WORD first = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        if (first == 0x0000) {
            at += 2;
        } else if (first == 0xFFFF) {
            at += 4;
        } else {
            String(out, room);
        }
    }

private:
    const BYTE* data;
    DWORD size;
    DWORD at = 0;
    bool good = true;
};

void AddText(const wchar_t* text) {
    for (const wchar_t* c = text; *c && choice.textLength < TextRoom - 2; ++c) {
        choice.texts[choice.textLength++] = *c;
    }
    choice.texts[choice.textLength++] = L'\n';
    choice.texts[choice.textLength] = 0;
}

// The font a template asks for, and the texts of its controls (its caption
// is drawn by the system in the caption font, which no face here changes).
void ReadTemplate(const BYTE* data, DWORD size) {
    TemplateReader reader(data, size);
    const WORD version = reader.Word();
    const WORD signature = reader.Word();
    const bool extended = version == 1 && signature == 0xFFFF;
    DWORD style = 0;
    if (extended) {
        reader.Dword();  // help id
        reader.Dword();  // extended style
        style = reader.Dword();
    } else {
        style = version | (static_cast<DWORD>(signature) << 16);
        reader.Dword();  // extended style
    }
    const WORD items = reader.Word();
    reader.Skip(8);                    // x, y, cx, cy
    reader.NameOrOrdinal(nullptr, 0);  // menu
    reader.NameOrOrdinal(nullptr, 0);  // class
    reader.String(nullptr, 0);         // caption
    if (!(style & DS_SETFONT) || !reader.Good() || choice.count >= MostTemplates) return;
    TemplateFont& font = choice.fonts[choice.count];
    reader.Word();  // point size
    font.weight = extended ? reader.Word() : static_cast<WORD>(FW_NORMAL);
    font.italic = extended ? reader.Byte() : static_cast<BYTE>(FALSE);
    font.charset = extended ? reader.Byte() : static_cast<BYTE>(DEFAULT_CHARSET);
    reader.String(font.face, LF_FACESIZE);
    if (!reader.Good()) return;
    ++choice.count;
    for (WORD i = 0; i < items && reader.Good(); ++i) {
        reader.AlignToDword();
        reader.Skip(extended ? 24u : 18u);  // up to the class: ids, styles, place
        reader.NameOrOrdinal(nullptr, 0);
        wchar_t text[256] = {};
        reader.NameOrOrdinal(text, 256);
        reader.Skip(reader.Word());  // creation data
        if (text[0]) AddText(text);
    }
}

BOOL CALLBACK ReadDialogResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR) {
    const HRSRC found = FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data) ReadTemplate(static_cast<const BYTE*>(data), SizeofResource(module, found));
    return TRUE;
}

LOGFONTW DescriptionOf(const TemplateFont& font) {
    LOGFONTW description = {};
    description.lfHeight = DialogFontHeight(96);
    description.lfWeight = font.weight;
    description.lfItalic = font.italic;
    description.lfCharSet = font.charset;
    lstrcpynW(description.lfFaceName, font.face, LF_FACESIZE);
    return description;
}

}  // namespace

void ChooseDialogFace(HINSTANCE module) {
    if (choice.made) return;
    choice.made = true;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(5), ReadDialogResource, 0);  // RT_DIALOG
    bool anyReplaced = false;
    for (int i = 0; i < choice.count; ++i) {
        choice.replaced[i] = !FontDrawsText(DescriptionOf(choice.fonts[i]), choice.texts);
        anyReplaced = anyReplaced || choice.replaced[i];
    }
    if (!anyReplaced) return;
    LOGFONTW found = DescriptionOf(choice.fonts[0]);
    if (!FindFaceFor(choice.texts, &found)) {
        // No installed font has the glyphs: the templates' faces stay.
        for (bool& replaced : choice.replaced) replaced = false;
        return;
    }
    lstrcpynW(choice.replacement, found.lfFaceName, LF_FACESIZE);
}

const wchar_t* DialogFaceInPlaceOf(HINSTANCE module, const wchar_t* face) {
    ChooseDialogFace(module);
    for (int i = 0; i < choice.count; ++i) {
        if (choice.replaced[i] && lstrcmpiW(choice.fonts[i].face, face) == 0) return choice.replacement;
    }
    return nullptr;
}
