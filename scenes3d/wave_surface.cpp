// wave_surface.cpp - the textured surface rippling and turning over.
//
// A 30 x 30 grid carrying a 256 x 256 picture ripples with a travelling sine wave and
// slowly tips over (half a degree a frame) under a fixed camera that looks down on it.
// The engine's picture is shown as it is; nothing is drawn over it.
#include "scenes3d/scenes3d.h"

#include <cmath>
#include <cstdlib>

#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/slots.h"
#include "scenes3d/engine_binding.h"

namespace {

constexpr int GridCells = 30;
constexpr int GridVertexCount = (GridCells + 1) * (GridCells + 1);  // 961
constexpr int GridTriangleCount = GridCells * GridCells * 4;        // 3600

constexpr int White = 255 + 255 * 256 + 255 * 65536;

// The scene ends after the frame whose counter test saw this value.
constexpr int LastFrameCount = 800;

// Phase step per frame and the modulus the phase is kept under.
float WavePhaseStep = 0.0f;
int WavePhaseModulus = 360;

}  // namespace

int RunWaveSurface() {
    if (!EngineLoaded()) return -1;

    // The values of the scene; the wave parameters are read by AnimateWave.
    WavePhaseStep = 3.0f;
    WaveColumnFactor = 5.0f;
    WaveRowFactor = 9.0f;
    WaveAmplitude = 2.0f;
    WavePhaseModulus = 360;
    float tiltX = -0.3f;
    const float tiltY = -1.4f;
    const float tiltZ = 1.2f;
    const int cameraX = 0, cameraY = 30, cameraZ = 50;
    const int targetX = 0, targetY = 5, targetZ = 10;
    WavePhase = static_cast<float>(RandomUpTo(360));

    LoadImagePicture(SurfaceImage, PictureWaveSurface);

    // Both buffers start zero-filled, so the first hand-over carries zero normals. Without
    // them the scene still runs its frames, with an empty mesh.
    auto *vertices = static_cast<GridVertex *>(std::calloc(GridVertexCount, sizeof(GridVertex)));
    auto *triangles =
        static_cast<MeshTriangle *>(std::calloc(GridTriangleCount, sizeof(MeshTriangle)));
    bool haveGrid = vertices != nullptr && triangles != nullptr;
    if (haveGrid) BuildGridMesh(vertices, triangles, GridCells, GridCells);

    CreateMesh(SurfaceMesh, static_cast<float>(GridVertexCount));
    if (haveGrid) {
        SetMeshData(SurfaceMesh, QeltoGridVertices, vertices, GridVertexCount);
        SetMeshData(SurfaceMesh, QeltoTriangles, triangles, GridTriangleCount);
    }

    // The picture covers the texture exactly.
    CreateTexture(SurfaceTexture, 256, 256);
    if (StartPaint(TextureTarget(SurfaceTexture)) != 0) {
        PaintPicture(SurfaceImage, 0, 0);
        StopPaint();
    }

    CreateMaterial(SurfaceMaterial, TextureID(SurfaceTexture));
    CreateEntity(SurfaceEntity, MeshID(SurfaceMesh), MaterialID(SurfaceMaterial));
    CreateCamera(SurfaceCamera, 0.0f, 0.0f, 100.0f, 100.0f);

    // With the entity at the origin the light stands at (0, 10, 0).
    CreateLight(SurfaceLight, White);
    LightLocate(SurfaceLight, EntityX(SurfaceEntity) / 2.0f, EntityY(SurfaceEntity) + 10.0f,
                EntityZ(SurfaceEntity));

    int frameCounter = 0;
    bool done = false;
    while (!done) {
        ClearBackBuffer(0);
        // The camera never moves; it is placed again every frame.
        CameraLocate(SurfaceCamera, static_cast<float>(cameraX), static_cast<float>(cameraY),
                     static_cast<float>(cameraZ));
        CameraLookAt(SurfaceCamera, static_cast<float>(targetX), static_cast<float>(targetY),
                     static_cast<float>(targetZ));
        // Remainder with the quotient truncated toward zero; the phase is never negative
        // and stays a whole number.
        WavePhase = std::fmod(WavePhase + WavePhaseStep, static_cast<float>(WavePhaseModulus));
        tiltX = tiltX + 0.5f;
        if (haveGrid) AnimateWave(vertices, triangles);
        RotateEntity(SurfaceEntity, tiltX, tiltY, tiltZ);
        // A frame run unseen on the way to a moment needs no picture: the next one clears.
        if (!FrameUnseen(0)) {
            DrawHeldBack();  // the engine draws straight into the back buffer
            RenderWorld();
        }
        PresentFrame();
        if (frameCounter > LastFrameCount) done = true;
        frameCounter = frameCounter + 1;
        if (EscapeReleased()) EndProgram();
    }

    // The texture stays until the engine is unloaded.
    ReleaseImage(SurfaceImage);
    FreeMesh(SurfaceMesh);
    FreeCamera(SurfaceCamera);
    FreeMaterial(SurfaceMaterial);
    FreeEntity(SurfaceEntity);
    FreeLight(SurfaceLight);
    std::free(vertices);
    std::free(triangles);
    return 0;
}
