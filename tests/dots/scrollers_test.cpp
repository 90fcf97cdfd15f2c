// scrollers_test.cpp - the greetings and credits scrollers: feed, shift, breath, names, frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "assets/pictures.h"
#include "dot_test_display.h"
#include "dots/dots.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"
#include "tests/death_test_style.h"

namespace {

// Glyph cells that name themselves: the k = 0 and k = 2 cells of glyph column x of row g
// hold g * 100 + x + 1, every other cell 0. A dot value thus tells which column was fed.
float CellName(int row, int column) { return (float)(row * 100 + column + 1); }

void FillNamedGlyphCells() {
    std::memset(GlyphCells, 0, sizeof GlyphCells);
    for (int g = 0; g <= 58; g++) {
        for (int x = 0; x < 32; x++) {
            GlyphCells[g][32 * x] = (int32_t)CellName(g, x);
            GlyphCells[g][32 * x + 2] = (int32_t)CellName(g, x);
        }
    }
}

// Dot values of the path as a pass left them, by pass number.
std::map<int, std::vector<float>> Seen;
std::vector<int> Watched;
GreetingsState GreetingsSeen[3000];
CreditsState CreditsSeen[2000];
std::vector<uint32_t> NameBufferAtPass1, FontStripPixels;

void KeepPath(int pass) {
    for (int p : Watched) {
        if (p != pass) continue;
        std::vector<float> z(PathPointCapacity);
        for (int i = 0; i < PathPointCapacity; i++) z[i] = PathPoints[i].z;
        Seen[pass] = z;
    }
}

// The scrollers flip first in their pass: frame p + 1 is presented after pass p.
void WatchGreetings(int frames) {
    int pass = frames - 1;
    if (pass < 1) return;
    KeepPath(pass);
    if (pass < 3000) GreetingsSeen[pass] = Greetings;
}

std::vector<uint32_t> ReadSpritePixels(int slot) {
    std::vector<uint32_t> pixels;
    int w = SpriteWidthOf(slot), h = SpriteHeightOf(slot);
    if (!StartPaint(SpriteTarget(slot))) return pixels;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) pixels.push_back(ReadPixel(x, y));
    }
    StopPaint();
    return pixels;
}

void WatchCredits(int frames) {
    int pass = frames - 1;
    if (pass < 1) return;
    KeepPath(pass);
    if (pass < 2000) CreditsSeen[pass] = Credits;
    if (pass == 1) NameBufferAtPass1 = ReadSpritePixels(NameBufferSprite);
}

class Scrollers : public ::testing::Test {
  protected:
    void SetUp() override {
        Seen.clear();
        FillNamedGlyphCells();
        std::memset(PathPoints, 0, sizeof PathPoints);  // as the program starts
    }
};

int CountDots(const std::vector<float> &z, int count) {
    int dots = 0;
    for (int i = 0; i < count; i++) dots += z[i] != 0.0f;
    return dots;
}

TEST(ScrollerTexts, AreAsWritten) {
    EXPECT_EQ(std::strlen(GreetingsText), 113u);
    const size_t titles[] = {26, 35, 26}, names[] = {41, 99, 72};
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(std::strlen(CreditTitles[c]), titles[c]);
        EXPECT_EQ(std::strlen(CreditNameLines[c]), names[c]);
    }
}

