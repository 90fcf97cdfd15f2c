// ring_scene.cpp - two ring pictures interfering under the framing picture.
#include <cmath>

#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/slots.h"
#include "scenes2d/scenes2d.h"

// Degrees to radians with the float nearest pi / 180; the product is formed in double, so
// it is not rounded to float before the sine.
float SineDeg(float degrees) {
    const float DegreesToRadians = 0.017453292f;
    return float(std::sin(double(degrees) * double(DegreesToRadians)));
}

// A real screen coordinate to the nearest integer, ties to even (default rounding mode).
static int Nearest(double value) { return int(std::nearbyint(value)); }

// Both copies swing on sines of i with a 360-frame period; the vertical motion leads the
// horizontal one by 50 degrees. The opaque copy swings 50 across and 70 up and down, the
// keyed one 100 across and 10 up and down.
void RingPositions(int i, int *opaqueX, int *opaqueY, int *keyedX, int *keyedY) {
    float across = SineDeg(float(i));
    float upDown = SineDeg(float(i + 50));
    *opaqueX = Nearest(50.0 * across);
    *opaqueY = Nearest(70.0 * upDown);
    *keyedX = Nearest(100.0 * across);
    *keyedY = Nearest(10.0 * upDown);
}

// The framing picture keyed over everything, then its top 70 rows again opaque, so that
// its black pixels in that band cover the rings.
static void DrawFrameOverRings() {
    BlitKeyed(FrameSprite, 0, 0);
    SetSpriteClip(FrameSprite, 0, 0, 640, 70);
    BlitOpaque(FrameSprite, 0, 0);
    SetSpriteClip(FrameSprite, -1, -1, -1, -1);
}

void DrawRingFrame(int i) {
    int opaqueX, opaqueY, keyedX, keyedY;
    RingPositions(i, &opaqueX, &opaqueY, &keyedX, &keyedY);
    ClearBackBuffer(0);
    BlitOpaque(OpaqueRingsSprite, opaqueX, opaqueY);
    BlitKeyed(KeyedRingsSprite, keyedX, keyedY);
    DrawFrameOverRings();
}

// Fifteen near-white rings 10 pixels wide (outer radii 300, 280, ..., 20) with black rings
// between them, around a black disc of radius 10 at (320, 240); painted once, then
// copied.
static void PaintRings() {
    MakeSprite(OpaqueRingsSprite, 640, 480, 0);
    ClearBackBuffer(0);
    if (StartPaint(SpriteTarget(OpaqueRingsSprite))) {
        const uint32_t NearWhite = 250u + 250u * 256u + 250u * 65536u;
        for (int n = 300; n >= 20; n -= 20) {
            FillCircle(320, 240, n, NearWhite);
            FillCircle(320, 240, n - 10, 0);
        }
        StopPaint();
    }
    ClearBackBuffer(0);
    DuplicateSprite(OpaqueRingsSprite, KeyedRingsSprite);
}

// 502 frames of the two ring copies moving over each other; the framing picture stays
// loaded for the sine-bar scene.
void RingScene() {
    PaintRings();
    LoadSpritePicture(FrameSprite, PictureFrame, 0);
    int i = 0;  // angle counter; the vertical angle i + 50 is formed in RingPositions
    int32_t frameCounter = 0;
    bool done = false;
    do {
        DrawRingFrame(i);
        i = i + 1;
        if (frameCounter > 500) done = true;
        frameCounter = frameCounter + 1;
        PresentFrame();
        if (EscapeReleased()) EndProgram();
    } while (!done);
    ReleaseSprite(OpaqueRingsSprite);
    ReleaseSprite(KeyedRingsSprite);
}
