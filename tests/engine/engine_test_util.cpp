// engine_test_util.cpp - the engine tests' shared helpers: offscreen screen, pixel reads, PNG dumps.
#include "tests/engine/engine_test_util.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/float_trig.h"
#include "tools/png/png_writer.h"

// Brings up the engine on an offscreen screen and gives tests the means to build numbered objects,
// clear or read the back buffer and save it as a picture. A test opens the screen first, creates
// objects, clears the buffer, renders, then reads pixels and finally ends the engine. The engine
// holds the objects by number, so reusing a number for the same kind of object replaces what an
// earlier call made. The wave and cube builders supply geometry that the two scene setups load.
// Offscreen mode is selected before the screen is opened.
void OpenTestScreen() {
    InitEngine3DFirst();
    InitCamera();
    InitTexture();
    InitEntity();
    InitLight();
    InitMaterial();
    InitMesh();
    InitEngine3D();
    UseOffscreen3D(1);
    OpenScreen3D(640, 480, 32, "engine test", 1, nullptr, 0);
}

void CloseTestScreen() { EndEngine3D(); }

void FillBackBuffer(uint32_t pixel) {
    QeltoSurface *s = GetBackBuffer2();
    if (s == nullptr) return;
    // Rows are pitch pixels apart, which need not equal the width, so each index is built from the
    // pitch.
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) s->pixels[y * s->pitch + x] = pixel;
}

// Needs an open screen and a position inside it, as neither is checked here. The mask drops the
// top byte, so results compare directly with 0x00RRGGBB constants.
uint32_t BackPixel(int x, int y) {
    QeltoSurface *s = GetBackBuffer2();
    return s->pixels[y * s->pitch + x] & 0x00FFFFFFu;
}

// Only the stored pixel is masked, so the argument must have a zero top byte; given 0xFF000000,
// every pixel would count as different.
int CountNot(uint32_t pixel) {
    QeltoSurface *s = GetBackBuffer2();
    int n = 0;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) n += (s->pixels[y * s->pitch + x] & 0xFFFFFFu) != pixel;
    return n;
}

void DumpBackBuffer(const std::string &name) {
    const char *dir = std::getenv("ENGINE_TEST_PNG_DIR");
    QeltoSurface *s = GetBackBuffer2();
    if (dir == nullptr || s == nullptr) return;
    const std::string path = std::string(dir) + "/" + name + ".png";
    WritePngPixels(path, s->pixels, s->width, s->height, s->pitch);
}

// Undoes the projection: (100, 100) becomes x = -220, y = 140 at depth 480, which projects back to
// 320 - 220 = 100 and 240 - 140 = 100. The subtraction for y is reversed because screen rows grow
// downwards.
TestVertex ScreenPoint(float sx, float sy, float u, float v) {
    return {sx - 320.0f, 240.0f - sy, PixelDepth, 0.0f, 0.0f, -1.0f, u, v};
}

// The mesh capacity is exactly vertexCount. Mesh and material are made before the entity because
// it takes their handles, and a texture must likewise exist already for its handle to be found.
int MakeTestEntity(int number, const TestVertex *vertices, int vertexCount, const uint16_t *indices,
                   int triangleCount, int texture) {
    CreateMesh(number, static_cast<float>(vertexCount));
    SetMeshData(number, QeltoGridVertices, vertices, vertexCount);
    SetMeshData(number, QeltoTriangles, indices, triangleCount);
    CreateMaterial(number, texture >= 0 ? TextureID(texture) : 0);
    CreateEntity(number, MeshID(number), MaterialID(number));
    return number;
}

void FillTexture(int texture, uint32_t pixel) {
    QeltoSurface *s = TextureOutput(texture);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) s->pixels[y * s->pitch + x] = pixel;
}

// Numbers 200 and 201 stay clear of the lights 26, 27 and 31 that the wave scene creates.
void LightFromCamera() {
    CreateLight2(200, 0xFFFFFF, 0.0f, 0.0f, 0.0f);
    CreateLight2(201, 0xFFFFFF, 0.0f, 0.0f, 0.0f);
}