TEST_F(Scrollers, GreetingsFeedsShiftsAndBounces) {
    const int g = 'G' - 32;  // "G" is fed once, as position 2: its column 0 in pass 52
    Watched = {1, 26, 52, 152, 390, 391};
    BuildScrollPath(1);
    const int n = PathPointCount;
    OpenTestDisplay(WatchGreetings);
    GreetingsScene();
    EXPECT_EQ(NullBackendFramesPresented(), 2938);
    EXPECT_EQ(Greetings.done, 1);

    // Which glyph column each pass fed: it sits at k = 2 of the last column.
    EXPECT_EQ(Seen[1][n - 30], CellName(0, 1));
    EXPECT_EQ(Seen[26][n - 30], CellName(0, 0));
    EXPECT_EQ(Seen[52][n - 30], CellName(g, 0));
    // The column just fed shows in the last column without its innermost dot, and again
    // in the column before it.
    EXPECT_EQ(Seen[52][n - 32], 0.0f);
    EXPECT_EQ(Seen[52][n - 64], CellName(g, 0));
    EXPECT_EQ(Seen[52][n - 62], CellName(g, 0));
    // j passes later it is drawn in path column 338 - j, and it is gone after 339.
    for (int j : {0, 100, 338}) {
        EXPECT_EQ(Seen[52 + j][32 * (338 - j)], CellName(g, 0)) << j;
        EXPECT_EQ(Seen[52 + j][32 * (338 - j) + 2], CellName(g, 0)) << j;
    }
    for (int i = 0; i < n; i++) ASSERT_NE(Seen[391][i], CellName(g, 0)) << i;
    // Odd points and the point past the path never hold a dot.
    for (int i = 1; i < n; i += 2) ASSERT_EQ(Seen[391][i], 0.0f);
    EXPECT_EQ(Seen[391][n], 0.0f);

    // The ring and the picture bounce; the picture is uncovered a row every 20 passes.
    // State after pass p, the value the next pass uses:
    const struct {
        int pass, ringX, ringY, pictureX, pictureY, reveal;
    } cases[] = {
        {1, -2, 2, 478, 2, 0},         {19, -38, 38, 442, 38, 0},      {20, -40, 40, 440, 40, 1},
        {100, -200, 200, 280, 200, 5}, {150, -300, 100, 180, 300, 7},  {240, -120, -80, 0, 240, 12},
        {2400, 0, 0, 480, 240, 120},   {2900, 200, 200, 440, 40, 120},
    };
    for (const auto &c : cases) {
        const GreetingsState &s = GreetingsSeen[c.pass];
        EXPECT_EQ(s.ringX, c.ringX) << c.pass;
        EXPECT_EQ(s.ringY, c.ringY) << c.pass;
        EXPECT_EQ(s.pictureX, c.pictureX) << c.pass;
        EXPECT_EQ(s.pictureY, c.pictureY) << c.pass;
        EXPECT_EQ(s.revealHeight, c.reveal) << c.pass;
    }
}

TEST_F(Scrollers, CreditsBreatheScrollAndSwitch) {
    const int c = 'C' - 32;  // "CODING" begins at position 2 of title 0: column 0 in pass 52
    Watched = {52, 231, 352, 599, 600, 601};
    BuildScrollPath(0);
    const int n = PathPointCount;
    FontStripPixels.clear();
    ASSERT_NE(LoadSpritePicture(200, PictureFontStrip), 0);
    FontStripPixels = ReadSpritePixels(200);
    ReleaseSprite(200);
    ASSERT_EQ(FontStripPixels.size(), 1777u * 48u);
    OpenTestDisplay(WatchCredits);
    CreditsScene();
    EXPECT_EQ(NullBackendFramesPresented(), 1800);

    // The breath: 18 in pass 1, 200 in pass 92, 16 in pass 184.
    EXPECT_EQ(CreditsSeen[1].breath, 18);
    EXPECT_EQ(CreditsSeen[92].breath, 200);
    EXPECT_EQ(CreditsSeen[184].breath, 16);
    EXPECT_EQ(CreditsSeen[601].breath, 114);  // it goes on unbroken

    // A title column fed in pass p lies in column 359 - i in pass p + i.
    for (int i : {0, 179, 300}) {
        EXPECT_EQ(Seen[52 + i][32 * (359 - i)], CellName(c, 0)) << i;
        EXPECT_EQ(Seen[52 + i][32 * (359 - i) + 2], CellName(c, 0)) << i;
    }
    // The switch at the end of pass 600 empties the band; pass 601 feeds the next title's
    // column 1.
    EXPECT_GT(CountDots(Seen[599], n), 300);
    EXPECT_EQ(CountDots(Seen[600], n + 1), 0);
    EXPECT_EQ(CreditsSeen[600].credit, 1);
    EXPECT_EQ(CreditsSeen[600].nameShift, 0);
    EXPECT_EQ(CreditsSeen[600].titlePosition, 0);
    EXPECT_EQ(CountDots(Seen[601], n), 3);
    EXPECT_EQ(Seen[601][n - 30], CellName(0, 1));
    EXPECT_EQ(Seen[601][n - 64], CellName(0, 1));
    EXPECT_EQ(Seen[601][n - 62], CellName(0, 1));

    // Pass 1: shift 3, cells drawn at x = -3, 45, 93, ...: blank, blank, "b", "r", ...
    ASSERT_EQ(NameBufferAtPass1.size(), 688u * 48u);
    const std::string line = CreditNameLines[0];
    int letterPixels = 0;
    for (int x = 0; x < 688; x++) {
        int l = (x + 3) / 48;
        int code = l <= 1 ? line[0] : line[l - 1];
        int cell = code == ' ' ? 36 : code - 'a';
        int sx = 48 * cell + x - (48 * l - 3);
        for (int y = 0; y < 48; y++) {
            uint32_t expected = FontStripPixels[y * 1777 + sx];
            ASSERT_EQ(NameBufferAtPass1[y * 688 + x], expected) << x << "," << y;
            letterPixels += expected != 0;
        }
    }
    EXPECT_GT(letterPixels, 100);
}

