// scenes2d.h - the picture and sprite scenes.
#pragma once

#include <cstdint>

// Still pictures: the opening logo, the curtain reveal, the closing picture and its slide.
void LogoScene();
void CurtainScene();
void ClosingScene();

// Particle dissolve of the cover picture over the band picture.
void ParticleScene();
void SpawnParticles(int px, int py);
void StepParticles();

// 15 rows of sliding 32 x 32 tiles.
void TileScrollerScene();

// Two interfering ring pictures under the framing picture; leaves FrameSprite loaded.
void RingScene();
float SineDeg(float degrees);

// Three waving colour bars under the framing picture; releases FrameSprite.
void SineBarScene();

// ---------------------------------------------------------------------------------------
// Pieces of the scenes above, shared with their tests and benchmarks
// ---------------------------------------------------------------------------------------

// One record of ParticleList: six 32-bit signed integers, 24 bytes.
struct ParticleRecord {
    int32_t x;      // left edge of the drawn quad
    int32_t y;      // top edge of the drawn quad
    int32_t life;   // remaining life; the drawing alpha (kind 0) or a quarter of it (kind 1)
    int32_t speed;  // vertical speed and life loss per frame, 1..16
    int32_t size;   // drawn size less 4, 0..16
    int32_t kind;   // 0 falling glow, 1 rising speck
};

// The glow texture (GlowSprite, GlowQuad) and the speck texture (SpeckSprite, SpeckQuad).
void BuildGlowTexture();
void BuildSpeckTexture();

// One cell of the tile grid: the tile shown, its strip's sprite slot and its top-left
// corner, for the given counters of the tile scroller.
void TileCell(int tilePhase, int oddOffset, int evenOffset, int row, int column, int *tile,
              int *slot, int *x, int *y);
// The whole grid of one tile-scroller frame (no clear).
void DrawTileGrid(int tilePhase, int oddOffset, int evenOffset);

// Where the ring scene draws its opaque copy (OpaqueRingsSprite) and its keyed copy
// (KeyedRingsSprite) in the frame with angle counter i.
void RingPositions(int i, int *opaqueX, int *opaqueY, int *keyedX, int *keyedY);
// One ring-scene frame: clear, both ring copies, the framing picture.
void DrawRingFrame(int i);

// x of a sine-bar copy: amplitude * sin(c * (angle + k * step * factor)) + base, rounded
// to the nearest integer (ties to even).
int SineBarX(int amplitude, float angle, float step, int k, double factor, int base);
// Paints the colour-bar square into the back buffer and grabs bars A, B, C (BarASprite,
// BarBSprite, BarCSprite).
void BuildColourBars();
// One sine-bar frame at the current SpinAngle and SpinStep: clear, 3 x 128 bar copies,
// the framing picture.
void DrawSineBarFrame(int centreX, int topY, int amplitude);
