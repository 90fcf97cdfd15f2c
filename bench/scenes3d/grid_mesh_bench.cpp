// grid_mesh_bench.cpp - the wave surface's per-frame grid work: heights and normals.
#include <benchmark/benchmark.h>

#include <vector>

#include "scenes3d/scenes3d.h"

namespace {

struct WaveGrid {
    std::vector<GridVertex> vertices = std::vector<GridVertex>(31 * 31);
    std::vector<MeshTriangle> triangles = std::vector<MeshTriangle>(3600);
    WaveGrid() { BuildGridMesh(vertices.data(), triangles.data(), 30, 30); }
};

// One frame of the wave without the engine: 961 sines and the normals of 1800 faces.
// SetMeshData is not bound here, so the hand-over is skipped.
void BM_AnimateWave(benchmark::State &state) {
    WaveGrid grid;
    WaveColumnFactor = 5.0f;
    WaveRowFactor = 9.0f;
    WaveAmplitude = 2.0f;
    WavePhase = 0.0f;
    for (auto _ : state) {
        WavePhase = WavePhase + 3.0f;
        AnimateWave(grid.vertices.data(), grid.triangles.data());
        benchmark::DoNotOptimize(grid.vertices.data());
    }
}
BENCHMARK(BM_AnimateWave);

// The normals pass alone, with its scratch array taken and released on every call.
void BM_ComputeGridNormals(benchmark::State &state) {
    WaveGrid grid;
    for (auto _ : state) {
        ComputeGridNormals(grid.vertices.data(), grid.triangles.data(), 30, 30);
        benchmark::DoNotOptimize(grid.vertices.data());
    }
}
BENCHMARK(BM_ComputeGridNormals);

}  // namespace
