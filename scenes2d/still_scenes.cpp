// still_scenes.cpp - the opening logo, the curtain reveal and the closing picture.
#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/slots.h"
#include "scenes2d/scenes2d.h"

// The logo, shown opaque over the whole screen for 302 frames.
void LogoScene() {
    LoadSpritePicture(LogoSprite, PictureLogo, 0);
    int32_t counter = 0;
    bool done = false;
    do {
        ClearBackBuffer(0);
        BlitOpaque(LogoSprite, 0, 0);
        if (counter > 300) done = true;
        PresentFrame();
        if (EscapeReleased()) EndProgram();
        counter = counter + 1;
    } while (!done);
    ReleaseSprite(LogoSprite);
}

// One more row of the curtain picture per frame, from the top; rows 71 to 299 are slowed
// by a 50 ms sleep each. Neither clears nor reads the keyboard.
static void RevealCurtain() {
    for (int rows = 1; rows <= 480; rows++) {
        SetSpriteClip(CurtainSprite, 0, 0, 640, rows);
        BlitOpaque(CurtainSprite, 0, 0);
        PresentFrame();
        if (rows > 70 && rows < 300) SleepMs(50);
    }
}

// The curtain picture revealed row by row over black, then held: 782 frames in all.
void CurtainScene() {
    // Both buffers of the display start black.
    ClearBackBuffer(0);
    PresentFrame();
    ClearBackBuffer(0);
    LoadSpritePicture(CurtainSprite, PictureCurtain, 0);
    int32_t counter = 0;
    bool done = false;
    do {
        if (counter == 0) {
            RevealCurtain();
            counter = 1;
        } else if (counter > 300) {
            done = true;
        }
        counter = counter + 1;
        PresentFrame();
        if (EscapeReleased()) EndProgram();
    } while (!done);
    ReleaseSprite(CurtainSprite);
}

// The closing picture slides down 2 pixels a frame, from y = 1 to y = 479.
static void SlideClosingPicture() {
    for (int y = 1; y <= 479; y += 2) {
        ClearBackBuffer(0);
        BlitOpaque(ClosingSprite, 0, y);
        PresentFrame();
    }
}

// The closing picture, held until Escape is released; then it slides off the bottom.
void ClosingScene() {
    enum { Showing = 0, ScrollRequested = 1, Done = 2 };
    LoadSpritePicture(ClosingSprite, PictureClosing, 0);
    int state = Showing;
    while (state != Done) {
        ClearBackBuffer(0);
        BlitOpaque(ClosingSprite, 0, 0);
        if (state == ScrollRequested) {
            SlideClosingPicture();
            state = Done;
        }
        PresentFrame();
        if (EscapeReleased()) state = ScrollRequested;
    }
    ReleaseSprite(ClosingSprite);
}
