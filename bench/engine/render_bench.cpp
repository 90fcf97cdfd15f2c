// render_bench.cpp - RenderWorld speed on the demo's two views: the wave surface and the tumbling cube.
//
// Run pinned to one core: taskset -c 1 build/bin/engine_bench
// Each benchmark reports the pixels its view covers ("pixels").
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/engine/engine_test_util.h"

namespace {

int DrawnPixels() { return CountNot(0); }

// The wave surface as the scene shows it (camera at (0, 30, 50) looking at (0, 5, 10)),
// at a tilt where it faces the camera well; or, "close", with the camera near enough
// that the surface covers about two thirds of the screen.
void RenderWave(benchmark::State &state, bool close) {
    OpenTestScreen();
    std::vector<TestVertex> v(WaveVertexCount);
    std::vector<uint16_t> i(WaveTriangleCount * 3);
    BuildWaveGrid(v.data(), i.data());
    AnimateWaveGrid(v.data(), i.data(), 120.0f);
    SetUpWaveScene(v.data(), i.data(), 20.0f);
    if (close) {
        CameraLocate(34, 0, 14, 16);
        CameraLookAt(34, 0, 0, 0);
    }
    FillBackBuffer(0);
    RenderWorld();
    DumpBackBuffer(close ? "bench-wave-close" : "bench-wave");
    state.counters["pixels"] = DrawnPixels();
    for (auto _ : state) {
        RenderWorld();
        benchmark::ClobberMemory();
    }
    CloseTestScreen();
}

void BM_RenderWave(benchmark::State &state) { RenderWave(state, false); }
void BM_RenderWaveClose(benchmark::State &state) { RenderWave(state, true); }

// The wave's per-frame work of the scene: new heights handed over, then the render.
void BM_AnimateAndRenderWave(benchmark::State &state) {
    OpenTestScreen();
    std::vector<TestVertex> v(WaveVertexCount);
    std::vector<uint16_t> i(WaveTriangleCount * 3);
    BuildWaveGrid(v.data(), i.data());
    SetUpWaveScene(v.data(), i.data(), 20.0f);
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 3.0f;
        AnimateWaveGrid(v.data(), i.data(), phase);
        SetMeshData(29, QeltoGridVertices, v.data(), WaveVertexCount);
        RenderWorld();
        benchmark::ClobberMemory();
    }
    CloseTestScreen();
}

// The cube in pass 1 (solid, two white lights) or pass 0 (wireframe, no lights).
void RenderCube(benchmark::State &state, int mode) {
    OpenTestScreen();
    SetUpCubeScene();
    CameraRenderMode(22, mode);
    if (mode == 0) {
        CreateLight2(26, 0xFFFFFF, 500, 0, 0);
        CreateLight2(27, 0xFFFFFF, 0, -500, 0);
    }
    RotateEntity(21, 40.0f, 20.0f, -40.0f);
    FillBackBuffer(0);
    RenderWorld();
    state.counters["pixels"] = DrawnPixels();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.8f;
        RotateEntity(21, angle, angle / 2, -angle);
        RenderWorld();
        benchmark::ClobberMemory();
    }
    CloseTestScreen();
}

void BM_RenderCube(benchmark::State &state) { RenderCube(state, 0); }
void BM_RenderCubeWireframe(benchmark::State &state) { RenderCube(state, 1); }

}  // namespace

BENCHMARK(BM_RenderWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderWaveClose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimateAndRenderWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCube)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCubeWireframe)->Unit(benchmark::kMicrosecond);
