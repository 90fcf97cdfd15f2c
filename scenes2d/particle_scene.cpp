// particle_scene.cpp - particles dissolve the cover picture, which then splits apart.
#include <cmath>

#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"
#include "scenes2d/scenes2d.h"

static_assert(sizeof(ParticleRecord) == ParticleRecordSize, "a particle record is 24 bytes");

// Colours in the program's form: red + green * 256 + blue * 65536.
static uint32_t Rgb(int red, int green, int blue) {
    return uint32_t(red) + uint32_t(green) * 256u + uint32_t(blue) * 65536u;
}

// The glow: a soft orange disc of radius 7 centred on pixel (7, 7). The
// brightness a falls linearly from 7 at the centre to 0 at distance 7; red, green and blue
// are 16a, 4a and a, rounded to nearest (ties to even).
void BuildGlowTexture() {
    MakeSprite(GlowSprite, 16, 16, TextureMode);
    if (StartPaint(SpriteTarget(GlowSprite))) {
        for (int j = -7; j <= 7; j++) {
            for (int i = -7; i <= 7; i++) {
                float d = std::sqrt(float(i * i + j * j));
                if (d < 7.0f) {
                    float a = 7.0f - d;
                    int red = int(std::nearbyint(16.0f * a));
                    int green = int(std::nearbyint(4.0f * a));
                    int blue = int(std::nearbyint(a));
                    PutPixel(i + 7, j + 7, Rgb(red, green, blue));
                }
            }
        }
        StopPaint();
    }
    MakeQuad(GlowQuad, GlowSprite);
}

// The speck: fifteen small near-black violet blobs around the centre. The random
// numbers of each blob are drawn radius first, then y, then x.
void BuildSpeckTexture() {
    MakeSprite(SpeckSprite, 16, 16, TextureMode);
    if (StartPaint(SpriteTarget(SpeckSprite))) {
        for (int n = 0; n < 15; n++) {
            int radius = RandomUpTo(2);
            int y = 5 + RandomUpTo(6);
            int x = 5 + RandomUpTo(6);
            FillCircle(x, y, radius, Rgb(5, 0, 10));
        }
        StopPaint();
    }
    MakeQuad(SpeckQuad, SpeckSprite);
}

// Paints one darkening dot into the cover picture just below and right of a
// new particle: the colour under the dot less d in each component, clamped at 0.
static void DarkenCoverBelow(const ParticleRecord *record) {
    if (!StartPaint(SpriteTarget(CoverSprite))) return;
    if (record->x > 0 && record->x < 1023 && record->y > 0 && record->y < 768) {
        int d = RandomUpTo(100) + 2;
        int e = RandomUpTo(5) + 5;
        uint32_t colour = ReadPixel(record->x + e, record->y + e);  // white outside
        int red = int(colour & 255) - d;
        int green = int((colour >> 8) & 255) - d;
        int blue = int((colour >> 16) & 255) - d;
        if (red < 0) red = 0;
        if (green < 0) green = 0;
        if (blue < 0) blue = 0;
        FillCircle(record->x + e, record->y + e, RandomUpTo(2), Rgb(red, green, blue));
    }
    StopPaint();
}

// A burst of 10 to 60 particles around (px, py), appended after the current record, each
// darkening the cover picture once. Nothing when the list holds 1000 records or more.
void SpawnParticles(int px, int py) {
    if (RecordCount(ParticleList) >= 1000) return;
    int n = 1;
    for (;;) {
        int t = RandomUpTo(50);
        if (t + 10 < n) break;
        auto *record = static_cast<ParticleRecord *>(InsertRecordAfterCurrent(ParticleList));
        if (record == nullptr) return;  // the list cannot grow: no burst this time
        // The random numbers are drawn in field order.
        record->x = px + RandomUpTo(12) - 6;
        record->y = py + RandomUpTo(12) - 6;
        record->life = 255 - RandomUpTo(100);
        record->speed = RandomUpTo(15) + 1;
        record->size = RandomUpTo(16);
        record->kind = RandomUpTo(1);
        DarkenCoverBelow(record);
        n = n + 1;
    }
}

