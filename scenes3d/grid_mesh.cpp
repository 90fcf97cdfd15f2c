// grid_mesh.cpp - the flat double-sided grid, its normals and the travelling wave.
#include "scenes3d/scenes3d.h"

float WavePhase = 0.0f;
float WaveColumnFactor = 0.0f;
float WaveRowFactor = 0.0f;
float WaveAmplitude = 0.0f;

int BuildGridMesh(GridVertex *, MeshTriangle *, int, int) { return 0; }
int ComputeGridNormals(GridVertex *, const MeshTriangle *, int, int) { return 0; }
int AnimateWave(GridVertex *, MeshTriangle *) { return 0; }
