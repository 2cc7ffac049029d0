// The real program at a display scale of 100 to 300 %: the prefix's
// LogPixels, which every process started afterwards reads (Wine gives all
// monitors that one scale). Its creature, egg and bread windows are 16N, 25N,
// 16N and 23N pixels for the whole-pixel factor N of the scale, and on the
// screen every pixel of them is part of an N x N block of one colour with no
// key colour showing: the art drawn whole, by whole pixels.
#include <string>
#include <vector>

#include "Fixture.h"

namespace e2e {
namespace {

const char DesktopKey[] = "Control Panel\\Desktop";

struct ScaleCase {
    DWORD dpi;
    int factor;
    bool adult;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.dpi << " dpi, " << (c.adult ? "adult" : "young");
}

class DisplayScale : public ProgramTest, public ::testing::WithParamInterface<ScaleCase> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, nullptr, 0,
                                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr));
        DWORD size = sizeof saved;
        hadValue = RegQueryValueExA(key, "LogPixels", nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&saved), &size) == ERROR_SUCCESS;
        const DWORD dpi = GetParam().dpi;
        RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
        RegCloseKey(key);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, DesktopKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
        if (hadValue) {
            RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved),
                           sizeof saved);
        } else {
            RegDeleteValueA(key, "LogPixels");
        }
        RegCloseKey(key);
    }

    // The rectangles of the program's other visible windows (creatures, the
    // egg, the bread) that overlap the window.
    static std::vector<RECT> Overlapping(HWND window) {
        const RECT own = WindowRect(window);
        std::vector<HWND> others = {EggWindow(), BreadWindow()};
        for (int i : VisibleCreatures()) others.push_back(CreatureWindow(i));
        std::vector<RECT> found;
        for (HWND other : others) {
            RECT overlap = {};
            const RECT r = WindowRect(other);
            if (other != window && Visible(other) && IntersectRect(&overlap, &own, &r)) found.push_back(r);
        }
        return found;
    }

    // The window as the screen shows it, with what of the program's other
    // windows overlapped it a moment before or after (those pixels are not
    // its own). Taken only while it stands still (the same rectangle before
    // and after) with at most a quarter of it overlapped: empty otherwise.
    struct Picture {
        ScreenImage image;
        std::vector<RECT> others;
    };
    static Picture StillPicture(HWND window) {
        Picture picture;
        const RECT before = WindowRect(window);
        if (!Visible(window)) return {};
        picture.others = Overlapping(window);
        Pause(150);
        picture.image = CaptureScreen(before);
        const RECT after = WindowRect(window);
        if (!EqualRect(&before, &after) || !Visible(window)) return {};
        for (const RECT& r : Overlapping(window)) picture.others.push_back(r);
        int covered = 0;
        for (int y = before.top; y < before.bottom; ++y) {
            for (int x = before.left; x < before.right; ++x) covered += Covered(picture, x, y) ? 1 : 0;
        }
        const int area = (before.right - before.left) * (before.bottom - before.top);
        if (covered * 4 > area) return {};
        return picture;
    }

    static bool Covered(const Picture& picture, int x, int y) {
        const POINT p = {x, y};
        for (const RECT& r : picture.others) {
            if (PtInRect(&r, p)) return true;
        }
        return false;
    }

    // "" when, of the window's own pixels, every N x N block counted from the
    // window's corner is one colour, none is the key colour, and some differ
    // from the desktop's colour; else what is wrong.
    static std::string Check(const Picture& picture, int factor, COLORREF desktop) {
        const ScreenImage& image = picture.image;
        int drawn = 0;
        for (int y = image.rect.top; y < image.rect.bottom; ++y) {
            for (int x = image.rect.left; x < image.rect.right; ++x) {
                const int bx = x - (x - image.rect.left) % factor;
                const int by = y - (y - image.rect.top) % factor;
                if (Covered(picture, x, y) || Covered(picture, bx, by)) continue;
                const std::string at = std::to_string(x - image.rect.left) + ", " +
                                       std::to_string(y - image.rect.top);
                const COLORREF c = image.At(x, y);
                if (c == KeyColour) return "the key colour shows at " + at;
                if (c != image.At(bx, by)) return "pixel " + at + " differs from its block's first pixel";
                if (c != desktop) ++drawn;
            }
        }
        if (drawn < 10 * factor * factor) return "hardly anything drawn";
        return "";
    }

    DWORD saved = 0;  // the prefix's own LogPixels, if it had one
    bool hadValue = false;
};