TEST_F(Scrollers, FeedOnAnUnusablePathDoesNothing) {
    PathPointCount = 0;
    int32_t position = 0, offset = 0;
    std::string text = " AB";
    PathPoints[0].z = 5.0f;
    EXPECT_EQ(FeedScrollColumn(text, &position, &offset), 0);
    ShiftPathDots();
    EXPECT_EQ(offset, 32);
    EXPECT_EQ(PathPoints[0].z, 5.0f);
    PathPointCount = PathPointCapacity;  // the shift would read past the array
    EXPECT_EQ(PathIsUsable(), 0);
    PathPointCount = 10880;
    EXPECT_EQ(PathIsUsable(), 1);
}

// Dots are drawn at even points only, clamped into the screen before they are moved.
TEST_F(Scrollers, DrawPathDotsClampsAndSkipsOddPoints) {
    OpenTestDisplay();
    ASSERT_NE(LoadSpritePicture(GreetDotSprite, PictureGreetDot, TextureMode), 0);
    ASSERT_NE(MakeQuad(GreetDotQuad, GreetDotSprite), 0);
    ResizeQuad(GreetDotQuad, 8, 8);
    PathPointCount = 64;
    const struct {
        int index;
        float x, y;
        int addX, addY;
        int atX, atY;
    } cases[] = {
        {0, -50, 100, 0, 0, 0, 100},    // left of the screen: x = 0
        {2, 700, 500, 0, 0, 620, 440},  // beyond 620 and 440
        {4, 300, 30, 10, -60, 310, 0},  // the offset takes it above the top
        {6, 200, 200, -2, 2, 198, 202},
    };
    for (const auto &c : cases) PathPoints[c.index] = {c.x, c.y, 255.0f};
    PathPoints[9] = {100, 300, 255.0f};  // odd: never drawn
    for (const auto &c : cases) {
        ClearBackBuffer(0);
        BeginQuads();
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        for (const auto &other : cases)
            PathPoints[other.index].z = other.index == c.index ? 255.0f : 0.0f;
        DrawPathDots(GreetDotQuad, c.addX, c.addY, 620, 440, 0, 0, 200);
        EndQuads();
        ASSERT_NE(StartPaint(BackBufferTarget()), 0);
        int lit = 0, litInside = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                if (ReadPixel(x, y) == 0) continue;
                lit++;
                litInside += x >= c.atX && x < c.atX + 8 && y >= c.atY && y < c.atY + 8;
            }
        }
        StopPaint();
        EXPECT_GT(lit, 10) << c.index;
        EXPECT_EQ(litInside, lit) << c.index;  // all of it in the 8 x 8 square at (atX, atY)
    }
    ReleaseQuad(GreetDotQuad);
}

// Escape released ends the program from inside a scene: watched in a child process.
void PressEscapeAt10(int frames) {
    if (frames == 10) NullBackendSetKey(KeyEscape, 1);
    if (frames == 11) NullBackendSetKey(KeyEscape, 0);
}

void ReportEnd() {
    std::fprintf(stderr, "ended after %d frames\n", NullBackendFramesPresented());
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(ScrollersDeathTest, EscapeReleasedEndsTheProgram) {
    ChooseDeathTestStyle();
    BuildScrollPath(1);
    EXPECT_EXIT(
        {
            OpenTestDisplay(PressEscapeAt10);
            SetEndProgramHandler(ReportEnd);
            GreetingsScene();
        },
        ::testing::ExitedWithCode(0), "ended after 11 frames");
    BuildScrollPath(0);
    EXPECT_EXIT(
        {
            OpenTestDisplay(PressEscapeAt10);
            SetEndProgramHandler(ReportEnd);
            CreditsScene();
        },
        ::testing::ExitedWithCode(0), "ended after 11 frames");
}

}  // namespace
