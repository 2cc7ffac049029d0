// Reads the icons and cursors of a module as their raw resources hold them:
// the entries of a group, and the pixels, palette colours and mask of one
// image, without going through the system's drawing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// One entry of an icon or cursor group.
struct GroupEntry {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int colourCount = 0;
    WORD imageId = 0;
};

// One decoded image. colour is 0xRRGGBB as the palette gives it.
struct IconImage {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<bool> opaque;            // mask bit 0
    std::vector<std::uint32_t> colour;   // colour bits, also under clear mask bits
    int hotspotX = -1;                   // cursors only
    int hotspotY = -1;

    bool Opaque(int x, int y) const { return opaque[static_cast<size_t>(y * width + x)]; }
    std::uint32_t Colour(int x, int y) const { return colour[static_cast<size_t>(y * width + x)]; }
};

// Scurrik.exe next to this test, loaded once as a data file for the rest of
// the run; null when it is missing.
HMODULE ProgramFile();

// The entries of icon group (RT_GROUP_ICON) or cursor group (RT_GROUP_CURSOR)
// id; empty when the module has no such resource.
std::vector<GroupEntry> ReadGroup(HMODULE module, WORD id, bool cursor);

// The image of one group entry; width 0 when it cannot be read.
IconImage ReadImage(HMODULE module, const GroupEntry& entry, bool cursor);
