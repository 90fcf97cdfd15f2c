// engine_test_util.h - what the engine tests share: the exports, an offscreen screen and PNG dumps.
#pragma once

#include <cstdint>
#include <string>

#include "engine/qelto_exports.h"

#define ENGINE_TEST_DECLARE(group, ret, name, params) extern "C" ret name params;
QELTO_EXPORTS(ENGINE_TEST_DECLARE)
#undef ENGINE_TEST_DECLARE

// Starts the engine as the program does and opens an offscreen 640 x 480 screen.
void OpenTestScreen();
// Ends the engine (every object freed).
void CloseTestScreen();
// Fills the back buffer with one memory-form pixel value.
void FillBackBuffer(uint32_t pixel);
// The back buffer pixel (memory form, 0x00RRGGBB) at (x, y).
uint32_t BackPixel(int x, int y);
// Counts back buffer pixels that differ from the given value.
int CountNot(uint32_t pixel);
// Sets an environment variable of this process, or removes it when value is nullptr.
void SetTestEnvironment(const char *name, const char *value);
// Writes the back buffer as a PNG when ENGINE_TEST_PNG_DIR names a folder; the name
// gets ".png" added.
void DumpBackBuffer(const std::string &name);

// A 32-byte vertex record as SetMeshData takes with QeltoGridVertices.
struct TestVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The camera used by the pixel tests: whole screen, at the origin, looking down +z.
// Its focal length is the screen height (480), so a point at depth 480 lands on the
// screen at (320 + x, 240 - y): tests place vertices in pixel units.
inline constexpr float PixelDepth = 480.0f;
// A vertex at screen position (sx, sy) at depth PixelDepth, facing the camera.
TestVertex ScreenPoint(float sx, float sy, float u = 0.0f, float v = 0.0f);
// Makes mesh, material (with texture, or -1 for none) and entity with that number from
// vertices and triangle indices. Returns the entity number.
int MakeTestEntity(int number, const TestVertex *vertices, int vertexCount, const uint16_t *indices,
                   int triangleCount, int texture);
// Fills a texture with one memory-form pixel value.
void FillTexture(int texture, uint32_t pixel);
// Two full white lights at the camera: faces towards it get the full texel colour.
void LightFromCamera();
// The 24 vertices (36-byte records) and 12 triangles of the demo's unit cube.
extern const uint8_t *CubeVertexRecords;
extern const uint16_t CubeTriangles[36];

// The wave surface as the demo shows it: a grid of 30 x 30 cells (961 vertices, 3600
// triangles, both windings) from -15 to 15 in x and z, texture 0..1 across.
inline constexpr int WaveVertexCount = 961;
inline constexpr int WaveTriangleCount = 3600;
void BuildWaveGrid(TestVertex *vertices, uint16_t *indices);
// Sets the heights for a wave phase (degrees) and recomputes the normals.
void AnimateWaveGrid(TestVertex *vertices, const uint16_t *indices, float phase);
// Sets up the wave scene's objects (mesh 29, texture 30 with a test pattern, material 32,
// entity 33, camera 34, lights 31, 26, 27) for the grid and turns the grid by tilt.
void SetUpWaveScene(const TestVertex *vertices, const uint16_t *indices, float tilt);
// Sets up the cube scene's objects (mesh 15, texture 28 white, material 20, entity 21,
// camera 22).
void SetUpCubeScene();
