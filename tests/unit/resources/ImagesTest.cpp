// The icons and cursors compiled into Scurrik.exe, read from the program
// file next to this test: every id there as the right kind of resource and
// size, the artwork inside the part of the icon that its window shows, no
// pixel in the windows' transparent key colour, and hot spots where a click
// is expected to land.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "IconData.h"
#include "res/resource.h"

namespace {

// The creature, egg and bread windows are filled with this colour before the
// icon is drawn, and show the desktop wherever it stays.
constexpr std::uint32_t KeyColour = 0xFF00FF;

const WORD AdultSprites[] = {
    IDI_ADULT_WALK_UP_0, IDI_ADULT_WALK_UP_1, IDI_ADULT_WALK_UPRIGHT_0,
    IDI_ADULT_WALK_UPRIGHT_1, IDI_ADULT_WALK_RIGHT_0, IDI_ADULT_WALK_RIGHT_1,
    IDI_ADULT_WALK_DOWNRIGHT_0, IDI_ADULT_WALK_DOWNRIGHT_1, IDI_ADULT_WALK_DOWN_0,
    IDI_ADULT_WALK_DOWN_1, IDI_ADULT_WALK_DOWNLEFT_0, IDI_ADULT_WALK_DOWNLEFT_1,
    IDI_ADULT_WALK_LEFT_0, IDI_ADULT_WALK_LEFT_1, IDI_ADULT_WALK_UPLEFT_0,
    IDI_ADULT_WALK_UPLEFT_1, IDI_ADULT_PAUSE_UP_0, IDI_ADULT_PAUSE_UP_1,
    IDI_ADULT_PAUSE_UPRIGHT_0, IDI_ADULT_PAUSE_UPRIGHT_1, IDI_ADULT_PAUSE_RIGHT_0,
    IDI_ADULT_PAUSE_RIGHT_1, IDI_ADULT_PAUSE_DOWNRIGHT_0, IDI_ADULT_PAUSE_DOWNRIGHT_1,
    IDI_ADULT_PAUSE_DOWN_0, IDI_ADULT_PAUSE_DOWN_1, IDI_ADULT_PAUSE_DOWNLEFT_0,
    IDI_ADULT_PAUSE_DOWNLEFT_1, IDI_ADULT_PAUSE_LEFT_0, IDI_ADULT_PAUSE_LEFT_1,
    IDI_ADULT_PAUSE_UPLEFT_0, IDI_ADULT_PAUSE_UPLEFT_1, IDI_ADULT_FLY_UP,
    IDI_ADULT_FLY_UPRIGHT, IDI_ADULT_FLY_RIGHT, IDI_ADULT_FLY_DOWNRIGHT,
    IDI_ADULT_FLY_DOWN, IDI_ADULT_FLY_DOWNLEFT, IDI_ADULT_FLY_LEFT,
    IDI_ADULT_FLY_UPLEFT, IDI_ADULT_SQUASHED_UP, IDI_ADULT_SQUASHED_UPRIGHT,
    IDI_ADULT_SQUASHED_RIGHT, IDI_ADULT_SQUASHED_DOWNRIGHT, IDI_ADULT_SQUASHED_DOWN,
    IDI_ADULT_SQUASHED_DOWNLEFT, IDI_ADULT_SQUASHED_LEFT, IDI_ADULT_SQUASHED_UPLEFT,
    IDI_ADULT_DYING_UP_0, IDI_ADULT_DYING_UP_1, IDI_ADULT_DYING_UPRIGHT_0,
    IDI_ADULT_DYING_UPRIGHT_1, IDI_ADULT_DYING_RIGHT_0, IDI_ADULT_DYING_RIGHT_1,
    IDI_ADULT_DYING_DOWNRIGHT_0, IDI_ADULT_DYING_DOWNRIGHT_1, IDI_ADULT_DYING_DOWN_0,
    IDI_ADULT_DYING_DOWN_1, IDI_ADULT_DYING_DOWNLEFT_0, IDI_ADULT_DYING_DOWNLEFT_1,
    IDI_ADULT_DYING_LEFT_0, IDI_ADULT_DYING_LEFT_1, IDI_ADULT_DYING_UPLEFT_0,
    IDI_ADULT_DYING_UPLEFT_1,
};

const WORD YoungSprites[] = {
    IDI_YOUNG_WALK_STRAIGHT_0, IDI_YOUNG_WALK_STRAIGHT_1, IDI_YOUNG_WALK_DIAGONAL_0,
    IDI_YOUNG_WALK_DIAGONAL_1, IDI_YOUNG_PAUSE_STRAIGHT_0, IDI_YOUNG_PAUSE_STRAIGHT_1,
    IDI_YOUNG_PAUSE_DIAGONAL_0, IDI_YOUNG_PAUSE_DIAGONAL_1, IDI_YOUNG_FLY_STRAIGHT,
    IDI_YOUNG_FLY_DIAGONAL, IDI_YOUNG_DYING_STRAIGHT_0, IDI_YOUNG_DYING_STRAIGHT_1,
    IDI_YOUNG_DYING_DIAGONAL_0, IDI_YOUNG_DYING_DIAGONAL_1, IDI_YOUNG_SQUASHED_STRAIGHT,
    IDI_YOUNG_SQUASHED_DIAGONAL,
};

// An icon shown in a window of its own, and the part of it that the window
// shows (the window sits at the icon's top-left corner).
struct Shown {
    WORD id;
    int width;
    int height;
};

std::vector<Shown> KeyedIcons() {
    std::vector<Shown> icons;
    for (WORD id : AdultSprites) {
        icons.push_back({id, 25, 25});
    }
    for (WORD id : YoungSprites) {
        icons.push_back({id, 32, 32});
    }
    icons.push_back({IDI_EGG, 16, 16});
    icons.push_back({IDI_BREAD, 23, 22});
    return icons;
}

const WORD Cursors[] = {IDC_SPRAY_CURSOR, IDC_SPRAYING_CURSOR, IDC_SLIPPER_CURSOR, IDC_HAND_CURSOR};

class Images : public testing::Test {
protected:
    static void SetUpTestSuite() { program = ProgramFile(); }
    void SetUp() override { ASSERT_NE(nullptr, program) << "Scurrik.exe not found next to the test"; }

