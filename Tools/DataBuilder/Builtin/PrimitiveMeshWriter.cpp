/*
 * Builds the default meshes from formulas and wraps them in Mesh objects bound to their local ids.
 * MakePrimitiveMeshes walks the entry table, asks the persistent manager for the instance id
 * behind each local id and calls MakePrimitiveMesh, which takes its vertices and indices from
 * MakePrimitiveGeometry and gives them to the mesh with a matching vertex layout, one submesh and
 * bounds. Indices are 16-bit, so a shape may hold no more than 65536 vertices. The axes are
 * left-handed: a front-facing triangle a, b, c has Cross(b - a, c - a) on the side of its normal.
 */
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

#include <cmath>

#include "Runtime/Camera/RenderLoops/DeferredLightMeshes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/SerializedData/PersistentManager.h"

namespace
{

// Two triangles over four vertices given clockwise as seen from the front: the engine's front
// faces are the clockwise ones.
void AddQuad(PrimitiveGeometry& geometry, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    // For 0, 1, 2, 3 this adds the triangles 0 1 2 and 0 2 3, which share the diagonal from a to
    // c. Swapping two indices of either would turn that triangle's back to the viewer.
    geometry.indices.insert(geometry.indices.end(), { a, b, c, a, c, d });
}

PrimitiveGeometry MakeCube()
{
    // Each face: its normal and two axes spanning it, so that u x v = normal.
    const float faces[6][3][3] = {
        { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 } },
        { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, -1 }, { -1, 0, 0 }, { 0, 1, 0 } },
    };
    // Steps along u and v in an order that turns from u towards v. As u x v is the normal,
    // AddQuad's winding then faces outward on all six faces.
    const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    PrimitiveGeometry cube;
    for (const auto& face : faces)
    {
        // Faces share no vertices, because the three faces meeting at a corner need different
        // normals there: 24 vertices, not 8. The index is taken before the face's own four are
        // added, so it runs 0, 4, 8 up to 20.
        const uint16_t first = static_cast<uint16_t>(cube.vertices.size());
        for (const auto& corner : corners)
        {
            PrimitiveVertex vertex {};
            for (int axis = 0; axis < 3; ++axis)
            {
                // The face's centre plus or minus both axes, halved. Corner (-1, -1) of the first
                // face is 0.5 * ((1, 0, 0) + (0, 0, 1) + (0, -1, 0)) = (0.5, -0.5, 0.5).
                vertex.position[axis] = 0.5f * (face[0][axis] + corner[0] * face[1][axis] + corner[1] * face[2][axis]);
                vertex.normal[axis] = face[0][axis];
            }
            vertex.uv[0] = 0.5f * (corner[0] + 1.0f);
            vertex.uv[1] = 0.5f * (corner[1] + 1.0f);
            cube.vertices.push_back(vertex);
        }
        AddQuad(cube, first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3));
    }
    return cube;
}

// A grid of rows from the +y pole to the -y pole, each holding longitudes + 1 vertices. Both
// counts are divisors here and must be at least 1.
PrimitiveGeometry MakeSphere(int32_t longitudes, int32_t latitudes)
{
    PrimitiveGeometry sphere;
    for (int32_t row = 0; row <= latitudes; ++row)
    {
        const float polar = kPi * static_cast<float>(row) / static_cast<float>(latitudes);
        // The last column repeats the first one's position with u = 1 instead of 0. Without it the
        // closing quads would run the texture backwards across its whole width.
        for (int32_t column = 0; column <= longitudes; ++column)
        {
            const float azimuth = 2.0f * kPi * static_cast<float>(column) / static_cast<float>(longitudes);
            // Of length 1 by construction, so it serves as the normal and, halved, as the
            // position.
            const float normal[3] = { std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth) };
            PrimitiveVertex vertex {};
            for (int axis = 0; axis < 3; ++axis)
            {
                vertex.normal[axis] = normal[axis];
                vertex.position[axis] = 0.5f * normal[axis];
            }
            vertex.uv[0] = static_cast<float>(column) / static_cast<float>(longitudes);
            vertex.uv[1] = 1.0f - static_cast<float>(row) / static_cast<float>(latitudes);
            sphere.vertices.push_back(vertex);
        }
    }
    const int32_t stride = longitudes + 1;
    for (int32_t row = 0; row < latitudes; ++row)
    {
        for (int32_t column = 0; column < longitudes; ++column)
        {
            const uint16_t top = static_cast<uint16_t>(row * stride + column);
            const uint16_t bottom = static_cast<uint16_t>(top + stride);
            // With 24 longitudes the stride is 25, so row 1, column 0 gives the quad 25, 26, 51,
            // 50. In the first row top and top + 1 coincide at the pole, and in the last row the
            // bottom pair does, so one triangle of each such quad has no area. They are kept,
            // which leaves every cell with 6 indices.
            AddQuad(sphere, top, uint16_t(top + 1), uint16_t(bottom + 1), bottom);
        }
    }
    return sphere;
}

