#include "ui/CreaturePicture.h"

#include "platform/Relaxed.h"
#include "sim/CoverClip.h"
#include "ui/AlphaArt.h"
#include "sim/Lengths.h"
#include "ui/Sprites.h"

namespace {

// The surfaces of one creature window, one per whole-pixel factor it has
// been drawn at (one per scale among the monitors); when more are needed,
// the oldest goes. Touched only by the thread that drives the record.
constexpr int SurfaceRoom = 3;
struct CreatureSurfaces {
    int factors[SurfaceRoom] = {};
    AlphaSurface surfaces[SurfaceRoom];
    int next = 0;
};
CreatureSurfaces surfaces[ScurrikCount];

// Written by any thread (AskForRedraw), taken by the creature's worker.
Relaxed<std::int32_t> redrawAsked[ScurrikCount];

// Read by the workers, written by a test before they start.
Relaxed<LayeredUpdate> layeredUpdate(nullptr);

AlphaSurface* SurfaceFor(int index, int factor) {
    CreatureSurfaces& own = surfaces[index];
    for (int i = 0; i < SurfaceRoom; ++i) {
        if (own.factors[i] == factor && own.surfaces[i].dc) return &own.surfaces[i];
    }
    const int slot = own.next;
    AlphaSurface& surface = own.surfaces[slot];
    if (surface.dc) {
        DeleteDC(surface.dc);
        DeleteObject(surface.section);
        surface = AlphaSurface{};
    }
    // The art's whole side: an adult (25 of 32) and a young one (16) alike.
    if (!MakeAlphaSurface(surface, ArtSize * factor)) return nullptr;
    own.factors[slot] = factor;
    own.next = (slot + 1) % SurfaceRoom;
    return &surface;
}

}  // namespace

void SetLayeredUpdate(LayeredUpdate update) {
    layeredUpdate = update;
}

LayeredUpdate CurrentLayeredUpdate() {
    const LayeredUpdate update = layeredUpdate;
    return update ? update : &UpdateLayeredWindow;
}

void AskForRedraw(int index) {
    if (index >= 0 && index < ScurrikCount) redrawAsked[index] = 1;
}

bool TakeRedrawAsk(int index) {
    return index >= 0 && index < ScurrikCount && redrawAsked[index].Exchange(0) != 0;
}

// The factor is read once, so that one picture is of one factor.
void DrawCreature(const Scurrik& record, std::uint32_t* picture, int stride, int width, int height) {
    const int factor = EffectiveFactor(record.scale);
    const SpriteChoice sprite = ChooseSprite(record);
    DrawAlphaArt(picture, stride, width, height, AlphaArtOf(sprite.icon), sprite.dx, sprite.dy, factor);
}

// The factor and the size are read once, so that one picture is of one
// factor; a size beyond the art's side at that factor (never made by the
// record's own updates) is refused rather than drawn partly.
bool ShowCreature(Scurrik& record, bool move) {
    const int index = static_cast<int>(&record - ScurrikTable);
    if (index < 0 || index >= ScurrikCount) return false;
    const int factor = EffectiveFactor(record.scale);
    const int side = record.size;
    AlphaSurface* surface = SurfaceFor(index, factor);
    if (!surface || side <= 0 || side > surface->side) return false;
    DrawCreature(record, surface->pixels, surface->side, side, side);
    CutCovered(index, surface->pixels, surface->side, side, side);
    POINT place = {record.x, record.y};
    SIZE size = {side, side};
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return CurrentLayeredUpdate()(record.window, nullptr, move ? &place : nullptr, &size, surface->dc,
                                  &origin, 0, &blend, ULW_ALPHA) != FALSE;
}
