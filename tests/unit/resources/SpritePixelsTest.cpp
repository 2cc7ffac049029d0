// The pixel art as the program paints it at factors 1 to 3: every pixel of
// the image shown is an N x N block of exactly the colour that the icon in
// Scurrik.exe holds there, and every transparent pixel exactly the key
// colour: nearest-neighbour, nothing filtered, nothing of the picture cut
// off or shifted. At factor 1 this holds whatever the system's icon size
// (64 pixels at 200 %, where a stretched icon would show only a quarter).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "IconData.h"
#include "Rendered.h"
#include "res/resource.h"
#include "sim/Scurrik.h"
#include "ui/PixelArt.h"
#include "ui/Sprites.h"
#include "ui/Transparency.h"

namespace {

constexpr std::uint32_t Key = 0x00FF00FFu;  // TransparentKey, as 0xRRGGBB
static_assert(TransparentKey == 0x00FF00FF, "the key is magenta either way round");

struct Pose {
    const char* name;
    ScurrikState state;
    std::uint32_t tickCount;
    std::int32_t frame;
    std::int32_t pauseTicks;
};

const Pose Poses[] = {
    {"walking f0", ScurrikState::Walking, 0, 0, 0},  {"walking f1", ScurrikState::Walking, 1, 0, 0},
    {"standing f0", ScurrikState::Walking, 0, 0, 3}, {"standing f1", ScurrikState::Walking, 1, 0, 3},
    {"flying", ScurrikState::Flying, 0, 0, 0},       {"stricken", ScurrikState::Stricken, 1, 0, 0},
    {"dying f0", ScurrikState::Dying, 0, 0, 0},      {"dying f1", ScurrikState::Dying, 0, 1, 0},
    {"squashed", ScurrikState::Squashed, 0, 0, 0},
};

// The first pixel of the picture that differs from the icon's own pixel
// scaled by the factor, as "(x, y): got ..., want ..."; empty when none does.
std::string FirstDifference(const Rendered& shown, const IconImage& image, int dx, int dy, int factor) {
    for (int y = 0; y < shown.side; ++y) {
        for (int x = 0; x < shown.side; ++x) {
            const int ix = x / factor - dx;
            const int iy = y / factor - dy;
            const std::uint32_t want = image.Opaque(ix, iy) ? image.Colour(ix, iy) : Key;
            if (shown.At(x, y) != want) {
                char text[96];
                wsprintfA(text, "(%d, %d): got %06X, want %06X", x, y, shown.At(x, y), want);
                return text;
            }
        }
    }
    return {};
}

IconImage IconOf(WORD id) {
    const std::vector<GroupEntry> group = ReadGroup(ProgramFile(), id, false);
    if (group.size() != 1) return {};
    return ReadImage(ProgramFile(), group[0], false);
}

class SpritePixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(nullptr, ProgramFile()) << "Scurrik.exe not found next to the test";
        LoadSprites(ProgramFile());
    }
    void TearDown() override {
        record.state.Exchange(ScurrikState::Unborn);
        record.adult = 0;
        record.direction = 0;
        record.tickCount = 0;
        record.frame = 0;
        record.pauseTicks = 0;
        record.scale = 0;
    }
    Scurrik& record = ScurrikTable[0];
};