PrimitiveGeometry MakePlane(int32_t cells, float size)
{
    PrimitiveGeometry plane;
    for (int32_t row = 0; row <= cells; ++row)
    {
        for (int32_t column = 0; column <= cells; ++column)
        {
            const float u = static_cast<float>(column) / static_cast<float>(cells);
            const float v = static_cast<float>(row) / static_cast<float>(cells);
            // u and v run from 0 to 1, so subtracting 0.5 centres the plane on the origin before
            // scaling.
            plane.vertices.push_back(PrimitiveVertex { { (u - 0.5f) * size, 0.0f, (v - 0.5f) * size }, { 0, 1, 0 }, { u, v } });
        }
    }
    const int32_t stride = cells + 1;
    for (int32_t row = 0; row < cells; ++row)
    {
        for (int32_t column = 0; column < cells; ++column)
        {
            const uint16_t near = static_cast<uint16_t>(row * stride + column);
            const uint16_t far = static_cast<uint16_t>(near + stride);
            // Goes from near to far before stepping along x, since z x x = +y. With 10 cells the
            // first quad is 0, 11, 12, 1.
            AddQuad(plane, near, far, uint16_t(far + 1), uint16_t(near + 1));
        }
    }
    return plane;
}

// Radius 0.5 from y = -1 to 1: a side of `segments` quads, whose texture wraps once around, and a
// flat cap at each end.
PrimitiveGeometry MakeCylinder(int32_t segments)
{
    PrimitiveGeometry cylinder;
    // One column more than there are segments, so that the texture's u ends at 1 where the side
    // closes.
    for (int32_t column = 0; column <= segments; ++column)
    {
        const float u = static_cast<float>(column) / static_cast<float>(segments);
        const float x = std::cos(2.0f * kPi * u), z = std::sin(2.0f * kPi * u);
        cylinder.vertices.push_back(PrimitiveVertex { { 0.5f * x, -1.0f, 0.5f * z }, { x, 0, z }, { u, 0.0f } });
        cylinder.vertices.push_back(PrimitiveVertex { { 0.5f * x, 1.0f, 0.5f * z }, { x, 0, z }, { u, 1.0f } });
    }
    for (int32_t column = 0; column < segments; ++column)
    {
        const uint16_t bottom = static_cast<uint16_t>(2 * column);
        // Vertices alternate bottom, top, so the next column's pair is 2 and 3 further on: the
        // first quad is 0, 1, 3, 2.
        AddQuad(cylinder, bottom, uint16_t(bottom + 1), uint16_t(bottom + 3), uint16_t(bottom + 2));
    }
    for (const float height : { 1.0f, -1.0f })
    {
        // The caps get vertices of their own, as the side's normals point outward and theirs along
        // y. With 24 segments the side takes 50 vertices, so the centres are at 50 and 76.
        const uint16_t centre = static_cast<uint16_t>(cylinder.vertices.size());
        // The height doubles as the normal's y, which gives a unit normal only while it is 1 or
        // -1.
        cylinder.vertices.push_back(PrimitiveVertex { { 0, height, 0 }, { 0, height, 0 }, { 0.5f, 0.5f } });
        for (int32_t column = 0; column <= segments; ++column)
        {
            const float angle = 2.0f * kPi * static_cast<float>(column) / static_cast<float>(segments);
            const float x = 0.5f * std::cos(angle), z = 0.5f * std::sin(angle);
            cylinder.vertices.push_back(PrimitiveVertex { { x, height, z }, { 0, height, 0 }, { 0.5f + x, 0.5f + z } });
        }
        for (int32_t column = 0; column < segments; ++column)
        {
            const uint16_t ring = static_cast<uint16_t>(centre + 1 + column);
            // The ring runs from +x towards +z in both caps, so the one facing down needs the
            // opposite winding.
            if (height > 0.0f)
                cylinder.indices.insert(cylinder.indices.end(), { centre, uint16_t(ring + 1), ring });
            else
                cylinder.indices.insert(cylinder.indices.end(), { centre, ring, uint16_t(ring + 1) });
        }
    }
    return cylinder;
}

