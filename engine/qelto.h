// qelto.h - the inside of the software 3D engine: its objects and its pipeline on one screen.
//
// RenderWorld, for every camera (in number order), for every entity (in number order):
//
//   1. object -> world     p_w = R * (S * p), R = Ry(yaw) * Rx(pitch) * Rz(roll): the mesh
//                          is rolled about z, then pitched about x, then yawed about y.
//   2. lighting (world)    per vertex: I = ambient + sum over lights of colour * max(0, N.L),
//                          N the normal turned by R / S and renormalised, L the unit vector
//                          to the light; each channel saturated at 1 (Gouraud: per vertex).
//   3. world -> camera     p_c = (dot(p_w - eye, right), dot(.., up), dot(.., forward)):
//                          left-handed, +x right, +y up, +z into the screen.
//   4. clip (camera)       Sutherland-Hodgman against the near plane z = NearPlane and the
//                          four side planes of the viewport, all linear in camera space, so
//                          u, v and the light are interpolated exactly along clipped edges.
//   5. project             sx = cx + f * x / z, sy = cy - f * y / z, with f = viewport
//                          height (a vertical field of view of 2 * atan(1/2), about 53 deg).
//   6. cull                triangles clockwise on the screen face the viewer (the cube's
//                          outside); counter-clockwise and degenerate ones are skipped.
//   7. bin                 each triangle is listed with the 64 x 64 tiles its bounding box
//                          touches; tiles are then drawn one by one, each with a depth
//                          buffer of its own that stays in the first-level cache.
//   8. rasterise           scanlines, pixel centres at (x + 0.5, y + 0.5), top-left fill
//                          rule; 1/z, u/z, v/z and the light are planes over the screen;
//                          u and v are divided out every 16 pixels and stepped linearly in
//                          16.16 fixed point between; the nearest texel, clamped to the
//                          edge (the demo's textures are magnified at most about 2.5 times
//                          and nearest sampling keeps the inner loop to one load); depth
//                          test on 1/z (greater is nearer); texel * light written, the
//                          three channels lit by one 16-bit multiply; four pixels at a
//                          time with SSE2; with AVX2 eight rows set up at a time and
//                          eight pixels drawn at a time (texels gathered), alike to the
//                          bit.
//   Wireframe cameras (render mode 1) fill only a whole-screen depth buffer in step 8 and
//   then draw the edges of the faces turned to the viewer in white, tested against it,
//   leaving out the diagonals that split a flat quad.
//
// Objects are named 0..ObjectCount-1 per kind; handles (MeshID, ...) are number + 1 and 0
// means none. Entities and materials hold the numbers, so freeing and remaking an object
// is always safe: a missing mesh draws nothing, a missing texture draws white.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/qelto_exports.h"

#if defined(_WIN32)
#define QELTO_API extern "C" __declspec(dllexport)
#else
#define QELTO_API extern "C" __attribute__((visibility("default")))
#endif

// Every export, declared once here so the engine's files can call each other's.
#define QELTO_DECLARE_EXPORT(group, ret, name, params) QELTO_API ret name params;
QELTO_EXPORTS(QELTO_DECLARE_EXPORT)
#undef QELTO_DECLARE_EXPORT

inline constexpr int ObjectCount = 256;
inline constexpr int MaxVertices = 65536;  // 16-bit indices reach no further
inline constexpr int MaxTriangles = 1 << 20;
inline constexpr int MaxTextureSide = 4096;
inline constexpr float NearPlane = 0.1f;
inline constexpr float AmbientLight = 0.2f;

struct Vec3 {
    float x, y, z;
};

// One mesh vertex as the engine keeps it (the colour of the cube records is not kept).
struct EngineVertex {
    float x, y, z, nx, ny, nz, u, v;
};

struct EngineMesh {
    bool used;
    int capacity;  // vertices
    std::vector<EngineVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle
    std::vector<int> twins;         // wireframe: per edge a triangle across it, or -1
    bool twinsValid;
};

struct EngineTexture {
    bool used;
    QeltoSurface surface;  // what TextureOutput hands out; its pixels are malloc'd
};

struct EngineMaterial {
    bool used;
    int texture;  // texture number, -1 for none
};

struct EngineEntity {
    bool used;
    int mesh, material;            // numbers, -1 for none
    Vec3 position, scale, angles;  // angles: pitch x, yaw y, roll z in degrees
};

struct EngineCamera {
    bool used;
    float left, top, width, height;  // viewport in percent of the screen
    Vec3 position;
    Vec3 right, up, forward;  // unit axes of the view in world space
    int mode;                 // 0 solid, 1 wireframe
};

struct EngineLight {
    bool used;
    Vec3 position;
    float red, green, blue;  // 0..1
};

extern EngineMesh Meshes[ObjectCount];
extern EngineTexture Textures[ObjectCount];
extern EngineMaterial Materials[ObjectCount];
extern EngineEntity Entities[ObjectCount];
extern EngineCamera Cameras[ObjectCount];
extern EngineLight Lights[ObjectCount];

// The back buffer RenderWorld draws into; null while no screen is open.
QeltoSurface *ScreenSurface();
// Releases every object of every kind (EndEngine3D).
void FreeAllObjects();
// Releases the renderer's scratch memory (EndEngine3D).
void FreeRenderScratch();
// Picks the widest span drawing the processor has (AVX2, else SSE2, else plain), held down
// by VELK_SIMD in the environment (platform/base/cpu_tier.h). Called when the engine starts
// (InitEngine3DFirst); the choice never changes the pixels drawn.
void ChooseSpans();

// Draws one camera's view of every entity into target (RenderWorld calls it per camera).
void RenderCamera(const EngineCamera &camera, QeltoSurface *target);
