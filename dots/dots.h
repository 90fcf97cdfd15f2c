// dots.h - the dot effects: the dot morph, the glyph raster and scroll path, the greetings
// scroller and the credits.
#pragma once

#include <cstdint>
#include <string>

// A picture of dots turning in 3D and flowing into a sphere.
void DotMorphScene();
void ComputeDotTargets(int shape);
void MorphDots();
void PlotDots();  // the caller has StartPaint open on the back buffer

// Characters 32..90 of the system font into GlyphCells; the scroll path into PathPoints.
void RasteriseGlyphs();
void BuildScrollPath(int form);  // 1: the greetings ring, 0: the credits band

void GreetingsScene();
void CreditsScene();

// ---------------------------------------------------------------------------------------
// Pieces of the scenes above, shared with their tests and benchmarks
// ---------------------------------------------------------------------------------------

// The dot morph's rotation angles ax, ay, az in radians (0 at start; PlotDots advances
// each by 0.01 before it plots).
extern float DotAngleX;
extern float DotAngleY;
extern float DotAngleZ;

// Sines and cosines of the three angles, each rounded to a 32-bit float.
struct DotRotation {
    float sa, ca;  // about the x axis
    float sb, cb;  // about the y axis
    float sc, cc;  // about the z axis
};
DotRotation RotationOf(float ax, float ay, float az);
// Rotates a model point about x, then y, then z, and projects it onto the 640 x 480
// screen (eye at z = 500, focal factor 480, centre (320, 240)).
void ProjectDot(const DotRotation &r, int x, int y, int z, int *sx, int *sy);

// The text the greetings scroller runs, and the three credits' titles and name lines.
extern const char *const GreetingsText;
extern const char *const CreditTitles[3];
extern const char *const CreditNameLines[3];

// Scene state, kept program-wide so that tests can watch a scene between its frames.
struct GreetingsState {
    int32_t position, columnOffset;
    int32_t ringX, ringStepX, ringY, ringStepY;
    int32_t pictureX, pictureStepX, pictureY, pictureStepY;
    int32_t revealHeight, revealCounter;
    int32_t done;
};
extern GreetingsState Greetings;

struct CreditsState {
    int32_t credit;
    int32_t breath, breathStep;
    int32_t titlePosition, titleColumnOffset;
    int32_t namePosition, nameShift;
    int32_t frameCounter;
    int32_t done;
};
extern CreditsState Credits;

// The scrollers' shared steps. FeedScrollColumn raises the column offset by one glyph
// column (moving to the next character after 26 columns; past the text's last character
// it starts again at 0 and yields 1), then puts that glyph column's even pixel rows into
// the z of the last path column. ShiftPathDots moves every dot value one path column
// toward index 0. Both do nothing when PathPointCount is not a usable path length.
int FeedScrollColumn(const std::string &text, int32_t *position, int32_t *columnOffset);
void ShiftPathDots();
// Draws a quad at every even path point holding a dot: at the point plus (addX, addY),
// clamped to 0..maxX and 0..maxY, then moved by (moveX, moveY). Inside a quad batch.
void DrawPathDots(int quad, int addX, int addY, int maxX, int maxY, int moveX, int moveY,
                  int alpha);
// The credits' name buffer (NameBufferSprite): 21 letter cells of the font strip
// (FontStripSprite) from name position on, shifted left by shift pixels; the buffer is
// drawn into, never cleared.
void DrawNameBuffer(const std::string &nameLine, int position, int shift);
// 1 when PathPointCount is a path length the scrollers can feed and shift.
int PathIsUsable();
// The credits' pictures: the title dot (as an 8 x 8 quad), the font strip, the background
// and the portrait, loaded into their sprites.
void LoadCreditsArt();
