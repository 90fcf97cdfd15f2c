// spinning_object.cpp - the tumbling cube, grabbed and shown under the overlay.
//
// The engine renders the cube into the back buffer every frame, but that picture is never
// shown as it is: the 240 x 240 square around the middle is grabbed into a sprite, the
// back buffer is wiped, and the grabbed square is shown elsewhere under a full-screen
// overlay whose black pixels let it through. Passes 0 to 3 slide the square down the
// screen; pass 4 rebuilds it from 48 horizontal bands, each taken from an older frame.
#include "scenes3d/scenes3d.h"

#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"
#include "scenes3d/engine_binding.h"

namespace {

constexpr int CubeVertexCount = 24;
constexpr int CubeTriangleCount = 12;
constexpr int CubeTrianglesOffset = CubeVertexCount * static_cast<int>(sizeof(CubeVertex));

constexpr int White = 255 + 255 * 256 + 255 * 65536;
constexpr int Red = 255;
constexpr int Green = 255 * 256;
constexpr int Blue = 255 * 65536;

// The grabbed square: x 220..459, y 130..369 of the rendered frame.
constexpr int GrabX = 220;
constexpr int GrabY = 130;
constexpr int GrabSize = 240;
// Where passes 0 to 3 show it across; down is the frame counter.
constexpr int SlideX = 110;
// Where pass 4 shows its bands.
constexpr int BandsX = 110;
constexpr int BandsY = 100;

constexpr int FirstFrameCount = -250;
constexpr int ShortPassLimit = 470;
constexpr int LongPassLimit = 940;

// Number of slice sprites: the frames that pass 4 remembers.
int SliceCount = SliceSpriteCount;

// Pass 4: the square rebuilt from bands, newest at the top. Band k (rows 5k..5k + 4 of
// the square) comes from the frame grabbed k frames before the current slice s.
void DrawTimeBands(int s) {
    int bandHeight = GrabSize / SliceCount;
    int t = s;
    for (int k = 0; k < SliceCount; k++) {
        SetSpriteClip(FirstSliceSprite + t, 0, bandHeight * k, GrabSize, bandHeight);
        BlitOpaque(FirstSliceSprite + t, BandsX, BandsY + bandHeight * k);
        t = t - 1;
        if (t < 0) t = SliceCount - 1;
    }
}

// Paints the cube's texture white; with the face picture, that picture goes at its
// top-left corner, the cell of the cube's +y face.
void PaintCubeTexture(bool withPicture) {
    if (StartPaint(TextureTarget(CubeTexture)) == 0) return;
    FillBox(0, 0, TextureWidth(CubeTexture), TextureHeight(CubeTexture), White);
    if (withPicture) PaintPicture(CubeFaceImage, 0, 0);
    StopPaint();
}

}  // namespace

int SetUpSpinningObject() {
    if (!EngineLoaded()) return -1;

    // The cube: 24 vertices of 36 bytes followed by 12 triangles.
    CreateMesh(CubeMesh, 100.0f);
    SetMeshData(CubeMesh, QeltoCubeVertices, CubeMeshBlock, CubeVertexCount);
    SetMeshData(CubeMesh, QeltoTriangles, CubeMeshBlock + CubeTrianglesOffset, CubeTriangleCount);

    LoadSpritePicture(SpinOverlaySprite, PictureSpinOverlay);
    LoadImagePicture(CubeFaceImage, PictureCubeFace);

    // Plain white until pass 3.
    CreateTexture(CubeTexture, 256, 256);
    PaintCubeTexture(false);

    CreateMaterial(CubeMaterial, TextureID(CubeTexture));
    CreateEntity(CubeEntity, MeshID(CubeMesh), MaterialID(CubeMaterial));
    ScaleEntity(CubeEntity, 90.0f, 90.0f, 90.0f);

    CreateCamera(CubeCamera, 0.0f, 0.0f, 100.0f, 100.0f);
    MoveCamera(CubeCamera, 0.0f, 0.0f, -450.0f);
    CameraLookAt(CubeCamera, EntityX(CubeEntity), EntityY(CubeEntity), EntityZ(CubeEntity));

    SliceCount = SliceSpriteCount;
    for (int k = 0; k < SliceCount; k++) MakeSprite(FirstSliceSprite + k, GrabSize, GrabSize);
    return 0;
}

int RunSpinningObject(int variant) {
    if (!EngineLoaded() || variant < 0 || variant > 4) return -1;

    int frameLimit = ShortPassLimit;
    CameraRenderMode(CubeCamera, variant == 0 ? 1 : 0);
    if (variant == 1) {
        CreateLight2(SideLight, White, 500.0f, 0.0f, 0.0f);
        CreateLight2(BottomLight, White, 0.0f, -500.0f, 0.0f);
    }
    if (variant == 2) {
        CreateLight2(RedLight, Red, 0.0f, 500.0f, 0.0f);
        CreateLight2(BlueLight, Blue, 0.0f, -500.0f, 0.0f);
        CreateLight2(GreenLight, Green, 500.0f, 0.0f, 0.0f);
    }
    if (variant == 3) PaintCubeTexture(true);
    if (variant == 4) frameLimit = LongPassLimit;

    SpinStep = 0.8f;
    int s = 0;
    int frameCounter = FirstFrameCount;
    bool done = false;

    while (!done) {
        ClearBackBuffer(0);
        // A float32 sum, never reset here: the angle runs on from pass to pass.
        SpinAngle = SpinAngle + SpinStep;
        RotateEntity(CubeEntity, SpinAngle, SpinAngle / 2.0f, -SpinAngle);
        if (variant == 4) {
            s = s + 1;
            if (s > SliceCount - 1) s = 0;
        }
        // On the way to a moment, a slice is read by the frames up to SliceCount later
        // (the last pass shows them all); one grabbed before that is never seen.
        if (!FrameUnseen(SliceCount)) {
            DrawHeldBack();  // the engine draws straight into the back buffer
            RenderWorld();
            GrabScreenRect(FirstSliceSprite + s, GrabX, GrabY, GrabSize, GrabSize);
        }
        ClearBackBuffer(0);
        if (variant == 4)
            DrawTimeBands(s);
        else
            BlitOpaque(FirstSliceSprite, SlideX, frameCounter);
        BlitKeyed(SpinOverlaySprite, 0, 0);

        frameCounter = frameCounter + 1;
        if (frameCounter > frameLimit) done = true;

        PresentFrame();
        if (EscapeReleased()) EndProgram();
    }

    // Only the coloured lights of pass 2 go; those of pass 1 stay.
    if (variant == 2) {
        FreeLight(RedLight);
        FreeLight(BlueLight);
        FreeLight(GreenLight);
    }
    return 0;
}

int FreeSpinningObject() {
    // The sprites and image are the display service's; they go even without the engine.
    for (int k = 0; k < SliceCount; k++) ReleaseSprite(FirstSliceSprite + k);
    ReleaseSprite(SpinOverlaySprite);
    ReleaseImage(CubeFaceImage);
    if (!EngineLoaded()) return -1;
    // The texture stays until the engine is unloaded.
    FreeCamera(CubeCamera);
    FreeMesh(CubeMesh);
    FreeMaterial(CubeMaterial);
    FreeEntity(CubeEntity);
    return 0;
}