TEST_P(DisplayScale, WindowsHaveTheSizeOfTheFactorAndShowTheArtByWholePixels) {
    const ScaleCase c = GetParam();
    const int n = c.factor;
    // The props first, in a run of their own with no creature: twenty
    // creatures hatch on the egg and may keep it covered for as long as
    // any wait.
    PutDword("NumberOfScurrik", 0);
    PutDword("Interval", 1000);
    PutText("Adult", c.adult ? "Yes" : "No");
    PutText("FlyOverWindow", "No");
    ASSERT_NO_FATAL_FAILURE(StartReady());

    RECT egg = WindowRect(EggWindow());
    RECT bread = WindowRect(BreadWindow());
    // The props lie where the program's random draws put them. Where they
    // lie on each other (or nearly), the bread is dragged clear first, so
    // that each can be pictured whole and the desktop sampled beside them.
    const auto apart = [&] {
        egg = WindowRect(EggWindow());
        bread = WindowRect(BreadWindow());
        RECT around = egg;
        InflateRect(&around, 8 * n, 8 * n);
        RECT overlap = {};
        return !IntersectRect(&overlap, &around, &bread);
    };
    if (!apart()) {
        const POINT from = {(bread.left + bread.right) / 2, (bread.top + bread.bottom) / 2};
        const LONG shift = from.x < GetSystemMetrics(SM_CXSCREEN) / 2 ? 120 * n : -120 * n;
        Drag(from, POINT{from.x + shift, from.y});
        ASSERT_TRUE(WaitFor(apart, 10000)) << "the props dragged apart";
    }
    EXPECT_EQ(16 * n, egg.right - egg.left);
    EXPECT_EQ(16 * n, egg.bottom - egg.top);
    EXPECT_EQ(23 * n, bread.right - bread.left);
    EXPECT_EQ(23 * n, bread.bottom - bread.top);
    // What the desktop shows where nothing of the program is.
    const COLORREF desktop = ScreenPixel(bread.right + 3 * n, bread.bottom + 3 * n);
    for (HWND prop : {EggWindow(), BreadWindow()}) {
        Picture picture;
        ASSERT_TRUE(WaitFor([&] { return !(picture = StillPicture(prop)).image.pixels.empty(); }, 60000))
            << "the prop standing still for a picture";
        EXPECT_EQ("", Check(picture, n, desktop)) << (prop == EggWindow() ? "egg" : "bread");
    }
    program.Kill();
    KillAllCopies();

    PutDword("NumberOfScurrik", 20);
    ASSERT_NO_FATAL_FAILURE(StartReady());
    ASSERT_TRUE(WaitFor([] { return VisibleCreatures().size() >= 3; }, 60000)) << "three creatures out";
    const int side = (c.adult ? 25 : 16) * n;
    for (int i : VisibleCreatures()) {
        const RECT r = WindowRect(CreatureWindow(i));
        EXPECT_EQ(side, r.right - r.left) << "creature " << i;
        EXPECT_EQ(side, r.bottom - r.top) << "creature " << i;
    }

    // Three pictures of creatures that stand still while they are taken
    // (each moves about once a second), mostly uncovered.
    int pictures = 0;
    const DWORD start = GetTickCount();
    while (pictures < 3 && GetTickCount() - start < 60000) {
        for (int i : VisibleCreatures()) {
            const Picture picture = StillPicture(CreatureWindow(i));
            if (picture.image.pixels.empty()) continue;
            EXPECT_EQ(side, picture.image.rect.right - picture.image.rect.left);
            EXPECT_EQ("", Check(picture, n, desktop)) << "creature " << i;
            if (++pictures == 3) break;
        }
    }
    EXPECT_EQ(3, pictures) << "three creatures stood still for a picture";
}

INSTANTIATE_TEST_SUITE_P(Scales, DisplayScale,
                         ::testing::Values(ScaleCase{96, 1, false}, ScaleCase{96, 1, true},
                                           ScaleCase{144, 2, true}, ScaleCase{192, 2, false},
                                           ScaleCase{192, 2, true}, ScaleCase{288, 3, false}));

}  // namespace
}  // namespace e2e