    // The single image of a sprite or prop icon.
    static IconImage Single(WORD id) {
        std::vector<GroupEntry> group = ReadGroup(program, id, false);
        if (group.size() != 1) {
            return {};
        }
        return ReadImage(program, group[0], false);
    }

    static HMODULE program;
};

HMODULE Images::program = nullptr;

struct Box {
    int left = 1000;
    int top = 1000;
    int right = -1;  // inclusive
    int bottom = -1;
    int count = 0;
};

Box Opaque(const IconImage& image, int x0, int y0, int w, int h) {
    Box box;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            if (image.Opaque(x, y)) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

TEST_F(Images, EverySpriteAndPropIsOne32x32SixteenColourIcon) {
    for (const Shown& icon : KeyedIcons()) {
        SCOPED_TRACE(icon.id);
        std::vector<GroupEntry> group = ReadGroup(program, icon.id, false);
        ASSERT_EQ(1u, group.size());
        EXPECT_EQ(32, group[0].width);
        EXPECT_EQ(32, group[0].height);
        EXPECT_EQ(16, group[0].colourCount);
        IconImage image = ReadImage(program, group[0], false);
        EXPECT_EQ(32, image.width);
        EXPECT_EQ(32, image.height);
        EXPECT_EQ(4, image.bitCount);
    }
}

TEST_F(Images, ProgramIconHolds32x32And16x16Images) {
    std::vector<GroupEntry> group = ReadGroup(program, IDI_APP, false);
    bool big = false;
    bool small = false;
    for (const GroupEntry& entry : group) {
        IconImage image = ReadImage(program, entry, false);
        EXPECT_EQ(entry.width, image.width);
        big = big || (image.width == 32 && image.height == 32);
        small = small || (image.width == 16 && image.height == 16);
        EXPECT_GT(Opaque(image, 0, 0, image.width, image.height).count, image.width * image.height / 8);
    }
    EXPECT_TRUE(big);
    EXPECT_TRUE(small);
    // The tray asks for the small one by size.
    HICON tray = static_cast<HICON>(LoadImageA(program, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(nullptr, tray);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(tray, &info));
    BITMAP bitmap{};
    GetObjectA(info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(16, bitmap.bmWidth);
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    DestroyIcon(tray);
}

TEST_F(Images, ArtworkLiesInsideThePartItsWindowShows) {
    for (const Shown& icon : KeyedIcons()) {
        SCOPED_TRACE(icon.id);
        IconImage image = Single(icon.id);
        ASSERT_EQ(32, image.width);
        Box inside = Opaque(image, 0, 0, icon.width, icon.height);
        EXPECT_EQ(inside.count, Opaque(image, 0, 0, 32, 32).count) << "opaque pixels outside "
                                                                   << icon.width << "x" << icon.height;
        // A creature of a few dots would not read as one.
        EXPECT_GE(inside.count, 40);
    }
}

TEST_F(Images, BreadFillsItsWholeWindowButTheLastRow) {
    IconImage image = Single(IDI_BREAD);
    ASSERT_EQ(32, image.width);
    Box box = Opaque(image, 0, 0, 32, 32);
    EXPECT_EQ(0, box.left);
    EXPECT_EQ(0, box.top);
    EXPECT_EQ(22, box.right);
    EXPECT_EQ(21, box.bottom);
}

TEST_F(Images, EveryYoungQuadrantHoldsAnImageOfItsOwn) {
    const int corners[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    for (WORD id : YoungSprites) {
        IconImage image = Single(id);
        ASSERT_EQ(32, image.width);
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(testing::Message() << id << " quadrant " << q);
            Box box = Opaque(image, corners[q][0], corners[q][1], 16, 16);
            EXPECT_GE(box.count, 20);
            // Each image stands clear of the quadrant's edges, so that the
            // 16x16 window shows the whole creature and nothing of the others.
            EXPECT_GT(box.left, corners[q][0]);
            EXPECT_GT(box.top, corners[q][1]);
            EXPECT_LT(box.right, corners[q][0] + 15);
            EXPECT_LT(box.bottom, corners[q][1] + 15);
        }
    }
}

TEST_F(Images, NoOpaquePixelHasTheKeyColourAndClearPixelsAreBlack) {
    for (const Shown& icon : KeyedIcons()) {
        SCOPED_TRACE(icon.id);
        IconImage image = Single(icon.id);
        ASSERT_EQ(32, image.width);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (image.Opaque(x, y)) {
                    EXPECT_NE(KeyColour, image.Colour(x, y)) << x << "," << y;
                } else {
                    // Colour bits under a clear mask bit are XORed onto the
                    // screen: anything but black would spoil the key colour.
                    EXPECT_EQ(0u, image.Colour(x, y)) << x << "," << y;
                }
            }
        }
    }
}

// What the system draws: each icon drawn with DrawIcon onto the key colour
// leaves the key colour exactly where the icon is clear, and its own colours
// where it is opaque.
TEST_F(Images, DrawnOnTheKeyColourEachIconKeepsItOnlyWhereItIsClear) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, target);
    HGDIOBJ old = SelectObject(dc, target);
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    RECT all{0, 0, 32, 32};
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (const Shown& icon : KeyedIcons()) {
        SCOPED_TRACE(icon.id);
        IconImage image = Single(icon.id);
        ASSERT_EQ(32, image.width);
        HICON loaded = LoadIconA(program, MAKEINTRESOURCEA(icon.id));
        ASSERT_NE(nullptr, loaded);
        FillRect(dc, &all, key);
        ASSERT_TRUE(DrawIcon(dc, 0, 0, loaded));
        GdiFlush();
        int wrong = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                std::uint32_t shown = pixels[y * 32 + x] & 0xFFFFFFu;
                std::uint32_t expected = image.Opaque(x, y) ? image.Colour(x, y) : KeyColour;
                if (shown != expected && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << shown
                                  << " instead of " << expected;
                }
            }
        }
        DestroyIcon(loaded);
    }
    DeleteObject(key);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST_F(Images, CursorsAre32x32WithTheirHotSpotOnTheArtwork) {
    for (WORD id : Cursors) {
        SCOPED_TRACE(id);
        std::vector<GroupEntry> group = ReadGroup(program, id, true);
        ASSERT_FALSE(group.empty());
        EXPECT_EQ(32, group[0].width) << "the drawn size comes first";
        IconImage image = ReadImage(program, group[0], true);
        ASSERT_EQ(32, image.width);
        ASSERT_EQ(32, image.height);
        ASSERT_GE(image.hotspotX, 0);
        ASSERT_LT(image.hotspotX, 32);
        ASSERT_GE(image.hotspotY, 0);
        ASSERT_LT(image.hotspotY, 32);
        EXPECT_TRUE(image.Opaque(image.hotspotX, image.hotspotY));

        // The system's view of the loaded cursor agrees.
        HCURSOR cursor = LoadCursorA(program, MAKEINTRESOURCEA(id));
        ASSERT_NE(nullptr, cursor);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(static_cast<DWORD>(image.hotspotX), info.xHotspot);
        EXPECT_EQ(static_cast<DWORD>(image.hotspotY), info.yHotspot);
        DeleteObject(info.hbmMask);
        if (info.hbmColor != nullptr) {
            DeleteObject(info.hbmColor);
        }
    }
}

