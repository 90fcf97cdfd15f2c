// scenes3d.h - the 3D scenes: the spinning object and the wave surface, and the grid mesh
// they share with the engine.
#pragma once

#include <cstdint>

// 32 bytes, handed to SetMeshData with flags 13.
struct GridVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(GridVertex) == 32);

// 36 bytes, handed to SetMeshData with flags 15.
struct CubeVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(CubeVertex) == 36);

// 6 bytes, handed to SetMeshData with flags 16.
struct MeshTriangle {
    uint16_t index[3];
};
static_assert(sizeof(MeshTriangle) == 6);

// Wave parameters read by AnimateWave.
extern float WavePhase;
extern float WaveColumnFactor;
extern float WaveRowFactor;
extern float WaveAmplitude;

int BuildGridMesh(GridVertex *vertices, MeshTriangle *triangles, int columns, int rows);
int ComputeGridNormals(GridVertex *vertices, const MeshTriangle *triangles, int columns, int rows);
// Raises the 31 x 31 wave grid by the wave parameters, recomputes its normals and hands
// the vertices to the wave surface's mesh (SurfaceMesh).
int AnimateWave(GridVertex *vertices, MeshTriangle *triangles);

int SetUpSpinningObject();
int RunSpinningObject(int variant);
int FreeSpinningObject();

int RunWaveSurface();