// Draws every particle additively (source alpha, one), then moves it and retires it when
// it has fallen past y 1024 or its life has run out. A record is drawn before it moves, so
// one born with life L and speed s is drawn floor(L / s) + 1 times.
void StepParticles() {
    BeginQuads();
    SetQuadBlend(BlendSourceAlpha, BlendOne);
    RewindRecordList(ParticleList);
    ParticleRecord *record;
    while ((record = static_cast<ParticleRecord *>(AdvanceRecord(ParticleList))) != nullptr) {
        if (record->kind == 1) {
            // Rising speck: faint, rises at least 1 pixel, jitters -2..2 sideways.
            ResizeQuad(SpeckQuad, record->size + 4, record->size + 4 + RandomUpTo(3));
            DrawQuad(SpeckQuad, record->x, record->y, record->life / 4);
            int rise = record->speed / 2;
            if (rise < 1) rise = 1;
            record->y = record->y - rise;
            record->x = record->x + RandomUpTo(4) - 2;
        } else {
            // Falling glow.
            ResizeQuad(GlowQuad, record->size + 4, record->size + 4 + RandomUpTo(3));
            DrawQuad(GlowQuad, record->x, record->y, record->life);
            record->y = record->y + record->speed;
        }
        if (record->y > 1024) {
            RemoveCurrentRecord(ParticleList);
            continue;
        }
        record->life = record->life - record->speed;
        if (record->life < 0) RemoveCurrentRecord(ParticleList);
    }
    EndQuads();
}

// The cover picture, darkened so far, splits along row 240; its halves slide apart by 2
// pixels a frame over the band picture for 121 frames. The keyboard is not read here.
static void SplitCover() {
    BlitOpaque(CoverSprite, 0, 0);
    GrabScreenRect(CoverTopSprite, 0, 0, 640, 240);
    GrabScreenRect(CoverBottomSprite, 0, 240, 640, 240);
    int top = 0;
    int bottom = 240;
    while (bottom <= 480) {
        PresentFrame();
        ClearBackBuffer(0);
        BlitOpaque(BandSprite, 0, 122);
        BlitKeyed(CoverTopSprite, 0, top);
        BlitKeyed(CoverBottomSprite, 0, bottom);
        StepParticles();
        top = top - 2;
        bottom = bottom + 2;
    }
}

// A point crosses row 234 shedding particles that darken the cover picture; then the cover
// splits and the band picture is held alone for 302 frames.
void ParticleScene() {
    enum { Running = 0, Holding = 1, Done = 2 };
    LoadSpritePicture(CoverSprite, PictureCover, 0);
    LoadSpritePicture(BandSprite, PictureBand, 0);
    BuildGlowTexture();
    BuildSpeckTexture();
    int column = 0;
    int phase = Running;
    int hold = 0;
    while (phase != Done) {
        // The flip opens the pass: what a pass draws is shown by the next pass.
        PresentFrame();
        ClearBackBuffer(0);
        BlitOpaque(BandSprite, 0, 122);
        if (phase == Running) {
            BlitKeyed(CoverSprite, 0, 0);
            if (column < 642) {
                column = column + 1;
            } else {
                SplitCover();
                phase = Holding;
            }
            SpawnParticles(column, 234);
            StepParticles();
        } else {
            if (hold > 300) phase = Done;
            hold = hold + 1;
        }
        if (EscapeReleased()) EndProgram();
    }
    // The band picture and both quads stay; the records stay in ParticleList.
    ReleaseSprite(CoverSprite);
    ReleaseSprite(GlowSprite);
    ReleaseSprite(SpeckSprite);
    ReleaseSprite(CoverTopSprite);
    ReleaseSprite(CoverBottomSprite);
}