// Each pixel of `drawn` is an n x n block of its colour and mask in `large`:
// enlarged by whole pixels, never filtered.
void ExpectEnlarged(const IconImage& drawn, const IconImage& large, int n) {
    ASSERT_EQ(drawn.width * n, large.width);
    ASSERT_EQ(drawn.height * n, large.height);
    int wrong = 0;
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            const bool opaque = drawn.Opaque(x / n, y / n);
            if ((large.Opaque(x, y) != opaque ||
                 (opaque && large.Colour(x, y) != drawn.Colour(x / n, y / n))) &&
                ++wrong <= 3) {
                ADD_FAILURE() << "pixel " << x << "," << y << " of the " << large.width
                              << " image is not that of " << x / n << "," << y / n;
            }
        }
    }
}

// The cursor sizes of 150 % and more: the 32x32 drawing at two, three and
// four times its size, in that order, each hot spot in the block of the
// drawn one's pixel, so that it stays on the artwork at every size.
TEST_F(Images, EveryCursorHoldsItsDrawingEnlargedByWholePixels) {
    for (WORD id : Cursors) {
        SCOPED_TRACE(id);
        std::vector<GroupEntry> group = ReadGroup(program, id, true);
        ASSERT_EQ(4u, group.size());
        const IconImage drawn = ReadImage(program, group[0], true);
        ASSERT_EQ(32, drawn.width);
        for (int n = 2; n <= 4; ++n) {
            SCOPED_TRACE(n);
            const GroupEntry& entry = group[static_cast<size_t>(n - 1)];
            EXPECT_EQ(32 * n, entry.width);
            EXPECT_EQ(32 * n, entry.height);
            const IconImage large = ReadImage(program, entry, true);
            ExpectEnlarged(drawn, large, n);
            EXPECT_EQ(drawn.hotspotX, large.hotspotX / n);
            EXPECT_EQ(drawn.hotspotY, large.hotspotY / n);
            EXPECT_TRUE(large.Opaque(large.hotspotX, large.hotspotY));
        }
    }
}

