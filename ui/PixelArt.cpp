#include "ui/PixelArt.h"

#include <cstddef>
#include <cstdint>

#include "ui/Transparency.h"

namespace {

// One icon at one factor: a top-down bitmap of 32N x 32N pixels with the key
// colour where the icon is transparent; 8 bits a pixel with the icon's own
// colours as its colour table (a quarter of the memory of 32 bits), 32 bits
// for an icon of more than 256 colours.
struct ScaledArt {
    HICON icon;
    int factor;
    HBITMAP bitmap;
};

// Made as the paints first need them and kept for the run: room for every
// image of the program at three factors (one for each scale among the
// monitors). Should more be needed, the oldest goes to make room.
constexpr std::size_t ScaledArtRoom = 256;
ScaledArt scaledArts[ScaledArtRoom] = {};
std::size_t scaledArtCount = 0;
std::size_t nextEvicted = 0;

// The memory device context that the scaled bitmaps are copied from.
HDC ArtDc() {
    static const HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

// A top-down 8-bit section of side x side pixels with the colours given
// (0xRRGGBB), and its pixels; rows of 32N pixels need no padding.
HBITMAP MakeIndexedSection(int side, const std::uint32_t* colours, int count, std::uint8_t** pixels) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = side;
    info.header.biHeight = -side;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = static_cast<DWORD>(count);
    for (int i = 0; i < count; ++i) {
        info.table[i].rgbRed = static_cast<BYTE>(colours[i] >> 16);
        info.table[i].rgbGreen = static_cast<BYTE>(colours[i] >> 8);
        info.table[i].rgbBlue = static_cast<BYTE>(colours[i]);
    }
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<std::uint8_t*>(bits);
    return section && bits ? section : nullptr;
}

// The distinct colours of the icon's pixels and each pixel's index among
// them; false when there are more than 256.
bool IndexColours(const std::uint32_t* source, std::uint32_t (&colours)[256], int& count,
                  std::uint8_t (&indexes)[ArtSize * ArtSize]) {
    count = 0;
    for (int i = 0; i < ArtSize * ArtSize; ++i) {
        const std::uint32_t colour = source[i] & 0x00FFFFFFu;
        int found = 0;
        while (found < count && colours[found] != colour) ++found;
        if (found == count) {
            if (count == 256) return false;
            colours[count++] = colour;
        }
        indexes[i] = static_cast<std::uint8_t>(found);
    }
    return true;
}

// Every pixel of the 32x32 source as an N x N block of a side x side image.
template <typename Pixel, typename Source>
void Enlarge(const Source* source, Pixel* out, int factor, Pixel mask) {
    const int side = ArtSize * factor;
    for (int y = 0; y < side; ++y) {
        const Source* row = source + (y / factor) * ArtSize;
        Pixel* line = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(side);
        for (int x = 0; x < side; ++x) line[x] = static_cast<Pixel>(row[x / factor] & mask);
    }
}

// The key colour as a pixel of a 32-bit section (blue in the low byte).
constexpr std::uint32_t KeyPixel = (static_cast<std::uint32_t>(GetRValue(TransparentKey)) << 16) |
                                   (static_cast<std::uint32_t>(GetGValue(TransparentKey)) << 8) |
                                   GetBValue(TransparentKey);

// The icon drawn once at its own size over the key colour, as the screen
// shows it, then every pixel copied into an N x N block.
HBITMAP MakeScaled(HICON icon, int factor) {
    std::uint32_t* source = nullptr;
    const HBITMAP sourceSection = MakeTopDownSection(ArtSize, &source);
    if (!sourceSection) return nullptr;
    const HDC dc = ArtDc();
    const HGDIOBJ before = SelectObject(dc, sourceSection);
    for (int i = 0; i < ArtSize * ArtSize; ++i) source[i] = KeyPixel;
    DrawIconEx(dc, 0, 0, icon, ArtSize, ArtSize, 0, nullptr, DI_NORMAL);
    GdiFlush();

    const int side = ArtSize * factor;
    std::uint32_t colours[256];
    int count = 0;
    std::uint8_t indexes[ArtSize * ArtSize];
    HBITMAP scaledSection = nullptr;
    if (IndexColours(source, colours, count, indexes)) {
        std::uint8_t* scaled = nullptr;
        scaledSection = MakeIndexedSection(side, colours, count, &scaled);
        if (scaledSection) Enlarge<std::uint8_t, std::uint8_t>(indexes, scaled, factor, 0xFF);
    } else {
        std::uint32_t* scaled = nullptr;
        scaledSection = MakeTopDownSection(side, &scaled);
        if (scaledSection) Enlarge<std::uint32_t, std::uint32_t>(source, scaled, factor, 0x00FFFFFFu);
    }
    SelectObject(dc, before);
    DeleteObject(sourceSection);
    return scaledSection;
}

HBITMAP ScaledBitmap(HICON icon, int factor) {
    for (std::size_t i = 0; i < scaledArtCount; ++i) {
        if (scaledArts[i].icon == icon && scaledArts[i].factor == factor) return scaledArts[i].bitmap;
    }
    const HBITMAP bitmap = MakeScaled(icon, factor);
    if (!bitmap) return nullptr;
    std::size_t slot = scaledArtCount;
    if (slot < ScaledArtRoom) {
        ++scaledArtCount;
    } else {
        slot = nextEvicted;
        nextEvicted = (nextEvicted + 1) % ScaledArtRoom;
        DeleteObject(scaledArts[slot].bitmap);
    }
    scaledArts[slot] = {icon, factor, bitmap};
    return bitmap;
}

void FillKey(HDC dc, int width, int height) {
    const RECT area = {0, 0, width, height};
    FillRectWithKey(dc, area);
}

}  // namespace

HBITMAP MakeTopDownSection(int side, std::uint32_t** pixels) {
    *pixels = nullptr;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && !bits) DeleteObject(section);
    if (!section || !bits) return nullptr;
    *pixels = static_cast<std::uint32_t*>(bits);
    return section;
}

HICON LoadArt(HINSTANCE module, WORD id) {
    return static_cast<HICON>(
        LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, ArtSize, ArtSize, LR_DEFAULTCOLOR));
}

void PaintArt(HDC dc, int width, int height, HICON icon, int dx, int dy, int factor) {
    if (!icon || factor <= 1) {
        FillKey(dc, width, height);
        if (icon) DrawIconEx(dc, dx, dy, icon, ArtSize, ArtSize, 0, nullptr, DI_NORMAL);
        return;
    }
    const HBITMAP bitmap = ScaledBitmap(icon, factor);
    // The part of the scaled icon from the design point on; the rest of a
    // larger area (only for a moment, while a window changes its size) is key.
    const int left = -dx * factor;
    const int top = -dy * factor;
    const int shownWidth = ArtSize * factor - left;
    const int shownHeight = ArtSize * factor - top;
    if (!bitmap || width > shownWidth || height > shownHeight) FillKey(dc, width, height);
    if (!bitmap) return;
    const HDC source = ArtDc();
    const HGDIOBJ before = SelectObject(source, bitmap);
    BitBlt(dc, 0, 0, width < shownWidth ? width : shownWidth,
           height < shownHeight ? height : shownHeight, source, left, top, SRCCOPY);
    SelectObject(source, before);
}

void PaintWindowArt(HWND window, HDC dc, HICON icon, int dx, int dy, int factor) {
    RECT client = {};
    GetClientRect(window, &client);
    PaintArt(dc, client.right, client.bottom, icon, dx, dy, factor);
}
