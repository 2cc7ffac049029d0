// A creature sees through the window manager: it asks which window lies at
// its centre point, or at its head and tail. On Windows a colour-keyed
// window is hit only where it is drawn, so every such point must lie on an
// opaque pixel of the sprite the creature shows while it probes (walking,
// standing or flying, young or grown, in every heading): else the probe
// would see the window below instead of the creature's own and take the
// creature for covered. Read from the images compiled into Scurrik.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include "IconData.h"
#include "Rendered.h"
#include "sim/Lengths.h"
#include "sim/ProbePoints.h"
#include "sim/Scurrik.h"
#include "ui/Sprites.h"

namespace {

struct Pose {
    const char* name;
    ScurrikState state;
    std::uint32_t tickCount;  // the walking frame
    std::int32_t pauseTicks;  // standing
};

const Pose ProbingPoses[] = {
    {"walking f0", ScurrikState::Walking, 0, 0},
    {"walking f1", ScurrikState::Walking, 1, 0},
    {"standing f0", ScurrikState::Walking, 0, 3},
    {"standing f1", ScurrikState::Walking, 1, 3},
    {"flying", ScurrikState::Flying, 0, 0},
};

TEST(ProbePoints, LieOnTheArtworkOfEverySpriteShownWhileTheCreatureProbes) {
    ASSERT_NE(nullptr, ProgramFile()) << "Scurrik.exe not found next to the test";
    Scurrik& record = ScurrikTable[0];
    int checked = 0;
    for (int adult : {1, 0}) {
        for (int heading = 0; heading < 8; ++heading) {
            for (const Pose& pose : ProbingPoses) {
                record.state.Exchange(pose.state);
                record.adult = adult;
                record.direction = heading;
                record.tickCount = pose.tickCount;
                record.pauseTicks = pose.pauseTicks;
                const SpriteChoice sprite = ChooseSprite(record);
                const std::vector<GroupEntry> group = ReadGroup(ProgramFile(), sprite.id, false);
                ASSERT_EQ(1u, group.size()) << "icon " << sprite.id;
                const IconImage image = ReadImage(ProgramFile(), group[0], false);
                ASSERT_EQ(32, image.width) << "icon " << sprite.id;
                const struct {
                    const char* name;
                    Offset point;
                } points[] = {
                    {"centre", adult ? CentreAdult : CentreYoung},
                    {"tail", adult ? TailPointsAdult[heading] : TailPointsYoung[heading]},
                };
                for (const auto& p : points) {
                    // The window's pixel (dx, dy) shows the icon's pixel
                    // (dx - offset), the icon being drawn at the offset.
                    const int x = p.point.dx - sprite.dx;
                    const int y = p.point.dy - sprite.dy;
                    ASSERT_TRUE(x >= 0 && x < 32 && y >= 0 && y < 32);
                    EXPECT_TRUE(image.Opaque(x, y))
                        << (adult ? "adult " : "young ") << pose.name << ", heading " << heading
                        << ": the " << p.name << " point (" << p.point.dx << ", " << p.point.dy
                        << ") is transparent in icon " << sprite.id;
                    ++checked;
                }
            }
        }
    }
    record.state.Exchange(ScurrikState::Unborn);
    record.adult = 0;
    record.direction = 0;
    record.tickCount = 0;
    record.pauseTicks = 0;
    EXPECT_EQ(2 * 8 * 5 * 2, checked);
}

// The same points at factors 1 to 3, in pixels as the creature probes them,
// on the picture as the program paints it there: never the key colour.
TEST(ProbePoints, LieOnTheArtworkAsItIsShownAtEveryFactor) {
    ASSERT_NE(nullptr, ProgramFile()) << "Scurrik.exe not found next to the test";
    LoadSprites(ProgramFile());
    Scurrik& record = ScurrikTable[0];
    int checked = 0;
    for (int factor : {1, 2, 3}) {
        for (int adult : {1, 0}) {
            for (int heading = 0; heading < 8; ++heading) {
                for (const Pose& pose : ProbingPoses) {
                    record.state.Exchange(pose.state);
                    record.adult = adult;
                    record.direction = heading;
                    record.tickCount = pose.tickCount;
                    record.pauseTicks = pose.pauseTicks;
                    record.scale = factor;
                    const int side = ToPixels(adult ? AdultSize : YoungSize, factor);
                    const Rendered shown = RenderCreature(record, side);
                    ASSERT_EQ(side, shown.side);
                    const struct {
                        const char* name;
                        Offset point;
                    } points[] = {
                        {"centre", adult ? CentreAdult : CentreYoung},
                        {"tail", adult ? TailPointsAdult[heading] : TailPointsYoung[heading]},
                    };
                    for (const auto& p : points) {
                        const Offset at = record.Pixels(p.point);
                        ASSERT_TRUE(at.dx >= 0 && at.dx < side && at.dy >= 0 && at.dy < side);
                        EXPECT_NE(0x00FF00FFu, shown.At(at.dx, at.dy))
                            << (adult ? "adult " : "young ") << pose.name << ", heading " << heading
                            << ", factor " << factor << ": the " << p.name << " point (" << at.dx
                            << ", " << at.dy << ") shows the key colour";
                        ++checked;
                    }
                }
            }
        }
    }
    record.state.Exchange(ScurrikState::Unborn);
    record.adult = 0;
    record.direction = 0;
    record.tickCount = 0;
    record.pauseTicks = 0;
    record.scale = 0;
    EXPECT_EQ(3 * 2 * 8 * 5 * 2, checked);
}

}  // namespace
