// render.cpp - RenderWorld's work for one camera: transform, light, clip, project and hand triangles to the rasteriser.
//
// The stages are the ones listed in qelto.h. Scratch memory (transformed vertices, the
// depth buffer) grows to the largest mesh and screen seen and is then reused, so a frame
// allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/raster.h"
#include "platform/base/float_trig.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// A vertex after lighting, in camera space, with the planes it lies outside of.
struct CameraVertex {
    float x, y, z, u, v, r, g, b;
    unsigned outside;  // one bit per clip plane
};

std::vector<CameraVertex> Transformed;
std::vector<ScreenVertex> Projected;  // the same vertices on the screen, when in front
float *DepthBuffer = nullptr;         // whole-screen depth, for wireframe views
int DepthWidth = 0, DepthHeight = 0;

// Solid views are drawn in tiles: every triangle that survives clipping and culling is
// made ready for drawing once and kept with the tiles its bounding box touches, then each
// tile is drawn on its own with a depth buffer small enough to stay in the first-level
// cache.
constexpr int TileSize = 64;
std::vector<PreparedTriangle> Binned;
std::vector<std::vector<uint32_t>> TileBins;
int TilesAcross = 0, TilesDown = 0;
// Solid spans may read (never write) seven values past a row: hence the eight to spare.
alignas(32) float TileDepth[TileSize * TileSize + 8];

// A plain white texel for entities without a texture.
uint32_t WhiteTexel = 0x00FFFFFFu;

constexpr float DegreesToRadians = 0.0174532924f;
constexpr int ClipPlaneCount = 5;
constexpr int MaxClipVertices = 3 + ClipPlaneCount;

// A 3 x 3 matrix as three rows.
struct Matrix3 {
    float m[3][3];
};

