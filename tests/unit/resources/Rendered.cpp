#include "Rendered.h"

#include <functional>

#include "ui/PixelArt.h"
#include "ui/CreaturePicture.h"
#include "ui/Sprites.h"
#include "ui/Transparency.h"

namespace {

Rendered Render(int side, const std::function<void(HDC)>& paint) {
    Rendered result;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) return result;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ before = SelectObject(dc, section);
    // Something that is neither the key nor a sprite colour, so that a pixel
    // the paint leaves alone shows.
    const auto all = static_cast<std::uint32_t*>(bits);
    const size_t count = static_cast<size_t>(side) * static_cast<size_t>(side);
    for (size_t i = 0; i < count; ++i) all[i] = 0x00123456u;
    paint(dc);
    GdiFlush();
    result.side = side;
    result.pixels.assign(all, all + count);
    for (std::uint32_t& p : result.pixels) p &= 0x00FFFFFFu;
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(section);
    return result;
}

}  // namespace

// The creature's premultiplied picture as its worker draws it; a
// transparent pixel (alpha 0) reads as the key colour, as the key showed
// where the picture was see-through when windows were keyed.
Rendered RenderCreature(const Scurrik& record, int side) {
    Rendered result;
    result.side = side;
    std::vector<std::uint32_t> picture(static_cast<size_t>(side) * static_cast<size_t>(side), 0x12345678u);
    DrawCreature(record, picture.data(), side, side, side);
    result.alpha.reserve(picture.size());
    result.pixels.reserve(picture.size());
    for (const std::uint32_t p : picture) {
        result.alpha.push_back(p >> 24);
        result.premultiplied.push_back(p);
        result.pixels.push_back((p >> 24) == 0 ? TransparentKey : p & 0x00FFFFFFu);
    }
    return result;
}

Rendered RenderArt(HICON icon, int side, int factor) {
    return Render(side, [&](HDC dc) { PaintArt(dc, side, side, icon, 0, 0, factor); });
}