TEST_F(SpritePixels, EveryCreaturePixelIsAnNByNBlockOfTheIconsColourOrTheKey) {
    int checked = 0;
    for (int factor : {1, 2, 3}) {
        for (int adult : {0, 1}) {
            for (int heading = 0; heading < 8; ++heading) {
                for (const Pose& pose : Poses) {
                    record.state.Exchange(pose.state);
                    record.adult = adult;
                    record.direction = heading;
                    record.tickCount = pose.tickCount;
                    record.frame = pose.frame;
                    record.pauseTicks = pose.pauseTicks;
                    record.scale = factor;
                    const SpriteChoice sprite = ChooseSprite(record);
                    ASSERT_NE(nullptr, sprite.icon) << "icon " << sprite.id;
                    const IconImage image = IconOf(sprite.id);
                    ASSERT_EQ(ArtSize, image.width) << "icon " << sprite.id;
                    const int side = (adult ? 25 : 16) * factor;
                    const Rendered shown = RenderCreature(record, side);
                    ASSERT_EQ(side, shown.side);
                    EXPECT_EQ("", FirstDifference(shown, image, sprite.dx, sprite.dy, factor))
                        << (adult ? "adult " : "young ") << pose.name << ", heading " << heading
                        << ", factor " << factor << ", icon " << sprite.id;
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(3 * 2 * 8 * 9, checked);
}

// The picture a creature's worker hands to the system, pixel by pixel
// against the icon's mask at 100 % and 200 %: wholly opaque where the mask
// is clear, with the icon's colour and never the key colour; where it is
// set, nothing at all (all four bytes 0 in a premultiplied picture: no
// fringe of colour, no half-transparent edge).
TEST_F(SpritePixels, EveryCreaturePixelIsOpaqueOrNothingAsTheIconsMaskSays) {
    int checked = 0;
    for (int factor : {1, 2}) {
        for (int adult : {0, 1}) {
            for (int heading = 0; heading < 8; ++heading) {
                for (const Pose& pose : Poses) {
                    record.state.Exchange(pose.state);
                    record.adult = adult;
                    record.direction = heading;
                    record.tickCount = pose.tickCount;
                    record.frame = pose.frame;
                    record.pauseTicks = pose.pauseTicks;
                    record.scale = factor;
                    const SpriteChoice sprite = ChooseSprite(record);
                    const IconImage image = IconOf(sprite.id);
                    ASSERT_EQ(ArtSize, image.width) << "icon " << sprite.id;
                    const int side = (adult ? 25 : 16) * factor;
                    const Rendered shown = RenderCreature(record, side);
                    ASSERT_EQ(static_cast<size_t>(side * side), shown.premultiplied.size());
                    int opaque = 0;
                    for (int y = 0; y < side; ++y) {
                        for (int x = 0; x < side; ++x) {
                            const int ix = x / factor - sprite.dx;
                            const int iy = y / factor - sprite.dy;
                            const std::uint32_t p =
                                shown.premultiplied[static_cast<size_t>(y * side + x)];
                            SCOPED_TRACE(testing::Message() << "icon " << sprite.id << ", factor "
                                                            << factor << ", pixel " << x << ", " << y);
                            if (image.Opaque(ix, iy)) {
                                ++opaque;
                                ASSERT_EQ(0xFFu, p >> 24) << "opaque";
                                ASSERT_EQ(image.Colour(ix, iy), p & 0x00FFFFFFu);
                                ASSERT_NE(Key, p & 0x00FFFFFFu) << "no key colour";
                            } else {
                                ASSERT_EQ(0u, p) << "transparent, premultiplied: nothing";
                            }
                        }
                    }
                    EXPECT_GT(opaque, 0) << "icon " << sprite.id;
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(2 * 2 * 8 * 9, checked);
}

TEST_F(SpritePixels, TheEggAndTheBreadAreDrawnByWholePixelsToo) {
    const struct {
        WORD id;
        int side;
    } props[] = {{IDI_EGG, 16}, {IDI_BREAD, 23}};
    for (const auto& prop : props) {
        const HICON icon = LoadArt(ProgramFile(), prop.id);
        ASSERT_NE(nullptr, icon);
        const IconImage image = IconOf(prop.id);
        ASSERT_EQ(ArtSize, image.width);
        for (int factor : {1, 2, 3}) {
            const Rendered shown = RenderArt(icon, prop.side * factor, factor);
            EXPECT_EQ("", FirstDifference(shown, image, 0, 0, factor))
                << "icon " << prop.id << ", factor " << factor;
        }
    }
}

// Nothing (the key colour, as the test reads a transparent pixel) where the
// window is larger than the picture it shows.
TEST_F(SpritePixels, AWindowLargerThanItsPictureShowsTheKeyBeyondIt) {
    record.state.Exchange(ScurrikState::Walking);
    record.adult = 0;
    record.direction = 4;  // the bottom-right quadrant: 16 pixels of the icon to its right and bottom edge
    record.scale = 2;
    const Rendered shown = RenderCreature(record, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 32; x < 50; ++x) ASSERT_EQ(Key, shown.At(x, y)) << x << ", " << y;
    }
}

}  // namespace