Matrix3 Multiply(const Matrix3 &a, const Matrix3 &b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// R = Ry(yaw) * Rx(pitch) * Rz(roll) for column vectors: roll about z first, then pitch
// about x, then yaw about y, all about the fixed axes.
Matrix3 RotationOf(Vec3 angles) {
    const float p = angles.x * DegreesToRadians, y = angles.y * DegreesToRadians,
                r = angles.z * DegreesToRadians;
    const float cp = FloatCosine(p), sp = FloatSine(p), cy = FloatCosine(y), sy = FloatSine(y),
                cr = FloatCosine(r), sr = FloatSine(r);
    const Matrix3 rx = {{{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}}};
    const Matrix3 ry = {{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    const Matrix3 rz = {{{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}}};
    return Multiply(ry, Multiply(rx, rz));
}

// The viewport of a camera in pixels, its centre and focal length.
struct View {
    int x0, y0, x1, y1;  // pixel rectangle, x1 and y1 exclusive
    float cx, cy, focal;
    float plane[ClipPlaneCount][4];  // a * x + b * y + c * z + d >= 0 inside (camera space)
};

bool MakeView(const EngineCamera &camera, const QeltoSurface &target, View &view) {
    auto toPixels = [](float percent, int size) {
        const float p = std::nearbyint(percent * static_cast<float>(size) / 100.0f);
        return static_cast<int>(std::clamp(p, 0.0f, static_cast<float>(size)));
    };
    view.x0 = toPixels(camera.left, target.width);
    view.y0 = toPixels(camera.top, target.height);
    view.x1 = toPixels(camera.left + camera.width, target.width);
    view.y1 = toPixels(camera.top + camera.height, target.height);
    if (view.x1 <= view.x0 || view.y1 <= view.y0) return false;
    view.cx = 0.5f * static_cast<float>(view.x0 + view.x1);
    view.cy = 0.5f * static_cast<float>(view.y0 + view.y1);
    view.focal = static_cast<float>(view.y1 - view.y0);
    // sx = cx + f x / z lies in [x0, x1] and sy = cy - f y / z in [y0, y1] exactly when
    // these are non-negative (z > 0 after the near plane); all are linear in x, y, z.
    const float f = view.focal;
    const float planes[ClipPlaneCount][4] = {
        {0, 0, 1, -NearPlane},
        {f, 0, view.cx - static_cast<float>(view.x0), 0},
        {-f, 0, static_cast<float>(view.x1) - view.cx, 0},
        {0, -f, view.cy - static_cast<float>(view.y0), 0},
        {0, f, static_cast<float>(view.y1) - view.cy, 0},
    };
    std::memcpy(view.plane, planes, sizeof(planes));
    return true;
}

float PlaneDistance(const View &view, int plane, const CameraVertex &v) {
    const float *p = view.plane[plane];
    return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3];
}

ScreenVertex Project(const CameraVertex &v, const View &view) {
    const float iw = 1.0f / v.z;
    return {view.cx + view.focal * v.x * iw,
            view.cy - view.focal * v.y * iw,
            iw,
            v.u * iw,
            v.v * iw,
            v.r,
            v.g,
            v.b};
}

// Lights every vertex of the mesh in world space and moves it into camera space.
void TransformEntity(const EngineEntity &entity, const EngineMesh &mesh, const EngineCamera &camera,
                     const View &view) {
    const Matrix3 rotation = RotationOf(entity.angles);
    const Vec3 s = entity.scale;
    // Normals turn with the rotation and with the inverse of the scale (the inverse
    // transpose of R * S); they are renormalised afterwards.
    const float ns[3] = {s.x != 0.0f ? 1.0f / s.x : 0.0f, s.y != 0.0f ? 1.0f / s.y : 0.0f,
                         s.z != 0.0f ? 1.0f / s.z : 0.0f};
    const auto &R = rotation.m;

    // The lights in use, gathered once.
    const EngineLight *lights[ObjectCount];
    int lightCount = 0;
    for (const EngineLight &light : Lights)
        if (light.used) lights[lightCount++] = &light;

    const size_t count = mesh.vertices.size();
    Transformed.resize(std::max(Transformed.size(), count));
    Projected.resize(std::max(Projected.size(), count));
    for (size_t i = 0; i < count; ++i) {
        const EngineVertex &in = mesh.vertices[i];
        CameraVertex &out = Transformed[i];
        // Object -> world.
        const float ox = in.x * s.x, oy = in.y * s.y, oz = in.z * s.z;
        const Vec3 w = {R[0][0] * ox + R[0][1] * oy + R[0][2] * oz + entity.position.x,
                        R[1][0] * ox + R[1][1] * oy + R[1][2] * oz + entity.position.y,
                        R[2][0] * ox + R[2][1] * oy + R[2][2] * oz + entity.position.z};
        const float mx = in.nx * ns[0], my = in.ny * ns[1], mz = in.nz * ns[2];
        float nx = R[0][0] * mx + R[0][1] * my + R[0][2] * mz;
        float ny = R[1][0] * mx + R[1][1] * my + R[1][2] * mz;
        float nz = R[2][0] * mx + R[2][1] * my + R[2][2] * mz;
        const float nn = nx * nx + ny * ny + nz * nz;
        float red = AmbientLight, green = AmbientLight, blue = AmbientLight;
        if (nn > 0.0f) {
            const float inv = 1.0f / std::sqrt(nn);
            nx *= inv;
            ny *= inv;
            nz *= inv;
            // Lambert: each light adds its colour times the cosine between the normal and
            // the direction to the light, when positive.
            for (int k = 0; k < lightCount; ++k) {
                const EngineLight &light = *lights[k];
                const float lx = light.position.x - w.x, ly = light.position.y - w.y,
                            lz = light.position.z - w.z;
                const float dot = nx * lx + ny * ly + nz * lz;
                if (dot <= 0.0f) continue;
                const float cosine = dot / std::sqrt(lx * lx + ly * ly + lz * lz);
                red += light.red * cosine;
                green += light.green * cosine;
                blue += light.blue * cosine;
            }
        }
        // World -> camera: the offset from the eye measured along the camera's axes.
        const float dx = w.x - camera.position.x, dy = w.y - camera.position.y,
                    dz = w.z - camera.position.z;
        out.x = dx * camera.right.x + dy * camera.right.y + dz * camera.right.z;
        out.y = dx * camera.up.x + dy * camera.up.y + dz * camera.up.z;
        out.z = dx * camera.forward.x + dy * camera.forward.y + dz * camera.forward.z;
        out.u = in.u;
        out.v = in.v;
        out.r = std::min(red, 1.0f);
        out.g = std::min(green, 1.0f);
        out.b = std::min(blue, 1.0f);
        out.outside = 0;
        for (int p = 0; p < ClipPlaneCount; ++p)
            if (PlaneDistance(view, p, out) < 0.0f) out.outside |= 1u << p;
        // Projected once here for the triangles that need no clipping.
        if (out.outside == 0) Projected[i] = Project(out, view);
    }
}

// Sutherland-Hodgman: cuts the polygon by every plane its vertices lie outside of.
// Attributes are linear in camera space, so clipped vertices interpolate them directly.
int ClipPolygon(CameraVertex *polygon, int count, unsigned planes, const View &view) {
    CameraVertex scratch[MaxClipVertices + 1];
    CameraVertex *in = polygon, *out = scratch;
    for (int p = 0; p < ClipPlaneCount && count >= 3; ++p) {
        if ((planes & (1u << p)) == 0) continue;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const CameraVertex &a = in[i];
            const CameraVertex &b = in[(i + 1) % count];
            const float da = PlaneDistance(view, p, a), db = PlaneDistance(view, p, b);
            if (da >= 0.0f) out[n++] = a;
            if ((da >= 0.0f) != (db >= 0.0f)) {
                const float t = da / (da - db);  // where the edge crosses the plane
                CameraVertex c;
                c.x = a.x + (b.x - a.x) * t;
                c.y = a.y + (b.y - a.y) * t;
                c.z = a.z + (b.z - a.z) * t;
                c.u = a.u + (b.u - a.u) * t;
                c.v = a.v + (b.v - a.v) * t;
                c.r = a.r + (b.r - a.r) * t;
                c.g = a.g + (b.g - a.g) * t;
                c.b = a.b + (b.b - a.b) * t;
                c.outside = 0;
                out[n++] = c;
            }
        }
        count = n;
        std::swap(in, out);
    }
    if (in != polygon) std::memcpy(polygon, in, sizeof(CameraVertex) * std::max(count, 0));
    return count;
}

// Twice the signed area on the screen; positive for a clockwise turn as seen (y down).
float SignedArea(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c) {
    return (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
}

// Hands a visible screen triangle on: straight to the depth buffer in wireframe views,
// otherwise to the bins of the tiles it touches.
void EmitTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                  const View &view, const RasterTarget &target) {
    if (target.depthOnly) {
        RasteriseTriangle(a, b, c, target);
        return;
    }
    const float minX = std::min({a.sx, b.sx, c.sx}), maxX = std::max({a.sx, b.sx, c.sx});
    const float minY = std::min({a.sy, b.sy, c.sy}), maxY = std::max({a.sy, b.sy, c.sy});
    const int x0 = std::max(static_cast<int>(minX) - view.x0, 0);
    const int y0 = std::max(static_cast<int>(minY) - view.y0, 0);
    const int x1 = std::min(static_cast<int>(maxX) - view.x0, view.x1 - view.x0 - 1);
    const int y1 = std::min(static_cast<int>(maxY) - view.y0, view.y1 - view.y0 - 1);
    if (x1 < x0 || y1 < y0) return;
    const uint32_t index = static_cast<uint32_t>(Binned.size());
    Binned.emplace_back();
    if (!PrepareTriangle(a, b, c, target, Binned.back())) {
        Binned.pop_back();
        return;
    }
    for (int ty = y0 / TileSize; ty <= y1 / TileSize; ++ty)
        for (int tx = x0 / TileSize; tx <= x1 / TileSize; ++tx)
            TileBins[static_cast<size_t>(ty) * TilesAcross + tx].push_back(index);
}

// Depth -1 lies behind everything: every drawn 1/z is positive.
void ClearTileDepth() {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 behind = _mm_set1_ps(-1.0f);
    for (int i = 0; i < TileSize * TileSize; i += 4) _mm_store_ps(TileDepth + i, behind);
#else
    std::fill_n(TileDepth, TileSize * TileSize, -1.0f);
#endif
}

// Draws every tile of the view from its bin.
void DrawTiles(const View &view, RasterTarget target) {
    for (int ty = 0; ty < TilesDown; ++ty)
        for (int tx = 0; tx < TilesAcross; ++tx) {
            const std::vector<uint32_t> &bin = TileBins[static_cast<size_t>(ty) * TilesAcross + tx];
            if (bin.empty()) continue;
            target.x0 = view.x0 + tx * TileSize;
            target.y0 = view.y0 + ty * TileSize;
            target.x1 = std::min(target.x0 + TileSize, view.x1);
            target.y1 = std::min(target.y0 + TileSize, view.y1);
            ClearTileDepth();
            target.depth = TileDepth;
            target.depthPitch = TileSize;
            target.depthX0 = target.x0;
            target.depthY0 = target.y0;
            for (uint32_t index : bin) DrawPreparedTriangle(Binned[index], target);
        }
}

// Clips, projects, culls and rasterises one triangle of the transformed vertices.
void DrawCameraTriangle(const uint16_t *index, const View &view, const RasterTarget &target) {
    const CameraVertex &a = Transformed[index[0]], &b = Transformed[index[1]],
                       &c = Transformed[index[2]];
    if (a.outside & b.outside & c.outside) return;  // wholly outside one plane
    const unsigned cut = a.outside | b.outside | c.outside;
    if (cut == 0) {
        const ScreenVertex &sa = Projected[index[0]], &sb = Projected[index[1]],
                           &sc = Projected[index[2]];
        if (SignedArea(sa, sb, sc) > 0.0f) EmitTriangle(sa, sb, sc, view, target);
        return;
    }
    CameraVertex polygon[MaxClipVertices + 1] = {a, b, c};
    const int count = ClipPolygon(polygon, 3, cut, view);
    if (count < 3) return;
    ScreenVertex s[MaxClipVertices + 1];
    for (int i = 0; i < count; ++i) s[i] = Project(polygon[i], view);
    // The clipped polygon keeps the triangle's turn; its whole area decides the culling.
    float area = 0.0f;
    for (int i = 1; i + 1 < count; ++i) area += SignedArea(s[0], s[i], s[i + 1]);
    if (area <= 0.0f) return;
    for (int i = 1; i + 1 < count; ++i) EmitTriangle(s[0], s[i], s[i + 1], view, target);
}

// Clips an edge to the near plane, projects it and draws it as a white line.
void DrawCameraEdge(CameraVertex a, CameraVertex b, const View &view, const RasterTarget &target) {
    if (a.z < NearPlane && b.z < NearPlane) return;
    if (a.z < NearPlane || b.z < NearPlane) {
        const float t = (NearPlane - a.z) / (b.z - a.z);
        CameraVertex c = a;
        c.x = a.x + (b.x - a.x) * t;
        c.y = a.y + (b.y - a.y) * t;
        c.z = NearPlane;
        (a.z < NearPlane ? a : b) = c;
    }
    RasteriseLine(Project(a, view), Project(b, view), 0x00FFFFFFu, target);
}

bool SameFacing(const CameraVertex *v, const uint16_t *t, const uint16_t *o) {
    auto normal = [v](const uint16_t *tri) {
        const CameraVertex &p0 = v[tri[0]], &p1 = v[tri[1]], &p2 = v[tri[2]];
        const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
        Vec3 n = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return l > 0.0f ? Vec3{n.x / l, n.y / l, n.z / l} : Vec3{0, 0, 0};
    };
    const Vec3 n = normal(t), m = normal(o);
    return n.x * m.x + n.y * m.y + n.z * m.z > 0.9995f;
}

// For every triangle edge (a -> b), another triangle holding the edge b -> a, or -1.
// Built once per triangle list, only for wireframe views.
void BuildTwins(EngineMesh &mesh) {
    const size_t triangles = mesh.indices.size() / 3;
    std::vector<std::pair<uint32_t, uint32_t>> keyed(triangles * 3);
    for (size_t t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e) {
            const uint32_t from = mesh.indices[t * 3 + e], to = mesh.indices[t * 3 + (e + 1) % 3];
            keyed[t * 3 + e] = {from << 16 | to, static_cast<uint32_t>(t)};
        }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    mesh.twins.assign(triangles * 3, -1);
    for (size_t t = 0; t < triangles; ++t)
        for (int e = 0; e < 3; ++e) {
            const uint32_t from = mesh.indices[t * 3 + e], to = mesh.indices[t * 3 + (e + 1) % 3];
            const uint32_t wanted = to << 16 | from;
            auto it = std::lower_bound(keyed.begin(), keyed.end(), wanted,
                                       [](const auto &x, uint32_t k) { return x.first < k; });
            if (it != keyed.end() && it->first == wanted)
                mesh.twins[t * 3 + e] = static_cast<int>(it->second);
        }
    mesh.twinsValid = true;
}

bool EnsureDepth(const QeltoSurface &target) {
    if (DepthBuffer != nullptr && DepthWidth == target.width && DepthHeight == target.height)
        return true;
    std::free(DepthBuffer);
    DepthBuffer = static_cast<float *>(
        std::malloc(static_cast<size_t>(target.width) * target.height * sizeof(float)));
    DepthWidth = DepthBuffer != nullptr ? target.width : 0;
    DepthHeight = DepthBuffer != nullptr ? target.height : 0;
    return DepthBuffer != nullptr;
}

}  // namespace

