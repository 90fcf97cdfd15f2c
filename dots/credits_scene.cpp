// credits_scene.cpp - three credits: dot titles and a breathing line of names.
#include <string>

#include "assets/pictures.h"
#include "dots/dots.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

const char *const CreditTitles[3] = {
    " CODING       CODING      ",
    " GRAPHICS         GRAPHICS         ",
    " MUSICS       MUSICS      ",
};

const char *const CreditNameLines[3] = {
    " brimsel brimsel brimsel brimsel brimsel ",
    // One line, split only to fit here.
    (" quend   movak   tolse   ferolt   quend   movak   tolse   ferolt   quend   movak   tolse"
     "   ferolt  "),
    " jub   zel   jub   zel   jub   zel   jub   zel   jub   zel   jub   zel  ",
};

CreditsState Credits = {};

namespace {

// The font strip holds 37 letter cells of 48 x 48 (a..z, then the blank cell 36); the
// name buffer, a 688 x 48 texture sprite, takes 21 of them.
constexpr int CellSize = 48;
constexpr int BufferCells = 21;
constexpr int FramesPerCredit = 600;
constexpr int BandPoints = 11552;  // the 361 columns of the credits band

// The strip cell of a name-line character: a..z are cells 0..25, a space the blank cell
// 36. Anything else (the empty text past the line's end gives code 0) names a cell
// outside the strip, whose blit draws nothing.
int NameCellOf(int code) { return code == 32 ? 36 : code - 97; }

}  // namespace

// Cells start at x = -shift and are drawn through the strip's clip; cells 16..20 fall
// wholly outside the buffer and are cut away. The buffer is not cleared, so where a cell
// draws nothing it keeps what earlier frames left.
void DrawNameBuffer(const std::string &nameLine, int position, int shift) {
    RedirectDisplay(NameBufferSprite);
    for (int l = 0; l < BufferCells; l++) {
        int cell = NameCellOf(CharCode(Substring(nameLine, position + l, 1)));
        SetSpriteClip(FontStripSprite, CellSize * cell, 0, CellSize, CellSize);
        BlitOpaque(FontStripSprite, CellSize * l - shift, 0);
    }
    MakeQuad(NameQuad, NameBufferSprite);
    RedirectDisplay(-1);
}

void LoadCreditsArt() {
    LoadSpritePicture(TitleDotSprite, PictureTitleDot, TextureMode);
    MakeQuad(TitleDotQuad, TitleDotSprite);
    ResizeQuad(TitleDotQuad, 8, 8);
    LoadSpritePicture(FontStripSprite, PictureFontStrip);
    LoadSpritePicture(CreditsBackgroundSprite, PictureCreditsBackground);
    LoadSpritePicture(CreditsPortraitSprite, PictureCreditsPortrait);
}

// Three credits of 600 frames: the title runs as dots along the band above the names,
// the name line scrolls 3 pixels a frame inside its buffer, and the buffer is drawn as a
// quad whose height breathes between 16 and 200 about y = 330.
void CreditsScene() {
    if (!MakeSprite(NameBufferSprite, 688, 48, TextureMode)) {
        ShowMessageBox("scrbuf", 0);
        EndProgram();
    }
    std::string titles[3] = {CreditTitles[0], CreditTitles[1], CreditTitles[2]};
    std::string names[3] = {CreditNameLines[0], CreditNameLines[1], CreditNameLines[2]};
    CreditsState &s = Credits;
    s = {};
    s.breath = 16;
    LoadCreditsArt();
    s.breathStep = -2;

    do {
        int c = s.credit;
        PresentFrame();
        ClearBackBuffer(0);
        BlitOpaque(CreditsBackgroundSprite, 0, 0);

        // The title: one glyph column in at the band's end, every dot one column on.
        FeedScrollColumn(titles[c], &s.titlePosition, &s.titleColumnOffset);
        ShiftPathDots();

        // The name line, 3 pixels further left; a whole cell on moves to the next letter.
        s.nameShift += 3;
        if (s.nameShift >= CellSize) {
            s.nameShift = 0;
            s.namePosition++;
        }
        DrawNameBuffer(names[c], s.namePosition, s.nameShift);

        // The breath: 18, 20, ..., 200, 198, ..., 16, 18, ...
        if (s.breath == 200) s.breathStep = -2;
        if (s.breath == 16) s.breathStep = 2;
        s.breath += s.breathStep;

        // Title dots under BeginQuads' own blending (source alpha, inverse source alpha),
        // then the name quad added on (one, destination alpha), (640 + 3h) x h, centred
        // on y = 330.
        BeginQuads();
        DrawPathDots(TitleDotQuad, 0, 0, 610, 450, 70, -70, 200);
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        ResizeQuad(NameQuad, 640 + 3 * s.breath, s.breath);
        DrawQuad(NameQuad, 0, 330 - s.breath / 2, 255);
        EndQuads();

        BlitOpaque(CreditsPortraitSprite, 28, 115);

        // After a credit's 600th frame: the next credit starts afresh on an empty band.
        s.frameCounter++;
        if (s.frameCounter == FramesPerCredit) {
            s.frameCounter = 0;
            s.credit++;
            s.titleColumnOffset = 0;
            s.titlePosition = 0;
            s.namePosition = 0;
            s.nameShift = 0;
            for (int m = 0; m < BandPoints && m < PathPointCapacity; m++) PathPoints[m].z = 0.0f;
            if (s.credit == 3) s.done = 1;
        }

        if (EscapeReleased()) EndProgram();
    } while (s.done != 1);

    // The name buffer and the title dot stay.
    ReleaseQuad(NameQuad);
    ReleaseQuad(TitleDotQuad);
    ReleaseSprite(FontStripSprite);
    ReleaseSprite(CreditsBackgroundSprite);
    ReleaseSprite(CreditsPortraitSprite);
}
