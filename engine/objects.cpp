// objects.cpp - the engine's numbered objects: cameras, textures, entities, lights, materials and meshes.
//
// Every call checks its object number (0..255) and answers 0 for a number out of range or
// an object that does not exist; nothing is read or written outside its buffer.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/qelto.h"

EngineMesh Meshes[ObjectCount];
EngineTexture Textures[ObjectCount];
EngineMaterial Materials[ObjectCount];
EngineEntity Entities[ObjectCount];
EngineCamera Cameras[ObjectCount];
EngineLight Lights[ObjectCount];

namespace {

bool InRange(int number) { return number >= 0 && number < ObjectCount; }

// A handle is the number + 1; 0 (or anything out of range) means none.
int NumberOfHandle(int handle) { return handle >= 1 && handle <= ObjectCount ? handle - 1 : -1; }

Vec3 Normalised(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float ChannelOf(int colour, int shift) {
    return static_cast<float>((colour >> shift) & 255) / 255.0f;
}

void ReleaseMesh(EngineMesh &mesh) {
    mesh.used = false;
    mesh.capacity = 0;
    std::vector<EngineVertex>().swap(mesh.vertices);
    std::vector<uint16_t>().swap(mesh.indices);
    std::vector<int>().swap(mesh.twins);
    mesh.twinsValid = false;
}

void ReleaseTexture(EngineTexture &texture) {
    texture.used = false;
    std::free(texture.surface.pixels);
    texture.surface = {nullptr, 0, 0, 0};
}

}  // namespace

void FreeAllObjects() {
    for (int i = 0; i < ObjectCount; ++i) {
        ReleaseMesh(Meshes[i]);
        ReleaseTexture(Textures[i]);
        Materials[i] = {};
        Entities[i] = {};
        Cameras[i] = {};
        Lights[i] = {};
    }
}

// ---------------------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------------------

QELTO_API int InitCamera(void) {
    for (EngineCamera &camera : Cameras) camera = {};
    return 1;
}

// A camera at the origin looking down +z, y up; its viewport in percent of the screen.
QELTO_API int CreateCamera(int camera, float left, float top, float width, float height) {
    if (!InRange(camera)) return 0;
    EngineCamera &c = Cameras[camera];
    c = {};
    c.used = true;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.right = {1.0f, 0.0f, 0.0f};
    c.up = {0.0f, 1.0f, 0.0f};
    c.forward = {0.0f, 0.0f, 1.0f};
    return 1;
}

// Moves the camera by an offset in world coordinates; its direction stays.
QELTO_API int MoveCamera(int camera, float x, float y, float z) {
    if (!InRange(camera) || !Cameras[camera].used) return 0;
    Vec3 &p = Cameras[camera].position;
    p = {p.x + x, p.y + y, p.z + z};
    return 1;
}

QELTO_API int CameraLocate(int camera, float x, float y, float z) {
    if (!InRange(camera) || !Cameras[camera].used) return 0;
    Cameras[camera].position = {x, y, z};
    return 1;
}

// Turns the camera to face the point with world +y as up. In this left-handed frame
// right = up x forward and the camera's own up = forward x right. Looking straight up
// or down keeps the previous right axis; a point at the camera changes nothing.
QELTO_API int CameraLookAt(int camera, float x, float y, float z) {
    if (!InRange(camera) || !Cameras[camera].used) return 0;
    EngineCamera &c = Cameras[camera];
    const Vec3 forward = Normalised({x - c.position.x, y - c.position.y, z - c.position.z});
    if (forward.x == 0.0f && forward.y == 0.0f && forward.z == 0.0f) return 1;
    Vec3 right = Normalised(Cross({0.0f, 1.0f, 0.0f}, forward));
    if (right.x == 0.0f && right.y == 0.0f && right.z == 0.0f) right = c.right;
    c.forward = forward;
    c.right = right;
    c.up = Normalised(Cross(forward, right));
    return 1;
}

// 0 draws solid triangles, 1 white edges; any other mode counts as 0.
QELTO_API int CameraRenderMode(int camera, int mode) {
    if (!InRange(camera) || !Cameras[camera].used) return 0;
    Cameras[camera].mode = mode == 1 ? 1 : 0;
    return 1;
}

QELTO_API int FreeCamera(int camera) {
    if (!InRange(camera) || !Cameras[camera].used) return 0;
    Cameras[camera] = {};
    return 1;
}

// ---------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------

QELTO_API int InitTexture(void) {
    for (EngineTexture &texture : Textures) ReleaseTexture(texture);
    return 1;
}

// A new texture, all white; remaking a texture releases the old pixels.
QELTO_API int CreateTexture(int texture, int width, int height) {
    if (!InRange(texture)) return 0;
    if (width <= 0 || height <= 0 || width > MaxTextureSide || height > MaxTextureSide) return 0;
    EngineTexture &t = Textures[texture];
    ReleaseTexture(t);
    const size_t count = static_cast<size_t>(width) * height;
    auto *pixels = static_cast<uint32_t *>(std::malloc(count * sizeof(uint32_t)));
    if (pixels == nullptr) return 0;
    for (size_t i = 0; i < count; ++i) pixels[i] = 0x00FFFFFFu;
    t.surface = {pixels, width, height, width};
    t.used = true;
    return 1;
}

QELTO_API int TextureID(int texture) {
    return InRange(texture) && Textures[texture].used ? texture + 1 : 0;
}

// The texture's pixels for painting; they show on the next RenderWorld.
QELTO_API QeltoSurface *TextureOutput(int texture) {
    return InRange(texture) && Textures[texture].used ? &Textures[texture].surface : nullptr;
}

QELTO_API int TextureWidth(int texture) {
    return InRange(texture) && Textures[texture].used ? Textures[texture].surface.width : 0;
}

QELTO_API int TextureHeight(int texture) {
    return InRange(texture) && Textures[texture].used ? Textures[texture].surface.height : 0;
}

// ---------------------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------------------

QELTO_API int InitEntity(void) {
    for (EngineEntity &entity : Entities) entity = {};
    return 1;
}

// An entity of a mesh and a material (handles from MeshID and MaterialID) at the origin,
// unscaled and unturned.
QELTO_API int CreateEntity(int entity, int mesh, int material) {
    if (!InRange(entity)) return 0;
    EngineEntity &e = Entities[entity];
    e = {};
    e.used = true;
    e.mesh = NumberOfHandle(mesh);
    e.material = NumberOfHandle(material);
    e.scale = {1.0f, 1.0f, 1.0f};
    return 1;
}

QELTO_API int ScaleEntity(int entity, float x, float y, float z) {
    if (!InRange(entity) || !Entities[entity].used) return 0;
    Entities[entity].scale = {x, y, z};
    return 1;
}

// Absolute orientation in degrees: pitch about x, yaw about y, roll about z.
QELTO_API int RotateEntity(int entity, float x, float y, float z) {
    if (!InRange(entity) || !Entities[entity].used) return 0;
    Entities[entity].angles = {x, y, z};
    return 1;
}

QELTO_API float EntityX(int entity) {
    return InRange(entity) && Entities[entity].used ? Entities[entity].position.x : 0.0f;
}

QELTO_API float EntityY(int entity) {
    return InRange(entity) && Entities[entity].used ? Entities[entity].position.y : 0.0f;
}

QELTO_API float EntityZ(int entity) {
    return InRange(entity) && Entities[entity].used ? Entities[entity].position.z : 0.0f;
}

QELTO_API int FreeEntity(int entity) {
    if (!InRange(entity) || !Entities[entity].used) return 0;
    Entities[entity] = {};
    return 1;
}

// ---------------------------------------------------------------------------------------
// Lights
// ---------------------------------------------------------------------------------------

QELTO_API int InitLight(void) {
    for (EngineLight &light : Lights) light = {};
    return 1;
}

// A point light of the colour (red + green * 256 + blue * 65536) at the origin.
QELTO_API int CreateLight(int light, int colour) {
    if (!InRange(light)) return 0;
    EngineLight &l = Lights[light];
    l = {};
    l.used = true;
    l.red = ChannelOf(colour, 0);
    l.green = ChannelOf(colour, 8);
    l.blue = ChannelOf(colour, 16);
    return 1;
}

QELTO_API int CreateLight2(int light, int colour, float x, float y, float z) {
    if (CreateLight(light, colour) == 0) return 0;
    Lights[light].position = {x, y, z};
    return 1;
}

QELTO_API int LightLocate(int light, float x, float y, float z) {
    if (!InRange(light) || !Lights[light].used) return 0;
    Lights[light].position = {x, y, z};
    return 1;
}

QELTO_API int FreeLight(int light) {
    if (!InRange(light) || !Lights[light].used) return 0;
    Lights[light] = {};
    return 1;
}

// ---------------------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------------------

QELTO_API int InitMaterial(void) {
    for (EngineMaterial &material : Materials) material = {};
    return 1;
}

// A material showing a texture (handle from TextureID; 0 for plain white).
QELTO_API int CreateMaterial(int material, int texture) {
    if (!InRange(material)) return 0;
    Materials[material] = {true, NumberOfHandle(texture)};
    return 1;
}

QELTO_API int MaterialID(int material) {
    return InRange(material) && Materials[material].used ? material + 1 : 0;
}

QELTO_API int FreeMaterial(int material) {
    if (!InRange(material) || !Materials[material].used) return 0;
    Materials[material] = {};
    return 1;
}

// ---------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------

QELTO_API int InitMesh(void) {
    for (EngineMesh &mesh : Meshes) ReleaseMesh(mesh);
    return 1;
}

// An empty mesh with room for capacity vertices (cut to 0..65536; the fraction dropped).
QELTO_API int CreateMesh(int mesh, float capacity) {
    if (!InRange(mesh) || !(capacity >= 0.0f)) return 0;
    EngineMesh &m = Meshes[mesh];
    ReleaseMesh(m);
    m.used = true;
    m.capacity =
        capacity >= static_cast<float>(MaxVertices) ? MaxVertices : static_cast<int>(capacity);
    m.vertices.reserve(m.capacity);
    return 1;
}

// Copies count records from buffer: vertices (flags 13: 32-byte grid records, 15: 36-byte
// cube records; at most the capacity, the rest are cut) or triangles (flags 16: three
// 16-bit indices each, at most MaxTriangles). The new records replace the old ones of that
// kind. Triangles naming a vertex the mesh does not hold are skipped when drawn.
QELTO_API int SetMeshData(int mesh, int flags, const void *buffer, int count) {
    if (!InRange(mesh) || !Meshes[mesh].used || count < 0) return 0;
    if (buffer == nullptr && count > 0) return 0;
    EngineMesh &m = Meshes[mesh];
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    if (flags == QeltoGridVertices || flags == QeltoCubeVertices) {
        const int n = count < m.capacity ? count : m.capacity;
        const size_t stride = flags == QeltoGridVertices ? 32 : 36;
        m.vertices.resize(n);
        for (int i = 0; i < n; ++i) {
            const uint8_t *record = bytes + i * stride;
            EngineVertex &v = m.vertices[i];
            std::memcpy(&v.x, record, 24);              // x y z nx ny nz
            std::memcpy(&v.u, record + stride - 8, 8);  // u v (after the colour in 15)
        }
        return 1;
    }
    if (flags == QeltoTriangles) {
        const int n = count < MaxTriangles ? count : MaxTriangles;
        m.indices.resize(static_cast<size_t>(n) * 3);
        if (n > 0) std::memcpy(m.indices.data(), bytes, static_cast<size_t>(n) * 6);
        m.twinsValid = false;
        return 1;
    }
    return 0;
}

QELTO_API int MeshID(int mesh) { return InRange(mesh) && Meshes[mesh].used ? mesh + 1 : 0; }

QELTO_API int FreeMesh(int mesh) {
    if (!InRange(mesh) || !Meshes[mesh].used) return 0;
    ReleaseMesh(Meshes[mesh]);
    return 1;
}

// ---------------------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------------------

// Draws every camera's view into the back buffer, over what it holds.
QELTO_API int RenderWorld(void) {
    QeltoSurface *target = ScreenSurface();
    if (target == nullptr) return 0;
    for (const EngineCamera &camera : Cameras) {
        if (camera.used) RenderCamera(camera, target);
    }
    return 1;
}