// One unit square in the xy plane facing -z, towards a camera that looks along +z.
PrimitiveGeometry MakeQuad()
{
    PrimitiveGeometry quad;
    const float corners[4][2] = { { -0.5f, -0.5f }, { -0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, -0.5f } };
    for (const auto& corner : corners)
        quad.vertices.push_back(PrimitiveVertex { { corner[0], corner[1], 0 }, { 0, 0, -1 }, { corner[0] + 0.5f, corner[1] + 0.5f } });
    AddQuad(quad, 0, 1, 2, 3);
    return quad;
}

// The smallest axis-aligned box, as centre and half size. It starts from the first vertex, so the
// list must not be empty.
AABB BoundsOf(const std::vector<PrimitiveVertex>& vertices)
{
    Vector3f low(vertices[0].position[0], vertices[0].position[1], vertices[0].position[2]);
    Vector3f high = low;
    for (const PrimitiveVertex& vertex : vertices)
    {
        low = Vector3f(std::fmin(low.x, vertex.position[0]), std::fmin(low.y, vertex.position[1]), std::fmin(low.z, vertex.position[2]));
        high = Vector3f(std::fmax(high.x, vertex.position[0]), std::fmax(high.y, vertex.position[1]), std::fmax(high.z, vertex.position[2]));
    }
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// A light volume of the deferred loops, its normals pointing away from its bounds' centre.
PrimitiveGeometry MakeLightVolume(DeferredLightMeshKind kind)
{
    DeferredLightMeshGeometry shape;
    PrimitiveGeometry volume;
    if (!MakeDeferredLightMeshGeometry(kind, shape))
        return volume;
    for (const Vector3f& position : shape.positions)
        volume.vertices.push_back(PrimitiveVertex { { position.x, position.y, position.z }, {}, { 0.0f, 0.0f } });
    // The bounds' centre rather than the origin, because a volume need not be centred there: the
    // pyramid's centre is (0, 0, 0.5). A vertex exactly at the centre would have no direction to
    // normalise.
    const Vector3f centre = BoundsOf(volume.vertices).m_Center;
    for (PrimitiveVertex& vertex : volume.vertices)
    {
        const Vector3f away = Vector3f(vertex.position[0], vertex.position[1], vertex.position[2]) - centre;
        const Vector3f normal = away / Magnitude(away);
        vertex.normal[0] = normal.x;
        vertex.normal[1] = normal.y;
        vertex.normal[2] = normal.z;
    }
    volume.indices.assign(shape.indices.begin(), shape.indices.end());
    return volume;
}

// The mesh object's own name, which differs from its resource name: "Cube" here, "Cube.fbx" in the
// entry table.
const char* NameOf(PrimitiveMeshKind kind)
{
    switch (kind)
    {
        case kPrimitiveCube: return "Cube";
        case kPrimitiveSphere: return "Sphere";
        case kPrimitivePlane: return "Plane";
        case kPrimitiveCylinder: return "Cylinder";
        case kPrimitiveQuad: return "Quad";
        case kPrimitiveIcosahedron: return "icosahedron";
        case kPrimitiveIcosphere: return "icosphere";
        case kPrimitivePyramid: return "pyramid";
    }
    return "";
}
}

