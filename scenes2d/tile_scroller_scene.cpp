// tile_scroller_scene.cpp - rows of tiles sliding sideways.
#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/slots.h"
#include "scenes2d/scenes2d.h"

// Grid cell (row 0..14, column -1..20). Each row takes its tiles from strip row AND 3; the
// tile steps along the strip with the phase and along the diagonal with row and
// column. Odd rows are shifted right by the odd-row offset, even rows by the even-row one.
void TileCell(int tilePhase, int oddOffset, int evenOffset, int row, int column, int *tile,
              int *slot, int *x, int *y) {
    int offset = (row & 1) ? oddOffset : evenOffset;
    *tile = (tilePhase + column + row) & 31;
    *slot = FirstTileStripSprite + (row & 3);
    *x = 32 * column + offset;
    *y = 32 * row;
}

// 15 rows of 22 cells; each cell is one 32 x 32 tile clipped out of its strip and blitted
// opaque (the strips' dark backgrounds are not black, so they must not be keyed).
void DrawTileGrid(int tilePhase, int oddOffset, int evenOffset) {
    for (int row = 0; row <= 14; row++) {
        for (int column = -1; column <= 20; column++) {
            int tile, slot, x, y;
            TileCell(tilePhase, oddOffset, evenOffset, row, column, &tile, &slot, &x, &y);
            SetSpriteClip(slot, 32 * tile, 0, 32, 32);
            BlitOpaque(slot, x, y);
        }
    }
}

// 302 frames of the sliding grid, each slowed by a 15 ms sleep before its flip.
void TileScrollerScene() {
    LoadSpritePicture(FirstTileStripSprite + 0, PictureTilesA, 0);
    LoadSpritePicture(FirstTileStripSprite + 1, PictureTilesB, 0);
    LoadSpritePicture(FirstTileStripSprite + 2, PictureTilesC, 0);
    LoadSpritePicture(FirstTileStripSprite + 3, PictureTilesD, 0);
    int tilePhase = 0;
    int oddOffset = 0;
    int evenOffset = 32;
    int32_t frameCounter = 0;
    bool done = false;
    do {
        ClearBackBuffer(0);
        DrawTileGrid(tilePhase, oddOffset, evenOffset);
        oddOffset = oddOffset + 1;
        evenOffset = evenOffset - 1;
        if (oddOffset == 32) oddOffset = 0;
        if (evenOffset == 0) evenOffset = 32;
        SleepMs(15);
        tilePhase = tilePhase + 1;
        if (tilePhase == 32) tilePhase = 0;
        if (frameCounter > 300) done = true;
        frameCounter = frameCounter + 1;
        PresentFrame();
        if (EscapeReleased()) EndProgram();
    } while (!done);
    for (int strip = 0; strip < TileStripCount; strip++) {
        ReleaseSprite(FirstTileStripSprite + strip);
    }
}
