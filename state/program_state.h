// program_state.h - the program-wide values and arrays that outlive a scene: made by the
// runner's entry steps, then used by the scenes.
//
// Who uses what: ParticleList the particle scene; DotTarget, DotCurrent and ShapeNumber the
// dot morph; GlyphCells, PathPoints and PathPointCount the glyph raster and scroll path, read
// by the greetings and the credits; SpinAngle and SpinStep the spinning object, then the
// sine bars. (The music's master volume and module handle are the music layer's own,
// runner/music.h.)
//
// It lies below the scenes and the runner: the scenes and the runner include it, and it
// includes neither, so the scenes never reach back into the runner.
//
// All of it is zero when the program starts; CreateSharedArrays (entry step 3) zero-fills
// the arrays, makes ParticleList and sets ShapeNumber to 1. The arrays are never resized
// or freed before the process ends.
#pragma once

#include <cstdint>

inline constexpr int DotCount = 3535;            // DotTarget / DotCurrent rows 0..3534
inline constexpr int PathPointCapacity = 11601;  // PathPoints 0..11600
inline constexpr int GlyphRowCount = 61;         // GlyphCells rows 0..60
inline constexpr int GlyphRowCells = 1029;       // GlyphCells cells 0..1028
inline constexpr int ParticleListSlot = 1;       // record list slot of ParticleList
inline constexpr int ParticleRecordSize = 24;

struct PathPoint {
    float x;  // screen x, a whole number
    float y;  // screen y, a whole number
    float z;  // dot value: 0.0 no dot
};

extern int32_t ShapeNumber;  // target shape of the dot morph
extern int32_t DotTarget[DotCount][4];
extern int32_t DotCurrent[DotCount][5];
extern PathPoint PathPoints[PathPointCapacity];
extern int32_t PathPointCount;
extern int32_t GlyphCells[GlyphRowCount][GlyphRowCells];
extern int ParticleList;  // record list of 24-byte particle records
extern float SpinAngle;   // degrees; spinning object, then the sine bars' phase
extern float SpinStep;

// Entry step 1: every value above back to zero.
void ZeroProgramState();
// Entry step 3: the arrays (zero-filled) in their order, the particle list, ShapeNumber 1.
void CreateSharedArrays();
