/*
 * Supplies the volume meshes for deferred lights in two separate ways. The look-up finds a
 * built-in mesh by kind, remembers its instance ID in a static slot and uploads changed data
 * before handing the mesh out. The generator builds the vertices and triangles of the round shapes
 * and the pyramid from scratch, then turns the triangles outward; the round shapes are finally
 * enlarged until they enclose the unit sphere.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightMeshes.h"

#include <algorithm>
#include <unordered_map>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"

namespace
{
const int32_t kKindCount = 4;
// Each level makes four faces of one, 20 to 80 to 320, and adds a vertex per edge, 12 to 42 to
// 162, well within 16-bit indices.
const int32_t kIcosphereSubdivisions = 2;   // 320 faces

// Indexed through IndexOf, so the order has to follow the values of DeferredLightMeshKind.
const char* const kResourceNames[kKindCount] = { "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx", "Cube.fbx" };

// What the look-up remembers per kind.
struct MeshSlot
{
    // An ID instead of a pointer: once the mesh is destroyed the ID no longer resolves, and the
    // look-up starts again.
    InstanceID mesh = 0;     // 0 until found
    bool reported = false;   // the missing mesh was logged; later look-ups are silent
};
MeshSlot s_Slots[kKindCount];

// Clamps a value outside the enum to the first or last slot, so the tables are not indexed out of
// bounds: 7 gives 3.
int32_t IndexOf(DeferredLightMeshKind kind)
{
    return std::clamp(static_cast<int32_t>(kind), 0, kKindCount - 1);
}

Mesh* ResolveMesh(InstanceID id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->IsDerivedFrom(&Mesh::s_TypeRecord) ? static_cast<Mesh*>(object) : nullptr;
}

void AddTriangle(DeferredLightMeshGeometry& geometry, uint16_t a, uint16_t b, uint16_t c)
{
    geometry.indices.push_back(a);
    geometry.indices.push_back(b);
    geometry.indices.push_back(c);
}

// Winds every triangle so that it faces away from a point inside the convex shape.
void OrientOutward(DeferredLightMeshGeometry& geometry, const Vector3f& inside)
{
    const Vector3f* p = geometry.positions.data();
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3)
    {
        uint16_t* triangle = geometry.indices.data() + i;
        const Vector3f face = Cross(p[triangle[1]] - p[triangle[0]], p[triangle[2]] - p[triangle[0]]);
        // A negative product means that the normal points towards the inside point, and swapping
        // two corners reverses it. The pyramid's first side, 0 1 2, has normal (0, 2, 2) and gives
        // -1.5, so it becomes 0 2 1.
        if (Dot(face, p[triangle[0]] - inside) < 0.0f)
            std::swap(triangle[1], triangle[2]);
    }
}

// Scales the origin-centred shape so that its nearest face plane lies at distance 1.
void ScaleToHoldUnitSphere(DeferredLightMeshGeometry& geometry)
{
    const Vector3f* p = geometry.positions.data();
    float nearest = 1e30f;
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3)
    {
        const Vector3f& a = p[geometry.indices[i]];
        const Vector3f face = Cross(p[geometry.indices[i + 1]] - a, p[geometry.indices[i + 2]] - a);
        nearest = std::min(nearest, Dot(face, a) / Magnitude(face));
    }
    for (Vector3f& position : geometry.positions)
        position *= 1.0f / nearest;
}

void MakeIcosahedron(DeferredLightMeshGeometry& geometry)
{
    const float phi = 1.61803398875f;
    const Vector3f corners[12] = {
        { -1, phi, 0 }, { 1, phi, 0 }, { -1, -phi, 0 }, { 1, -phi, 0 },
        { 0, -1, phi }, { 0, 1, phi }, { 0, -1, -phi }, { 0, 1, -phi },
        { phi, 0, -1 }, { phi, 0, 1 }, { -phi, 0, -1 }, { -phi, 0, 1 },
    };
    const uint16_t faces[20][3] = {
        { 0, 11, 5 }, { 0, 5, 1 }, { 0, 1, 7 }, { 0, 7, 10 }, { 0, 10, 11 },
        { 1, 5, 9 }, { 5, 11, 4 }, { 11, 10, 2 }, { 10, 7, 6 }, { 7, 1, 8 },
        { 3, 9, 4 }, { 3, 4, 2 }, { 3, 2, 6 }, { 3, 6, 8 }, { 3, 8, 9 },
        { 4, 9, 5 }, { 2, 4, 11 }, { 6, 2, 10 }, { 8, 6, 7 }, { 9, 8, 1 },
    };
    for (const Vector3f& corner : corners)
        geometry.positions.push_back(corner / Magnitude(corner));
    for (const auto& face : faces)
        AddTriangle(geometry, face[0], face[1], face[2]);
}

// Splits every triangle into four, the new corners pushed out onto the unit sphere; an edge's
// midpoint is made once and shared by both triangles on it.
void Subdivide(DeferredLightMeshGeometry& geometry)
{
    std::unordered_map<uint32_t, uint16_t> midpoints;
    const auto midpoint = [&geometry, &midpoints](uint16_t a, uint16_t b) {
        // The smaller index goes in the upper 16 bits, so both directions of an edge give one key:
        // 5, 11 and 11, 5 are both 5 * 65536 + 11 = 327691.
        const uint32_t key = static_cast<uint32_t>(std::min(a, b)) << 16 | std::max(a, b);
        const auto found = midpoints.find(key);
        if (found != midpoints.end())
            return found->second;
        // The sum is not halved, because dividing by its length sets the distance from the origin
        // anyway.
        const Vector3f middle = geometry.positions[a] + geometry.positions[b];
        const uint16_t index = static_cast<uint16_t>(geometry.positions.size());
        geometry.positions.push_back(middle / Magnitude(middle));
        midpoints.emplace(key, index);
        return index;
    };
    // Copied because the index list is cleared and refilled while the old triangles are still
    // being read.
    dynamic_array<uint16_t> coarse(geometry.indices);
    geometry.indices.clear();
    for (size_t i = 0; i + 2 < coarse.size(); i += 3)
    {
        const uint16_t a = coarse[i], b = coarse[i + 1], c = coarse[i + 2];
        const uint16_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        AddTriangle(geometry, a, ab, ca);
        AddTriangle(geometry, ab, b, bc);
        AddTriangle(geometry, ca, bc, c);
        AddTriangle(geometry, ab, bc, ca);
    }
}

void MakePyramid(DeferredLightMeshGeometry& geometry)
{
    // The apex is at the origin and the square base at z = 1, reaching from -1 to 1 in x and y.
    const Vector3f corners[5] = { { 0, 0, 0 }, { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } };
    for (const Vector3f& corner : corners)
        geometry.positions.push_back(corner);
    for (uint16_t side = 0; side < 4; ++side)
        AddTriangle(geometry, 0, uint16_t(1 + side), uint16_t(1 + (side + 1) % 4));
    AddTriangle(geometry, 1, 2, 3);
    AddTriangle(geometry, 1, 3, 4);
}
}

const char* GetDeferredLightMeshName(DeferredLightMeshKind kind)
{
    return kResourceNames[IndexOf(kind)];
}

namespace
{
// Tries the remembered ID first, then the registry. The first miss is logged and sets reported;
// from then on the search stays silent until the mesh turns up, which also clears the flag so that
// a later loss is logged again.
Mesh* FindDeferredLightMesh(DeferredLightMeshKind kind)
{
    MeshSlot& slot = s_Slots[IndexOf(kind)];
    if (Mesh* mesh = ResolveMesh(slot.mesh))
        return mesh;
    slot.mesh = 0;
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    const char* name = GetDeferredLightMeshName(kind);
    if (slot.reported)
    {
        // Silent: the registry's own look-up would log again on every light of every frame.
        const InstanceID id = resources.GetResourceInstanceID(&Mesh::s_TypeRecord, name);
        Mesh* mesh = ResolveMesh(id);
        if (mesh != nullptr)
        {
            slot.mesh = id;
            slot.reported = false;
        }
        return mesh;
    }
    Object* found = resources.GetResource(&Mesh::s_TypeRecord, name);
    if (found == nullptr)
    {
        slot.reported = true;
        return nullptr;
    }
    slot.mesh = found->GetInstanceID();
    return static_cast<Mesh*>(found);
}
}

const Mesh* GetDeferredLightMesh(DeferredLightMeshKind kind)
{
    Mesh* mesh = FindDeferredLightMesh(kind);
    // The loops draw the mesh straight from its device buffers: data made or changed since the
    // last upload goes up first, as renderers do with theirs, or the volume draws nothing.
    if (mesh != nullptr && (mesh->GetDirtyFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0 && IsGfxDevice())
        mesh->UploadMeshData(GetGfxDevice());
    return mesh;
}

// Clears the output first, so a kind without generated geometry, such as the cube, returns false
// and leaves it empty.
bool MakeDeferredLightMeshGeometry(DeferredLightMeshKind kind, DeferredLightMeshGeometry& geometry)
{
    geometry.positions.clear();
    geometry.indices.clear();
    switch (kind)
    {
        case DeferredLightMeshKind::Icosahedron:
        case DeferredLightMeshKind::Icosphere:
            MakeIcosahedron(geometry);
            for (int32_t level = 0; kind == DeferredLightMeshKind::Icosphere && level < kIcosphereSubdivisions; ++level)
                Subdivide(geometry);
            OrientOutward(geometry, Vector3f::zero);
            ScaleToHoldUnitSphere(geometry);
            return true;
        case DeferredLightMeshKind::Pyramid:
            MakePyramid(geometry);
            // The pyramid's centroid, three quarters of the way from apex to base. The origin
            // would not do: it is the apex, lies on all four sides and would give 0 for each.
            OrientOutward(geometry, Vector3f(0.0f, 0.0f, 0.75f));
            return true;
        case DeferredLightMeshKind::Cube:
            break;
    }
    return false;
}
