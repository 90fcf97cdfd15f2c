// program_state.cpp - storage of the program-wide values and arrays.
#include "state/program_state.h"

#include <cstring>

#include "platform/display/platform.h"

int32_t ShapeNumber = 0;
int32_t DotTarget[DotCount][4] = {};
int32_t DotCurrent[DotCount][5] = {};
PathPoint PathPoints[PathPointCapacity] = {};
int32_t PathPointCount = 0;
int32_t GlyphCells[GlyphRowCount][GlyphRowCells] = {};
int ParticleList = 0;
float SpinAngle = 0.0f;
float SpinStep = 0.0f;

// Resets the single values only; the arrays are cleared in CreateSharedArrays. Run after that
// step, it would lose the particle list's slot and the first shape number.
void ZeroProgramState() {
    ShapeNumber = 0;
    PathPointCount = 0;
    ParticleList = 0;
    SpinAngle = 0.0f;
    SpinStep = 0.0f;
}

void CreateSharedArrays() {
    // These are true arrays, not pointers, so sizeof covers every row. PathPointCount is left as
    // it was.
    std::memset(DotTarget, 0, sizeof DotTarget);
    std::memset(DotCurrent, 0, sizeof DotCurrent);
    std::memset(PathPoints, 0, sizeof PathPoints);
    std::memset(GlyphCells, 0, sizeof GlyphCells);
    ParticleList = ParticleListSlot;
    MakeRecordList(ParticleList, ParticleRecordSize, 0);
    ShapeNumber = 1;
}
