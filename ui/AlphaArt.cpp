#include "ui/AlphaArt.h"

#include <cstddef>
#include <new>

namespace {

// Room for every image of the program several times over (a test program
// loads the sprites more than once); each entry is made as its icon is first
// drawn (4 KB, and only for the icons in use), kept for the run. Filled
// under artLock; an entry, once published by the count, is never changed,
// so readers copy no pixels.
constexpr std::size_t ArtRoom = 256;
struct ArtEntry {
    HICON icon;
    std::uint32_t pixels[ArtSize * ArtSize];
};
ArtEntry* arts[ArtRoom] = {};
std::size_t artCount = 0;  // under artLock
SRWLOCK artLock = SRWLOCK_INIT;

// A bitmap's 32x32 pixels as 32-bit top-down rows (a 1-bit mask comes out
// 0x00FFFFFF where its bit is set, 0 where clear).
bool ReadPixels(HDC dc, HBITMAP bitmap, std::uint32_t (&out)[ArtSize * ArtSize]) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = ArtSize;
    info.bmiHeader.biHeight = -ArtSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return GetDIBits(dc, bitmap, 0, ArtSize, out, &info, DIB_RGB_COLORS) == ArtSize;
}

// The icon's colour and mask, read through copies of its bitmaps
// (GetIconInfo makes them), so that no DC of another thread is touched.
bool ReadIcon(HICON icon, std::uint32_t (&out)[ArtSize * ArtSize]) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return false;
    bool read = false;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc && info.hbmColor && info.hbmMask) {
        static std::uint32_t colour[ArtSize * ArtSize];  // under artLock
        static std::uint32_t mask[ArtSize * ArtSize];
        read = ReadPixels(dc, info.hbmColor, colour) && ReadPixels(dc, info.hbmMask, mask);
        if (read) {
            for (int i = 0; i < ArtSize * ArtSize; ++i) {
                out[i] = (mask[i] & 0x00FFFFFFu) == 0 ? (colour[i] & 0x00FFFFFFu) | OpaqueAlpha : 0u;
            }
        }
    }
    if (dc) DeleteDC(dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return read;
}

const std::uint32_t* Find(HICON icon, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (arts[i]->icon == icon) return arts[i]->pixels;
    }
    return nullptr;
}

}  // namespace

const std::uint32_t* AlphaArtOf(HICON icon) {
    if (!icon) return nullptr;
    AcquireSRWLockShared(&artLock);
    const std::uint32_t* found = Find(icon, artCount);
    ReleaseSRWLockShared(&artLock);
    if (found) return found;
    AcquireSRWLockExclusive(&artLock);
    found = Find(icon, artCount);
    if (!found && artCount < ArtRoom) {
        ArtEntry* entry = new (std::nothrow) ArtEntry;
        if (entry && ReadIcon(icon, entry->pixels)) {
            entry->icon = icon;
            arts[artCount++] = entry;
            found = entry->pixels;
        } else {
            delete entry;
        }
    }
    ReleaseSRWLockExclusive(&artLock);
    return found;
}

void DrawAlphaArt(std::uint32_t* picture, int stride, int width, int height, const std::uint32_t* art,
                  int dx, int dy, int factor) {
    if (!picture || width <= 0 || height <= 0 || stride < width) return;
    const int n = factor < 1 ? 1 : factor;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* line = picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const int iy = y / n - dy;
        if (!art || iy < 0 || iy >= ArtSize) {
            for (int x = 0; x < width; ++x) line[x] = 0;
            continue;
        }
        const std::uint32_t* row = art + static_cast<std::size_t>(iy) * ArtSize;
        for (int x = 0; x < width; ++x) {
            const int ix = x / n - dx;
            line[x] = ix >= 0 && ix < ArtSize ? row[ix] : 0u;
        }
    }
}

bool MakeAlphaSurface(AlphaSurface& surface, int side) {
    std::uint32_t* pixels = nullptr;
    const HBITMAP section = MakeTopDownSection(side, &pixels);
    if (!section) return false;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(section);
        return false;
    }
    SelectObject(dc, section);
    surface.section = section;
    surface.dc = dc;
    surface.pixels = pixels;
    surface.side = side;
    return true;
}

// AC_SRC_ALPHA with a constant alpha of 255: the picture's own premultiplied
// alpha alone decides. The window must never have been given attributes by
// SetLayeredWindowAttributes, or the system refuses this call.
bool ShowAlphaSurface(HWND window, const AlphaSurface& surface, const POINT* at, int width, int height) {
    if (!surface.dc || width > surface.side || height > surface.side) return false;
    POINT place = at ? *at : POINT{0, 0};
    SIZE size = {width, height};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return UpdateLayeredWindow(window, nullptr, at ? &place : nullptr, &size, surface.dc, &origin, 0,
                               &blend, ULW_ALPHA) != FALSE;
}
