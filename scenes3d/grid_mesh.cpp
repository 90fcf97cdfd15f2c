// grid_mesh.cpp - the flat double-sided grid, its normals and the travelling wave.
#include "scenes3d/scenes3d.h"

#include <cmath>
#include <cstdlib>

#include "platform/base/float_trig.h"
#include "scenes3d/engine_binding.h"
#include "state/slots.h"

float WavePhase = 0.0f;
float WaveColumnFactor = 0.0f;
float WaveRowFactor = 0.0f;
float WaveAmplitude = 0.0f;

namespace {

// The wave grid of the surface scene: 30 x 30 cells, 31 x 31 vertices.
constexpr int WaveCells = 30;
constexpr int WaveVertexCount = (WaveCells + 1) * (WaveCells + 1);

// Degrees to radians: the 32-bit float nearest to pi / 180.
constexpr float DegreesToRadians = 0.0174532924f;

// Triangle indices are read back as signed 16-bit values, so a grid holds at most
// 32,768 vertices.
constexpr long MaxGridVertices = 32768;

// True when a grid of that many cells fits the 16-bit triangle indices.
bool GridSizeFits(int columns, int rows) {
    if (columns < 1 || rows < 1) return false;
    long vertices = (static_cast<long>(columns) + 1) * (static_cast<long>(rows) + 1);
    return vertices <= MaxGridVertices;
}

struct NormalSum {
    float x, y, z;
};

// Adds the face normal of triangle (p0, p1, p2) to the sums of its three vertices.
// e1 = p0 - p1, e2 = p0 - p2, n = e1 x e2, left unnormalised so that larger faces weigh
// more. Every step is kept in 32-bit floats.
void AddFaceNormal(const GridVertex *vertices, NormalSum *sums, int vertexCount,
                   const MeshTriangle &triangle) {
    // The indices are signed 16-bit values; one outside the grid adds nothing.
    int i0 = static_cast<int16_t>(triangle.index[0]);
    int i1 = static_cast<int16_t>(triangle.index[1]);
    int i2 = static_cast<int16_t>(triangle.index[2]);
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        return;
    const GridVertex &p0 = vertices[i0];
    const GridVertex &p1 = vertices[i1];
    const GridVertex &p2 = vertices[i2];
    float e1x = p0.x - p1.x, e1y = p0.y - p1.y, e1z = p0.z - p1.z;
    float e2x = p0.x - p2.x, e2y = p0.y - p2.y, e2z = p0.z - p2.z;
    float nx = e1y * e2z - e1z * e2y;
    float ny = e1z * e2x - e1x * e2z;
    float nz = e1x * e2y - e1y * e2x;
    for (int index : {i0, i1, i2}) {
        sums[index].x = sums[index].x + nx;
        sums[index].y = sums[index].y + ny;
        sums[index].z = sums[index].z + nz;
    }
}

}  // namespace

int BuildGridMesh(GridVertex *vertices, MeshTriangle *triangles, int columns, int rows) {
    if (vertices == nullptr || triangles == nullptr || !GridSizeFits(columns, rows)) return -1;

    // Integer half-widths: an odd count leaves the grid half a cell off centre.
    int halfColumns = columns / 2;
    int halfRows = rows / 2;

    // Vertices row by row; the normals are left as they are.
    GridVertex *vertex = vertices;
    for (int j = 0; j <= rows; j++) {
        for (int i = 0; i <= columns; i++) {
            vertex->x = static_cast<float>(i - halfColumns);
            vertex->y = 0.0f;
            vertex->z = static_cast<float>(j - halfRows);
            vertex->u = static_cast<float>(i) / static_cast<float>(columns);
            vertex->v = static_cast<float>(j) / static_cast<float>(rows);
            vertex++;
        }
    }

    // Four triangles per cell, cells row by row. a b are the near corners (left, right),
    // c d the far ones. The first two triangles face up; the last two are the same faces
    // wound the other way, so the surface shows from both sides.
    int stride = columns + 1;
    MeshTriangle *triangle = triangles;
    for (int j = 0; j < rows; j++) {
        for (int i = 0; i < columns; i++) {
            auto a = static_cast<uint16_t>(i + j * stride);
            auto b = static_cast<uint16_t>(a + 1);
            auto c = static_cast<uint16_t>(i + (j + 1) * stride);
            auto d = static_cast<uint16_t>(c + 1);
            *triangle++ = MeshTriangle{{c, b, a}};
            *triangle++ = MeshTriangle{{b, c, d}};
            *triangle++ = MeshTriangle{{a, b, c}};
            *triangle++ = MeshTriangle{{d, c, b}};
        }
    }
    return 0;
}

int ComputeGridNormals(GridVertex *vertices, const MeshTriangle *triangles, int columns, int rows) {
    if (vertices == nullptr || triangles == nullptr || !GridSizeFits(columns, rows)) return -1;
    int vertexCount = (columns + 1) * (rows + 1);

    // Zero-filled scratch sums, one triple per vertex. Without it the normals stay as
    // they were.
    auto *sums = static_cast<NormalSum *>(std::calloc(vertexCount, sizeof(NormalSum)));
    if (sums == nullptr) return -1;

    // Only the first two triangles of each cell; the other two are the same faces
    // reversed and would cancel them.
    int cellCount = columns * rows;
    for (int cell = 0; cell < cellCount; cell++) {
        AddFaceNormal(vertices, sums, vertexCount, triangles[cell * 4]);
        AddFaceNormal(vertices, sums, vertexCount, triangles[cell * 4 + 1]);
    }

    // Each sum is divided by its length rounded to a whole number (ties to even), so the
    // normals are only close to unit length; a length under one half gives a zero normal.
    for (int index = 0; index < vertexCount; index++) {
        const NormalSum &sum = sums[index];
        float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
        float rounded = std::nearbyint(length);
        GridVertex &vertex = vertices[index];
        if (rounded == 0.0f) {
            vertex.nx = 0.0f;
            vertex.ny = 0.0f;
            vertex.nz = 0.0f;
        } else {
            vertex.nx = sum.x / rounded;
            vertex.ny = sum.y / rounded;
            vertex.nz = sum.z / rounded;
        }
    }

    std::free(sums);
    return 0;
}

int AnimateWave(GridVertex *vertices, MeshTriangle *triangles) {
    if (vertices == nullptr || triangles == nullptr) return -1;

    // Heights of the 31 x 31 grid: a sine of the phase plus a per-column and a per-row
    // step, in degrees. The angle is not reduced to 0..360 first.
    for (int j = 0; j <= WaveCells; j++) {
        for (int i = 0; i <= WaveCells; i++) {
            float angle = WavePhase + static_cast<float>(i) * WaveColumnFactor +
                          static_cast<float>(j) * WaveRowFactor;
            vertices[j * (WaveCells + 1) + i].y =
                WaveAmplitude * FloatSine(angle * DegreesToRadians);
        }
    }

    ComputeGridNormals(vertices, triangles, WaveCells, WaveCells);
    if (SetMeshData != nullptr) {
        SetMeshData(SurfaceMesh, QeltoGridVertices, vertices, WaveVertexCount);
    }
    return 0;
}
