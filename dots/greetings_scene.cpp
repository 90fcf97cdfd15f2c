// greetings_scene.cpp - the greetings text as dots around a ring, with a bouncing picture.
#include <string>

#include "assets/pictures.h"
#include "dots/dots.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

const char *const GreetingsText =
    " GREETS TO EVERYBODY AT THE TALVERSINK DEMO PARTY 2007   THANKS TO QUILMOR FOR PEPSIS,"
    " ZEL FOR ENDPART MUSIC     ";

GreetingsState Greetings = {};

namespace {

// A value that runs between low and high: its step turns at either end, then it moves.
void Bounce(int32_t *value, int32_t *step, int low, int high) {
    if (*value == low) *step = 2;
    if (*value == high) *step = -2;
    *value += *step;
}

}  // namespace

// The text enters at the ring's end (below right), one glyph column a frame, and runs
// counter-clockwise round to its start; the ring drifts, the picture bounces and is
// uncovered one row every 20 frames. 2938 frames: the text passes once.
void GreetingsScene() {
    std::string text = GreetingsText;
    LoadSpritePicture(GreetPictureSprite, PictureGreetPicture);
    GreetingsState &s = Greetings;
    s = {};
    s.ringStepX = -2;
    s.ringStepY = 2;
    s.pictureX = 480;
    s.pictureStepX = -2;
    s.pictureStepY = 2;
    LoadSpritePicture(GreetDotSprite, PictureGreetDot, TextureMode);
    MakeQuad(GreetDotQuad, GreetDotSprite);
    ResizeQuad(GreetDotQuad, 8, 8);

    do {
        // What a pass draws is shown by the next pass's flip.
        PresentFrame();
        ClearBackBuffer(0);

        // The text: one glyph column in at the end of the path, every dot one column on.
        if (FeedScrollColumn(text, &s.position, &s.columnOffset)) s.done = 1;
        ShiftPathDots();

        // The picture, uncovered from its top edge.
        SetSpriteClip(GreetPictureSprite, 0, 0, 160, s.revealHeight);
        BlitOpaque(GreetPictureSprite, s.pictureX, s.pictureY);
        s.revealCounter++;
        if (s.revealCounter == 20) {
            s.revealCounter = 0;
            if (s.revealHeight < 120) s.revealHeight++;
        }

        // The dots, added onto what lies beneath (one, destination alpha).
        BeginQuads();
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        DrawPathDots(GreetDotQuad, s.ringX, s.ringY, 620, 440, 0, 0, 200);
        EndQuads();

        Bounce(&s.ringX, &s.ringStepX, -300, 300);
        Bounce(&s.ringY, &s.ringStepY, -200, 200);
        Bounce(&s.pictureX, &s.pictureStepX, 0, 480);
        Bounce(&s.pictureY, &s.pictureStepY, 0, 360);

        if (EscapeReleased()) EndProgram();
    } while (s.done != 1);

    ClearBackBuffer(0);
    // The dot texture stays.
    ReleaseQuad(GreetDotQuad);
    ReleaseSprite(GreetPictureSprite);
}
