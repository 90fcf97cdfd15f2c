// engine_test_util.cpp - the engine tests' shared helpers: offscreen screen, pixel reads, PNG dumps.
#include "tests/engine/engine_test_util.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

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
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) s->pixels[y * s->pitch + x] = pixel;
}

uint32_t BackPixel(int x, int y) {
    QeltoSurface *s = GetBackBuffer2();
    return s->pixels[y * s->pitch + x] & 0x00FFFFFFu;
}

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
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s->width, s->height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(s->width) * 3);
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) {
            const uint32_t p = s->pixels[y * s->pitch + x];
            row[x * 3 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

TestVertex ScreenPoint(float sx, float sy, float u, float v) {
    return {sx - 320.0f, 240.0f - sy, PixelDepth, 0.0f, 0.0f, -1.0f, u, v};
}

int MakeTestEntity(int number, const TestVertex *vertices, int vertexCount,
                   const uint16_t *indices, int triangleCount, int texture) {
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
const CubeRecord CubeRecords[24] = {
    {-0.5f, 0.5f, -0.5f, 0, 1, 0, 0, 0, 0},     {0.5f, 0.5f, -0.5f, 0, 1, 0, 0, T1, 0},
    {0.5f, 0.5f, 0.5f, 0, 1, 0, 0, T1, T1},     {-0.5f, 0.5f, 0.5f, 0, 1, 0, 0, 0, T1},
    {-0.5f, -0.5f, 0.5f, 0, -1, 0, 0, T1, T1},  {0.5f, -0.5f, 0.5f, 0, -1, 0, 0, T2, T1},
    {0.5f, -0.5f, -0.5f, 0, -1, 0, 0, T2, T2},  {-0.5f, -0.5f, -0.5f, 0, -1, 0, 0, T1, T2},
    {-0.5f, 0.5f, 0.5f, 0, 0, 1, 0, T1, 0},     {0.5f, 0.5f, 0.5f, 0, 0, 1, 0, T2, 0},
    {0.5f, -0.5f, 0.5f, 0, 0, 1, 0, T2, T1},    {-0.5f, -0.5f, 0.5f, 0, 0, 1, 0, T1, T1},
    {0.5f, 0.5f, -0.5f, 0, 0, -1, 0, T1, T2},   {-0.5f, 0.5f, -0.5f, 0, 0, -1, 0, T2, T2},
    {-0.5f, -0.5f, -0.5f, 0, 0, -1, 0, T2, 1},  {0.5f, -0.5f, -0.5f, 0, 0, -1, 0, T1, 1},
    {-0.5f, 0.5f, -0.5f, -1, 0, 0, 0, 0, T1},   {-0.5f, 0.5f, 0.5f, -1, 0, 0, 0, T1, T1},
    {-0.5f, -0.5f, 0.5f, -1, 0, 0, 0, T1, T2},  {-0.5f, -0.5f, -0.5f, -1, 0, 0, 0, 0, T2},
    {0.5f, 0.5f, 0.5f, 1, 0, 0, 0, T2, T1},     {0.5f, 0.5f, -0.5f, 1, 0, 0, 0, 1, T1},
    {0.5f, -0.5f, -0.5f, 1, 0, 0, 0, 1, T2},    {0.5f, -0.5f, 0.5f, 1, 0, 0, 0, T2, T2},
};
static_assert(sizeof(CubeRecord) == 36);

}  // namespace

const uint8_t *CubeVertexRecords = reinterpret_cast<const uint8_t *>(CubeRecords);
const uint16_t CubeTriangles[36] = {2,  1,  0,  0,  3,  2,  6,  5,  4,  4,  7,  6,
                                    10, 9,  8,  8,  11, 10, 14, 13, 12, 12, 15, 14,
                                    18, 17, 16, 16, 19, 18, 22, 21, 20, 20, 23, 22};