namespace {

// The cube: four vertices per face (+y, -y, +z, -z, -x, +x), each face one cell of a
// 3 x 3 division of the texture laid out as a cross.
struct CubeRecord {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr float T1 = 1.0f / 3.0f, T2 = 2.0f / 3.0f;
// Corners are repeated for each face because normal and texture position differ between faces, so
// the 8 corners of the cube need 24 records.
const CubeRecord CubeRecords[24] = {
    {-0.5f, 0.5f, -0.5f, 0, 1, 0, 0, 0, 0},    {0.5f, 0.5f, -0.5f, 0, 1, 0, 0, T1, 0},
    {0.5f, 0.5f, 0.5f, 0, 1, 0, 0, T1, T1},    {-0.5f, 0.5f, 0.5f, 0, 1, 0, 0, 0, T1},
    {-0.5f, -0.5f, 0.5f, 0, -1, 0, 0, T1, T1}, {0.5f, -0.5f, 0.5f, 0, -1, 0, 0, T2, T1},
    {0.5f, -0.5f, -0.5f, 0, -1, 0, 0, T2, T2}, {-0.5f, -0.5f, -0.5f, 0, -1, 0, 0, T1, T2},
    {-0.5f, 0.5f, 0.5f, 0, 0, 1, 0, T1, 0},    {0.5f, 0.5f, 0.5f, 0, 0, 1, 0, T2, 0},
    {0.5f, -0.5f, 0.5f, 0, 0, 1, 0, T2, T1},   {-0.5f, -0.5f, 0.5f, 0, 0, 1, 0, T1, T1},
    {0.5f, 0.5f, -0.5f, 0, 0, -1, 0, T1, T2},  {-0.5f, 0.5f, -0.5f, 0, 0, -1, 0, T2, T2},
    {-0.5f, -0.5f, -0.5f, 0, 0, -1, 0, T2, 1}, {0.5f, -0.5f, -0.5f, 0, 0, -1, 0, T1, 1},
    {-0.5f, 0.5f, -0.5f, -1, 0, 0, 0, 0, T1},  {-0.5f, 0.5f, 0.5f, -1, 0, 0, 0, T1, T1},
    {-0.5f, -0.5f, 0.5f, -1, 0, 0, 0, T1, T2}, {-0.5f, -0.5f, -0.5f, -1, 0, 0, 0, 0, T2},
    {0.5f, 0.5f, 0.5f, 1, 0, 0, 0, T2, T1},    {0.5f, 0.5f, -0.5f, 1, 0, 0, 0, 1, T1},
    {0.5f, -0.5f, -0.5f, 1, 0, 0, 0, 1, T2},   {0.5f, -0.5f, 0.5f, 1, 0, 0, 0, T2, T2},
};
// The records are handed over as raw bytes, so nine 4-byte fields must pack without padding.
static_assert(sizeof(CubeRecord) == 36);

}  // namespace

const uint8_t *CubeVertexRecords = reinterpret_cast<const uint8_t *>(CubeRecords);
// Face f owns vertices 4f to 4f + 3 and is split into (4f+2, 4f+1, 4f) and (4f, 4f+3, 4f+2); face
// 1 gives 6, 5, 4 and 4, 7, 6.
const uint16_t CubeTriangles[36] = {2,  1,  0,  0,  3,  2,  6,  5,  4,  4,  7,  6,
                                    10, 9,  8,  8,  11, 10, 14, 13, 12, 12, 15, 14,
                                    18, 17, 16, 16, 19, 18, 22, 21, 20, 20, 23, 22};

// The caller provides room for 961 vertices and 10800 indices. Thirty cells need 31 vertices a
// side, hence the row step of 31.
void BuildWaveGrid(TestVertex *vertices, uint16_t *indices) {
    for (int j = 0; j <= 30; ++j)
        for (int i = 0; i <= 30; ++i)
            vertices[j * 31 + i] = {static_cast<float>(i - 15),
                                    0.0f,
                                    static_cast<float>(j - 15),
                                    0.0f,
                                    1.0f,
                                    0.0f,
                                    i / 30.0f,
                                    j / 30.0f};
    uint16_t *t = indices;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i) {
            const uint16_t a = static_cast<uint16_t>(i + j * 31), b = a + 1,
                           c = static_cast<uint16_t>(i + (j + 1) * 31), d = c + 1;
            // The first two triangles face up and the last two are the same ones reversed. Cell 0
            // has a = 0, b = 1, c = 31, d = 32. AnimateWaveGrid relies on this order.
            const uint16_t cell[12] = {c, b, a, b, c, d, a, b, c, d, c, b};
            for (uint16_t k : cell) *t++ = k;
        }
}

