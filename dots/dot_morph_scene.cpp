// dot_morph_scene.cpp - a picture of dots turning in 3D and flowing into a sphere.
#include <cmath>

#include "assets/pictures.h"
#include "dots/dots.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

float DotAngleX = 0.0f;
float DotAngleY = 0.0f;
float DotAngleZ = 0.0f;

namespace {

constexpr int FirstDot = 1;            // dot 0 is filled but never moved or drawn
constexpr int LastDot = DotCount - 1;  // 3534
constexpr int SourceWidth = 51;
constexpr int SourceHeight = 59;

}  // namespace

// Fills the targets of dots 1..3534 with shape 1 (a sheet at z = 100) or shape 2 (a sphere
// of radius 100). Dot i sits at longitude t = i * 360 / 3534 taken as radians (about 57
// turns), and one random latitude a (also radians) is drawn per dot, in dot order.
void ComputeDotTargets(int shape) {
    if (shape != 1 && shape != 2) return;  // no other shape exists; nothing is drawn
    for (int i = FirstDot; i <= LastDot; i++) {
        double t = i * 360.0 / 3534.0;
        if (shape == 1) {
            int a = RandomUpTo(150);
            DotTarget[i][1] = (int32_t)std::nearbyint(std::cos((double)a) * std::cos(t) * 100.0);
            DotTarget[i][2] = a;
            DotTarget[i][3] = 100;
        } else {
            int a = RandomUpTo(1800);
            DotTarget[i][1] = (int32_t)std::nearbyint(std::cos((double)a) * std::cos(t) * 100.0);
            DotTarget[i][2] = (int32_t)std::nearbyint(std::cos((double)a) * std::sin(t) * 100.0);
            DotTarget[i][3] = (int32_t)std::nearbyint(std::sin((double)a) * 100.0);
        }
    }
}

// Moves each coordinate of dots 1..3534 one unit toward its target; the colour stays.
void MorphDots() {
    for (int i = FirstDot; i <= LastDot; i++) {
        for (int c = 1; c <= 3; c++) {
            if (DotCurrent[i][c] < DotTarget[i][c]) {
                DotCurrent[i][c]++;
            } else if (DotCurrent[i][c] > DotTarget[i][c]) {
                DotCurrent[i][c]--;
            }
        }
    }
}

DotRotation RotationOf(float ax, float ay, float az) {
    DotRotation r;
    r.sa = (float)std::sin((double)ax);
    r.ca = (float)std::cos((double)ax);
    r.sb = (float)std::sin((double)ay);
    r.cb = (float)std::cos((double)ay);
    r.sc = (float)std::sin((double)az);
    r.cc = (float)std::cos((double)az);
    return r;
}

// Each rotated coordinate is formed in double and rounded to a 32-bit float, and that float
// is what the next step uses. Model y grows upward, screen y downward.
void ProjectDot(const DotRotation &r, int x, int y, int z, int *sx, int *sy) {
    // about the x axis
    float y1 = (float)((double)y * r.ca - (double)z * r.sa);
    float z1 = (float)((double)y * r.sa + (double)z * r.ca);
    // about the y axis
    float x1 = (float)((double)x * r.cb - (double)z1 * r.sb);
    float z2 = (float)((double)x * r.sb + (double)z1 * r.cb);
    // about the z axis
    float x2 = (float)((double)x1 * r.cc - (double)y1 * r.sc);
    float y2 = (float)((double)x1 * r.sc + (double)y1 * r.cc);
    // perspective: the eye at z = 500 looking down the z axis, focal factor 480
    double depth = 500.0 - (double)z2;
    *sx = (int)std::nearbyint((double)x2 * 480.0 / depth + 320.0);
    *sy = (int)std::nearbyint(240.0 - (double)y2 * 480.0 / depth);
}

// Advances the angles and plots dots 1..3534 in dot order, one pixel each; a later dot
// overwrites an earlier one on the same pixel. Every coordinate stays within +-100
// (y up to 150), so every dot lands well inside the screen.
void PlotDots() {
    DotAngleX += 0.01f;
    DotAngleY += 0.01f;
    DotAngleZ += 0.01f;
    DotRotation r = RotationOf(DotAngleX, DotAngleY, DotAngleZ);
    for (int i = FirstDot; i <= LastDot; i++) {
        int sx, sy;
        ProjectDot(r, DotCurrent[i][1], DotCurrent[i][2], DotCurrent[i][3], &sx, &sy);
        PutPixel(sx, sy, (uint32_t)DotCurrent[i][4]);
    }
}

void DotMorphScene() {
    ComputeDotTargets(ShapeNumber);
    LoadSpritePicture(DotLogoSprite, PictureDotLogo);
    LoadImagePicture(DotSourceImage, PictureDotSource);

    // One dot per picture pixel, column by column, each column from its bottom row up:
    // dot = 59 * px + 58 - py. The picture lies in the plane z = 100, two units between
    // neighbours; its row 0 becomes model y = 0, so it stands upside down.
    ClearBackBuffer(0);
    StartPaint(BackBufferTarget());
    PaintPicture(DotSourceImage, 0, 0);
    int counter = 0;
    for (int px = 0; px < SourceWidth; px++) {
        for (int py = SourceHeight - 1; py >= 0; py--) {
            uint32_t colour = ReadPixel(px, py);
            int x = 2 * px - 100;
            int y = 2 * py;
            DotTarget[counter][1] = x;
            DotTarget[counter][2] = y;
            DotTarget[counter][3] = 100;
            DotCurrent[counter][1] = x;
            DotCurrent[counter][2] = y;
            DotCurrent[counter][3] = 100;
            DotCurrent[counter][4] = (int32_t)colour;
            counter++;
        }
    }
    StopPaint();
    ClearBackBuffer(0);  // the picture itself is never shown

    int frameCounter = 0;
    int total = 0;
    int done = 0;
    do {
        BlitOpaque(DotLogoSprite, 0, 380);
        StartPaint(BackBufferTarget());
        frameCounter++;
        // Pass 301: the cloud flows into the sphere. The change is made once: without the
        // shape test the counter would pass 300 again in pass 602 and ask for a shape 3.
        if (frameCounter > 300 && ShapeNumber < 2) {
            ShapeNumber++;
            ComputeDotTargets(ShapeNumber);
            frameCounter = 0;
        }
        MorphDots();
        PlotDots();
        StopPaint();
        PresentFrame();
        ClearBackBuffer(0);
        if (total > 700) done = 1;
        total++;
        if (EscapeReleased()) EndProgram();
    } while (done != 1);

    ReleaseSprite(DotLogoSprite);
    ReleaseImage(DotSourceImage);
}
