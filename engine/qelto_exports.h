// qelto_exports.h - the one list of what the engine library libqelto.so exports.
//
// The engine defines every entry as an extern "C" function of that name; the program's
// binding (bindings/engine_binding.*) looks each one up by name at run time. Both sides
// expand QELTO_EXPORTS, so the list cannot drift apart.
//
// Numbers, sizes and colours are 32-bit integers (colour: red + green * 256 +
// blue * 65536); coordinates, angles, scales and percentages are 32-bit floats.
// Objects are named by small numbers chosen by the caller (0..255 of each kind).
#pragma once

#include <cstdint>

// Same layout as the display service's PixelSurface: 32-bit pixels, memory order blue,
// green, red, fourth byte; pitch in pixels.
struct QeltoSurface {
    uint32_t *pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
};

// SetMeshData flags
inline constexpr int QeltoGridVertices = 13;  // 32-byte records: x y z nx ny nz u v
inline constexpr int QeltoCubeVertices = 15;  // 36-byte records: x y z nx ny nz colour u v
inline constexpr int QeltoTriangles = 16;     // 6-byte records: three 16-bit indices

// These names are the ones the demo's callers expect: keep them as they are, and do not
// "fix" them to the house style.
// X(group, return type, name, parameter list)
// Groups are looked up in this order at start-up: Start, Camera, Texture, Entity, Light,
// Material, Mesh, World; each group but Start and World is followed by its Init call.
#define QELTO_EXPORTS(X)                                                                           \
    X(Start, int, InitEngine3DFirst, (void))                                                       \
    X(Start, int, InitEngine3D, (void))                                                            \
    X(Start, void *, GetDirectDraw7, (void))                                                       \
    X(Start, int, UseOffscreen3D, (int on))                                                        \
    X(Start, int, PlaceScreen3D, (int display, int windowed))                                      \
    X(Start, int, OpenScreen3D,                                                                    \
      (int width, int height, int depth, const char *title, int flags, void *window, int refresh)) \
    X(Start, QeltoSurface *, GetBackBuffer2, (void))                                               \
    X(Start, int, FlipBuffers2, (void))                                                            \
    X(Start, int, ToggleScreen3D, (void))                                                          \
    X(Start, int, ShowCursor3D, (void))                                                            \
    X(Start, int, CloseScreen3D, (void))                                                           \
    X(Start, int, EndEngine3D, (void))                                                             \
    X(Camera, int, InitCamera, (void))                                                             \
    X(Camera, int, CreateCamera, (int camera, float left, float top, float width, float height))   \
    X(Camera, int, MoveCamera, (int camera, float x, float y, float z))                            \
    X(Camera, int, CameraLocate, (int camera, float x, float y, float z))                          \
    X(Camera, int, CameraLookAt, (int camera, float x, float y, float z))                          \
    X(Camera, int, CameraRenderMode, (int camera, int mode))                                       \
    X(Camera, int, FreeCamera, (int camera))                                                       \
    X(Texture, int, InitTexture, (void))                                                           \
    X(Texture, int, CreateTexture, (int texture, int width, int height))                           \
    X(Texture, int, TextureID, (int texture))                                                      \
    X(Texture, QeltoSurface *, TextureOutput, (int texture))                                       \
    X(Texture, int, TextureWidth, (int texture))                                                   \
    X(Texture, int, TextureHeight, (int texture))                                                  \
    X(Entity, int, InitEntity, (void))                                                             \
    X(Entity, int, CreateEntity, (int entity, int mesh, int material))                             \
    X(Entity, int, ScaleEntity, (int entity, float x, float y, float z))                           \
    X(Entity, int, RotateEntity, (int entity, float x, float y, float z))                          \
    X(Entity, float, EntityX, (int entity))                                                        \
    X(Entity, float, EntityY, (int entity))                                                        \
    X(Entity, float, EntityZ, (int entity))                                                        \
    X(Entity, int, FreeEntity, (int entity))                                                       \
    X(Light, int, InitLight, (void))                                                               \
    X(Light, int, CreateLight, (int light, int colour))                                            \
    X(Light, int, CreateLight2, (int light, int colour, float x, float y, float z))                \
    X(Light, int, LightLocate, (int light, float x, float y, float z))                             \
    X(Light, int, FreeLight, (int light))                                                          \
    X(Material, int, InitMaterial, (void))                                                         \
    X(Material, int, CreateMaterial, (int material, int texture))                                  \
    X(Material, int, MaterialID, (int material))                                                   \
    X(Material, int, FreeMaterial, (int material))                                                 \
    X(Mesh, int, InitMesh, (void))                                                                 \
    X(Mesh, int, CreateMesh, (int mesh, float capacity))                                           \
    X(Mesh, int, SetMeshData, (int mesh, int flags, const void *buffer, int count))                \
    X(Mesh, int, MeshID, (int mesh))                                                               \
    X(Mesh, int, FreeMesh, (int mesh))                                                             \
    X(World, int, RenderWorld, (void))