// The small icon of 150 % is drawn at 24x24, as no whole factor makes it of
// the 16x16 or the 32x32; the large icon of 150 % and the small one of 300 %
// (48) are the 24x24 twice over, the large icons of 200 % and 300 % the
// 32x32 two and three times.
TEST_F(Images, ProgramIconHoldsItsDrawingsEnlargedByWholePixels) {
    const std::vector<GroupEntry> group = ReadGroup(program, IDI_APP, false);
    auto image = [&](int size) {
        for (const GroupEntry& entry : group) {
            if (entry.width == size) return ReadImage(program, entry, false);
        }
        ADD_FAILURE() << "no " << size << "x" << size << " image";
        return IconImage{};
    };
    EXPECT_EQ(6u, group.size());
    const IconImage middle = image(24);
    const IconImage large = image(32);
    ASSERT_EQ(24, middle.width);
    ASSERT_EQ(32, large.width);
    EXPECT_GT(Opaque(middle, 0, 0, 24, 24).count, 24 * 24 / 8);
    const struct {
        const IconImage& drawn;
        int n;
    } enlargements[] = {{middle, 2}, {large, 2}, {large, 3}};
    for (const auto& e : enlargements) {
        SCOPED_TRACE(e.drawn.width * e.n);
        const IconImage enlarged = image(e.drawn.width * e.n);
        if (enlarged.width == 0) continue;
        EXPECT_EQ(32, enlarged.bitCount);
        ExpectEnlarged(e.drawn, enlarged, e.n);
    }
}

// A click swaps the spray can for the spraying can: the nozzle must stay
// where the pointer is, or the can would jump.
TEST_F(Images, SprayingCanKeepsTheNozzleWhereTheCanHadIt) {
    IconImage still = ReadImage(program, ReadGroup(program, IDC_SPRAY_CURSOR, true).at(0), true);
    IconImage spraying = ReadImage(program, ReadGroup(program, IDC_SPRAYING_CURSOR, true).at(0), true);
    EXPECT_EQ(still.hotspotX, spraying.hotspotX);
    EXPECT_EQ(still.hotspotY, spraying.hotspotY);
}

}  // namespace
