// sine_bar_scene.cpp - three colour bars waving under the framing picture.
#include <cmath>

#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"
#include "scenes2d/scenes2d.h"

// The float nearest 0.0174533 (degrees to radians). The phase sum and the products are
// formed in double and only the final x is rounded.
static const float BarDegreesToRadians = 0.0174533f;

int SineBarX(int amplitude, float angle, float step, int k, double factor, int base) {
    double phase = double(angle) + double(k) * double(step) * factor;
    double x = double(amplitude) * std::sin(double(BarDegreesToRadians) * phase) + double(base);
    return int(std::nearbyint(x));
}

// Plots the colour table as 480 identical rows (entry index = x) into the back buffer,
// never presented, and grabs 16-column strips of bars 1, 4 and 9 as bars A, B and C.
void BuildColourBars() {
    ClearBackBuffer(0);
    if (StartPaint(BackBufferTarget())) {
        for (int y = 0; y <= 479; y++) {
            for (int x = 0; x <= 479; x++) PutPixel(x, y, ColourBarTable[x]);
        }
        StopPaint();
    }
    const int bars[3] = {1, 4, 9};
    for (int n = 0; n < 3; n++) {
        int b = bars[n];
        GrabScreenRect(BarASprite + n, 16 * b, 4 * b, 16, 480 - 4 * b);
    }
}

// 128 copies of each bar, two rows apart, each shifted by the sine of its own phase; bar C
// over bar B over bar A. Bars A, B and C advance 2, 1 and 3 times SpinStep degrees per copy.
void DrawSineBarFrame(int centreX, int topY, int amplitude) {
    ClearBackBuffer(0);
    for (int k = 1; k <= 128; k++) {
        int y = topY + 2 * k;
        BlitOpaque(BarASprite, SineBarX(amplitude, SpinAngle, SpinStep, k, 2.0, centreX - 50), y);
        BlitOpaque(BarBSprite, SineBarX(amplitude, SpinAngle, SpinStep, k, 1.0, centreX + 50), y);
        BlitOpaque(BarCSprite, SineBarX(amplitude, SpinAngle, SpinStep, k, 3.0, centreX), y);
    }
    BlitKeyed(FrameSprite, 0, 0);
}

// 302 frames of the waving bars; the phase SpinAngle advances 3 degrees a frame. Releases
// the framing picture that the ring scene left loaded.
void SineBarScene() {
    BuildColourBars();
    int centreX = (640 - SpriteWidthOf(BarASprite)) / 2;
    int topY = (480 - SpriteHeightOf(BarASprite)) / 2 + 85;
    int amplitude = 80;
    int phaseStep = 3;
    SpinAngle = 0.0f;
    SpinStep = 2.0f;
    int32_t frameCounter = 0;
    bool done = false;
    do {
        DrawSineBarFrame(centreX, topY, amplitude);
        SpinAngle = float(SpinAngle + float(phaseStep));
        PresentFrame();
        if (frameCounter > 300) done = true;
        frameCounter = frameCounter + 1;
        if (EscapeReleased()) EndProgram();
    } while (!done);
    ReleaseSprite(BarASprite);
    ReleaseSprite(BarBSprite);
    ReleaseSprite(BarCSprite);
    ReleaseSprite(FrameSprite);
}