void FreeRenderScratch() {
    std::vector<CameraVertex>().swap(Transformed);
    std::vector<ScreenVertex>().swap(Projected);
    std::vector<PreparedTriangle>().swap(Binned);
    std::vector<std::vector<uint32_t>>().swap(TileBins);
    TilesAcross = TilesDown = 0;
    std::free(DepthBuffer);
    DepthBuffer = nullptr;
    DepthWidth = DepthHeight = 0;
}

void RenderCamera(const EngineCamera &camera, QeltoSurface *surface) {
    View view;
    if (surface == nullptr || surface->pixels == nullptr || !MakeView(camera, *surface, view))
        return;
    RasterTarget target{};
    target.pixels = surface->pixels;
    target.pitch = surface->pitch;
    target.x0 = view.x0;
    target.y0 = view.y0;
    target.x1 = view.x1;
    target.y1 = view.y1;
    target.depthOnly = camera.mode == 1;
    if (target.depthOnly) {
        if (!EnsureDepth(*surface)) return;
        // Depth -1 lies behind everything: every drawn 1/z is positive.
        for (int y = view.y0; y < view.y1; ++y)
            std::fill_n(DepthBuffer + static_cast<size_t>(y) * DepthWidth + view.x0,
                        view.x1 - view.x0, -1.0f);
        target.depth = DepthBuffer;
        target.depthPitch = DepthWidth;
    } else {
        Binned.clear();
        TilesAcross = (view.x1 - view.x0 + TileSize - 1) / TileSize;
        TilesDown = (view.y1 - view.y0 + TileSize - 1) / TileSize;
        const size_t tiles = static_cast<size_t>(TilesAcross) * TilesDown;
        if (TileBins.size() < tiles) TileBins.resize(tiles);
        for (size_t i = 0; i < tiles; ++i) TileBins[i].clear();
    }

    // Solid pass (or, for wireframe, the depth of the surfaces that hide edges).
    for (const EngineEntity &entity : Entities) {
        if (!entity.used || entity.mesh < 0 || !Meshes[entity.mesh].used) continue;
        const EngineMesh &mesh = Meshes[entity.mesh];
        if (mesh.vertices.empty() || mesh.indices.empty()) continue;
        const EngineTexture *texture = nullptr;
        if (entity.material >= 0 && Materials[entity.material].used) {
            const int t = Materials[entity.material].texture;
            if (t >= 0 && Textures[t].used) texture = &Textures[t];
        }
        if (texture != nullptr) {
            target.texels = texture->surface.pixels;
            target.texWidth = texture->surface.width;
            target.texHeight = texture->surface.height;
            target.texPitch = texture->surface.pitch;
        } else {
            target.texels = &WhiteTexel;
            target.texWidth = target.texHeight = target.texPitch = 1;
        }
        TransformEntity(entity, mesh, camera, view);
        const int vertexCount = static_cast<int>(mesh.vertices.size());
        const uint16_t *index = mesh.indices.data();
        const size_t triangles = mesh.indices.size() / 3;
        for (size_t t = 0; t < triangles; ++t, index += 3) {
            if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount)
                continue;
            DrawCameraTriangle(index, view, target);
        }
    }
    if (camera.mode != 1) {
        DrawTiles(view, target);
        return;
    }

    // Wireframe: the edges of the faces turned to the viewer, tested against that depth,
    // leaving out an edge whose neighbour across it lies in the same plane.
    for (EngineEntity &entity : Entities) {
        if (!entity.used || entity.mesh < 0 || !Meshes[entity.mesh].used) continue;
        EngineMesh &mesh = Meshes[entity.mesh];
        if (mesh.vertices.empty() || mesh.indices.empty()) continue;
        if (!mesh.twinsValid) BuildTwins(mesh);
        TransformEntity(entity, mesh, camera, view);
        const CameraVertex *v = Transformed.data();
        const int vertexCount = static_cast<int>(mesh.vertices.size());
        const size_t triangles = mesh.indices.size() / 3;
        for (size_t t = 0; t < triangles; ++t) {
            const uint16_t *index = &mesh.indices[t * 3];
            if (index[0] >= vertexCount || index[1] >= vertexCount || index[2] >= vertexCount)
                continue;
            // Facing: the triangle's normal against the direction from the eye.
            const CameraVertex &p0 = v[index[0]], &p1 = v[index[1]], &p2 = v[index[2]];
            const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
            const float bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
            const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            // Clockwise on screen in a left-handed view means the normal a x b points
            // back toward the eye: n . p0 < 0.
            if (nx * p0.x + ny * p0.y + nz * p0.z >= 0.0f) continue;
            for (int e = 0; e < 3; ++e) {
                const int twin = mesh.twins[t * 3 + e];
                if (twin >= 0) {
                    const uint16_t *other = &mesh.indices[twin * 3];
                    if (other[0] < vertexCount && other[1] < vertexCount &&
                        other[2] < vertexCount && SameFacing(v, index, other))
                        continue;
                }
                DrawCameraEdge(v[index[e]], v[index[(e + 1) % 3]], view, target);
            }
        }
    }
}
