// Decodes raw icon and cursor resources: group directories of 6 + 14 * n
// bytes, and images that are a BITMAPINFOHEADER, a palette, the colour bits
// and the AND mask, both bottom-up (a cursor image starts with its hot spot).
#include "IconData.h"

#include <cstring>
#include <string>

namespace {

// A view into the module's own mapping: it owns nothing and holds only while the module stays
// loaded. Null data means the resource was not found or not loaded.
struct Bytes {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

Bytes Resource(HMODULE module, WORD id, LPCSTR type) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) {
        return {};
    }
    return {static_cast<const unsigned char*>(LockResource(loaded)), SizeofResource(module, found)};
}

// Little-endian and read byte by byte, so p needs no alignment: 0x34, 0x12 gives 0x1234.
unsigned Word(const unsigned char* p) {
    return static_cast<unsigned>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, as a high byte shifted by 24 would not fit a signed int.
std::uint32_t Dword(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<GroupEntry> ReadGroup(HMODULE module, WORD id, bool cursor) {
    std::vector<GroupEntry> entries;
    Bytes group = Resource(module, id, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (group.data == nullptr || group.size < 6) {
        return entries;
    }
    unsigned count = Word(group.data + 4);
    // Stops at the last entry that fits whole, whatever the count says: with a count of 3 in 40
    // bytes, two entries end at 34 and the third would need 48.
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= group.size; ++i) {
        const unsigned char* e = group.data + 6 + 14 * i;
        GroupEntry entry;
        if (cursor) {
            // A cursor entry: width and height as words, the height counting
            // the colour bits and the mask together.
            entry.width = static_cast<int>(Word(e));
            entry.height = static_cast<int>(Word(e + 2)) / 2;
            entry.bitCount = static_cast<int>(Word(e + 6));
        } else {
            // A side of 256 does not fit the byte and is stored as 0.
            entry.width = e[0] == 0 ? 256 : e[0];
            entry.height = e[1] == 0 ? 256 : e[1];
            entry.colourCount = e[2];
            entry.bitCount = static_cast<int>(Word(e + 6));
        }
        entry.imageId = static_cast<WORD>(Word(e + 12));
        entries.push_back(entry);
    }
    return entries;
}

// The width is set only after every check has passed, so each early return leaves it at 0. A
// cursor's hot spot may already be filled in by then.
IconImage ReadImage(HMODULE module, const GroupEntry& entry, bool cursor) {
    IconImage image;
    Bytes raw = Resource(module, entry.imageId, cursor ? RT_CURSOR : RT_ICON);
    const unsigned char* p = raw.data;
    DWORD size = raw.size;
    if (p == nullptr) {
        return image;
    }
    if (cursor) {
        if (size < 4) {
            return image;
        }
        image.hotspotX = static_cast<int>(Word(p));
        image.hotspotY = static_cast<int>(Word(p + 2));
        p += 4;
        size -= 4;
    }
    BITMAPINFOHEADER header;
    if (size < sizeof header) {
        return image;
    }
    std::memcpy(&header, p, sizeof header);
    int width = header.biWidth;
    // The header's height counts the colour rows and the mask rows together: 64 means an image of
    // 32. A negative height, used for top-down bitmaps, is refused below.
    int height = header.biHeight / 2;
    int bits = header.biBitCount;
    if (width <= 0 || width > 256 || height <= 0 || height > 256 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 32)) {
        return image;
    }
    // A biClrUsed of 0 means the full palette, 16 entries at 4 bits; 32-bit pixels are read
    // without one.
    size_t paletteSize = bits <= 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 1u << bits) : 0;
    // Rows are padded to whole 4-byte units: 20 pixels at 4 bits are 80 bits, which take 12 bytes.
    size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
    size_t maskStride = static_cast<size_t>((width + 31) / 32 * 4);
    size_t uheight = static_cast<size_t>(height);
    size_t needed = header.biSize + 4 * paletteSize + (stride + maskStride) * uheight;
    if (size < needed) {
        return image;
    }
    const unsigned char* palette = p + header.biSize;
    const unsigned char* colourBits = palette + 4 * paletteSize;
    const unsigned char* maskBits = colourBits + stride * uheight;

    image.width = width;
    image.height = height;
    image.bitCount = bits;
    image.opaque.resize(static_cast<size_t>(width) * uheight);
    image.colour.resize(static_cast<size_t>(width) * uheight);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the result is the last one stored: at height 32, y 0 reads row 31.
        size_t row = uheight - 1 - static_cast<size_t>(y);
        const unsigned char* c = colourBits + stride * row;
        const unsigned char* m = maskBits + maskStride * row;
        for (int x = 0; x < width; ++x) {
            size_t ux = static_cast<size_t>(x);
            size_t at = static_cast<size_t>(y * width + x);
            // The leftmost pixel is the highest bit: x 10 tests 0x20 in byte 1.
            image.opaque[at] = (m[ux / 8] & (0x80u >> (ux % 8))) == 0;
            // Palette entries and 32-bit pixels are stored blue, green, red,
            // which read as a little-endian word is 0xRRGGBB.
            std::uint32_t rgb = 0;
            if (bits == 32) {
                // The top byte is dropped; opacity comes from the mask alone.
                rgb = Dword(c + 4 * ux) & 0xFFFFFFu;
            } else {
                unsigned index = 0;
                if (bits == 8) {
                    index = c[ux];
                } else if (bits == 4) {
                    // The left pixel of a pair is the high half: 0x5A gives 5, then 10.
                    index = ux % 2 == 0 ? c[ux / 2] >> 4 : c[ux / 2] & 15u;
                } else {
                    index = (c[ux / 8] >> (7 - ux % 8)) & 1u;
                }
                // A palette may be shorter than the bit depth allows; an index past its end stays
                // black.
                if (index < paletteSize) {
                    rgb = Dword(palette + 4 * index) & 0xFFFFFFu;
                }
            }
            image.colour[at] = rgb;
        }
    }
    return image;
}

// The path of the running test is cut after its last separator and the program's name put in its
// place. Loading as a data file runs none of its code, yet its resources can be found. The handle
// is never freed, so views into it last for the whole run.
HMODULE ProgramFile() {
    static const HMODULE program = [] {
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string file(path, length);
        file = file.substr(0, file.find_last_of("\\/") + 1) + "Scurrik.exe";
        return LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }();
    return program;
}