// Changes only heights and normals, so BuildWaveGrid must have filled x, z and the indices. With
// phase 0, vertex i = 18, j = 0 is at 90 degrees and gets height 2.
void AnimateWaveGrid(TestVertex *vertices, const uint16_t *indices, float phase) {
    for (int j = 0; j <= 30; ++j)
        for (int i = 0; i <= 30; ++i)
            vertices[j * 31 + i].y =
                2.0f * FloatSine((phase + i * 5.0f + j * 9.0f) * 0.0174532924f);
    std::vector<float> sums(WaveVertexCount * 3, 0.0f);
    // Only the first two triangles of each cell are summed; adding the reversed pair would cancel
    // every normal to zero.
    for (int cell = 0; cell < 900; ++cell)
        for (int k = 0; k < 2; ++k) {
            const uint16_t *tri = indices + cell * 12 + k * 3;
            const TestVertex &p0 = vertices[tri[0]], &p1 = vertices[tri[1]], &p2 = vertices[tri[2]];
            const float e1[3] = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
            const float e2[3] = {p0.x - p2.x, p0.y - p2.y, p0.z - p2.z};
            // The cross product is left unnormalised, so larger triangles weigh more in the shared
            // vertex normal. On a flat grid it points to +y.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            for (int m = 0; m < 3; ++m)
                for (int a = 0; a < 3; ++a) sums[tri[m] * 3 + a] += n[a];
        }
    for (int i = 0; i < WaveVertexCount; ++i) {
        const float *s = &sums[i * 3];
        const float l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        // A zero sum yields a zero normal instead of a division by zero.
        vertices[i].nx = l > 0 ? s[0] / l : 0;
        vertices[i].ny = l > 0 ? s[1] / l : 0;
        vertices[i].nz = l > 0 ? s[2] / l : 0;
    }
}

void SetUpWaveScene(const TestVertex *vertices, const uint16_t *indices, float tilt) {
    CreateMesh(29, 961.0f);
    SetMeshData(29, QeltoGridVertices, vertices, WaveVertexCount);
    SetMeshData(29, QeltoTriangles, indices, WaveTriangleCount);
    CreateTexture(30, 256, 256);
    QeltoSurface *t = TextureOutput(30);
    // A test pattern: 32-texel checks in two colours with a red-green gradient.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Bit 5 of x and y picks the check: texel (0, 0) is grey, while (32, 0) is 0x002000C0.
            const bool check = ((x >> 5) ^ (y >> 5)) & 1;
            const uint32_t r = static_cast<uint32_t>(x), g = static_cast<uint32_t>(y);
            t->pixels[y * t->pitch + x] = check ? (r << 16 | g << 8 | 0xC0u) : 0x00303030u;
        }
    CreateMaterial(32, TextureID(30));
    CreateEntity(33, MeshID(29), MaterialID(32));
    CreateCamera(34, 0, 0, 100, 100);
    CameraLocate(34, 0, 30, 50);
    CameraLookAt(34, 0, 5, 10);
    CreateLight(31, 0xFFFFFF);
    LightLocate(31, 0, 10, 0);
    CreateLight2(26, 0xFFFFFF, 500, 0, 0);
    CreateLight2(27, 0xFFFFFF, 0, -500, 0);
    RotateEntity(33, tilt, -1.4f, 1.2f);
}

// Creates no light, so the cube shows ambient light only unless the test adds one. The near face
// lies 450 - 45 = 405 from the camera and spans about 90 * 480 / 405 = 107 pixels.
void SetUpCubeScene() {
    CreateMesh(15, 100.0f);
    SetMeshData(15, QeltoCubeVertices, CubeVertexRecords, 24);
    SetMeshData(15, QeltoTriangles, CubeTriangles, 12);
    CreateTexture(28, 256, 256);
    CreateMaterial(20, TextureID(28));
    CreateEntity(21, MeshID(15), MaterialID(20));
    ScaleEntity(21, 90, 90, 90);
    CreateCamera(22, 0, 0, 100, 100);
    MoveCamera(22, 0, 0, -450);
    CameraLookAt(22, EntityX(21), EntityY(21), EntityZ(21));
}

// An empty, non-null value differs by platform: Windows removes the variable, elsewhere it stays
// set but empty.
void SetTestEnvironment(const char *name, const char *value) {
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");  // an empty value removes it
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}