PrimitiveGeometry MakePrimitiveGeometry(PrimitiveMeshKind kind)
{
    switch (kind)
    {
        case kPrimitiveCube: return MakeCube();
        // A longitude count divisible by 4 and an even latitude count put vertices on all the
        // axes, so the bounds reach the full 0.5. This makes 25 * 17 = 425 vertices.
        case kPrimitiveSphere: return MakeSphere(24, 16);
        case kPrimitivePlane: return MakePlane(10, 10.0f);
        case kPrimitiveCylinder: return MakeCylinder(24);
        case kPrimitiveQuad: return MakeQuad();
        case kPrimitiveIcosahedron: return MakeLightVolume(DeferredLightMeshKind::Icosahedron);
        case kPrimitiveIcosphere: return MakeLightVolume(DeferredLightMeshKind::Icosphere);
        case kPrimitivePyramid: return MakeLightVolume(DeferredLightMeshKind::Pyramid);
    }
    return PrimitiveGeometry();
}

Mesh* MakePrimitiveMesh(PrimitiveMeshKind kind, InstanceID id)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, id, kMemGeometry, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    const PrimitiveGeometry geometry = MakePrimitiveGeometry(kind);
    // The offsets must follow PrimitiveVertex: 3 floats at 0, 3 at 12 and 2 at 24, all in stream
    // 0. Reordering its fields means changing these too.
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo { 0, 0, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelNormal] = ChannelInfo { 0, 12, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo { 0, 24, kChannelFormatFloat32, 2 };
    mesh->SetName(NameOf(kind));
    mesh->SetVertexData(layout, geometry.vertices.data(), static_cast<uint32_t>(geometry.vertices.size()));
    // A single submesh covers the whole mesh, so its box is also the mesh's bounds.
    SubMesh whole;
    whole.indexCount = static_cast<uint32_t>(geometry.indices.size());
    whole.vertexCount = static_cast<uint32_t>(geometry.vertices.size());
    whole.localAABB = BoundsOf(geometry.vertices);
    mesh->SetIndexData(kIndexFormat16, geometry.indices.data(), whole.indexCount, &whole, 1);
    mesh->SetBounds(whole.localAABB);
    return mesh;
}

const std::vector<PrimitiveMeshEntry>& GetPrimitiveMeshEntries()
{
    // Built on the first call and kept, so the returned reference stays valid. The names and ids
    // must agree with the entries of BuiltinResourceManager.
    static const std::vector<PrimitiveMeshEntry> s_Entries = {
        { kPrimitiveCube, "Cube.fbx", 10202 },
        { kPrimitiveSphere, "Sphere.fbx", 10200 },
        { kPrimitivePlane, "Plane.fbx", 10204 },
        { kPrimitiveCylinder, "Cylinder.fbx", 10203 },
        { kPrimitiveQuad, "Quad.fbx", 10210 },
        { kPrimitiveIcosphere, "icosphere.fbx", 10211 },
        { kPrimitiveIcosahedron, "icosahedron.fbx", 10212 },
        { kPrimitivePyramid, "pyramid.fbx", 10213 },
    };
    return s_Entries;
}

// Compares the whole name, extension and case included: "Cube.fbx" gives 10202, "Cube" gives 0.
int64_t FindPrimitiveMeshID(const std::string& resourceName)
{
    for (const PrimitiveMeshEntry& entry : GetPrimitiveMeshEntries())
    {
        if (resourceName == entry.resourceName)
            return entry.localID;
    }
    return 0;
}

void MakePrimitiveMeshes(const char* bindingPath, std::vector<DataFolderObject>& objects, std::vector<Object*>& made)
{
    for (const PrimitiveMeshEntry& entry : GetPrimitiveMeshEntries())
    {
        const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(bindingPath, entry.localID);
        Mesh* mesh = MakePrimitiveMesh(entry.kind, id);
        // A mesh that cannot be made is left out of both lists, so what is written and what is to
        // be destroyed stay in step.
        if (mesh == nullptr)
            continue;
        objects.push_back({ entry.localID, mesh });
        made.push_back(mesh);
    }
}
