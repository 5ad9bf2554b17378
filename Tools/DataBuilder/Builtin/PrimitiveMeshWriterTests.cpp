/*
 * Checks the built-in meshes as finished Mesh objects, not just as geometry. One test compares
 * counts, bounds, normals, coordinates and winding with a table of expected values; two others
 * check the resource names and local ids, first against literal numbers and then against the
 * engine's registry. The last one writes a compressed sphere, loads it into a second mesh and
 * compares each vertex with the geometry made afresh. The tests that make meshes also destroy
 * them.
 */
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// What a mesh of one kind must report; the counts are of vertices and of indices, not triangles,
// and the extent is half the size.
struct PrimitiveCase
{
    PrimitiveMeshKind kind;
    const char* name;
    uint32_t vertices;
    uint32_t indices;
    Vector3f center;
    Vector3f extent;
};

// The counts are spelled out as products of the segment counts in MakePrimitiveGeometry, so
// changing one there means changing it here. The cylinder has 25 pairs on its side and two caps of
// 1 + 25 vertices, 102 in all, and 144 side indices plus 144 for the caps. The pyramid's 18
// indices are 6 triangles: four sides and a base of two.
const PrimitiveCase kPrimitiveCases[] = {
    { kPrimitiveCube, "Cube", 24, 36, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f) },
    { kPrimitiveSphere, "Sphere", 25 * 17, 24 * 16 * 6, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f) },
    { kPrimitivePlane, "Plane", 11 * 11, 10 * 10 * 6, Vector3f(0, 0, 0), Vector3f(5, 0, 5) },
    { kPrimitiveCylinder, "Cylinder", 25 * 2 + 2 * 26, 24 * 6 + 2 * 24 * 3, Vector3f(0, 0, 0), Vector3f(0.5f, 1, 0.5f) },
    { kPrimitiveQuad, "Quad", 4, 6, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0) },
    // Every face 1 from the centre: the corners are 1.2584 out, 0.8507 of that along an axis.
    { kPrimitiveIcosahedron, "icosahedron", 12, 60, Vector3f(0, 0, 0), Vector3f(1.0704663f, 1.0704663f, 1.0704663f) },
    { kPrimitivePyramid, "pyramid", 5, 18, Vector3f(0, 0, 0.5f), Vector3f(1, 1, 0.5f) },
};

// Takes three floats from raw channel bytes, so the channel must hold 32-bit floats, as
// MakePrimitiveMesh declares it.
Vector3f Read3(const uint8_t* bytes)
{
    const float* values = reinterpret_cast<const float*>(bytes);
    return Vector3f(values[0], values[1], values[2]);
}
}

// Each built-in mesh has its counts and bounds, unit normals, texture coordinates in [0, 1], and
// every triangle wound clockwise as seen from the side its vertices' normals face.
TEST(PrimitiveMeshWriter, MeshesHaveCountsBoundsAndFrontFacesOutward)
{
    for (const PrimitiveCase& expected : kPrimitiveCases)
    {
        SCOPED_TRACE(expected.name);
        Mesh* mesh = MakePrimitiveMesh(expected.kind);
        ASSERT_NE(mesh, nullptr);
        EXPECT_STREQ(mesh->GetName(), expected.name);
        EXPECT_EQ(mesh->GetVertexCount(), expected.vertices);
        EXPECT_EQ(mesh->GetTotalIndexCount(), expected.indices);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(mesh->GetBounds().m_Center[axis], expected.center[axis], 1e-5f);
            EXPECT_NEAR(mesh->GetBounds().m_Extent[axis], expected.extent[axis], 1e-5f);
        }
        // GetChannelPointer fills in the stride. Stepping by it, instead of by the size of the
        // value, is what makes the reads right for interleaved vertices.
        uint32_t positionStride = 0, normalStride = 0, uvStride = 0;
        const VertexData& vertices = mesh->GetVertexData();
        const uint8_t* positions = vertices.GetChannelPointer(kVertexChannelPosition, 0, positionStride);
        const uint8_t* normals = vertices.GetChannelPointer(kVertexChannelNormal, 0, normalStride);
        const uint8_t* uvs = vertices.GetChannelPointer(kVertexChannelTexCoord0, 0, uvStride);
        ASSERT_TRUE(positions != nullptr && normals != nullptr && uvs != nullptr);
        for (uint32_t vertex = 0; vertex < mesh->GetVertexCount(); ++vertex)
        {
            const Vector3f normal = Read3(normals + vertex * normalStride);
            // The squared length, which is 1 exactly when the length is.
            EXPECT_NEAR(Dot(normal, normal), 1.0f, 1e-4f) << vertex;
            const float* uv = reinterpret_cast<const float*>(uvs + vertex * uvStride);
            EXPECT_TRUE(uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f) << vertex;
        }
        // The meshes are made with kIndexFormat16, so the buffer's bytes are read as 16-bit
        // indices.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetIndexBuffer().data());
        for (uint32_t first = 0; first + 2 < expected.indices; first += 3)
        {
            const Vector3f a = Read3(positions + indices[first] * positionStride);
            const Vector3f b = Read3(positions + indices[first + 1] * positionStride);
            const Vector3f c = Read3(positions + indices[first + 2] * positionStride);
            const Vector3f normal = Read3(normals + indices[first] * normalStride);
            // In left-handed axes this points towards the side from which a, b, c run clockwise.
            // For the quad, b - a is (0, 1, 0) and c - a is (1, 1, 0), which gives (0, 0, -1), the
            // same way as its normal. Its length is twice the triangle's area, hence the test for
            // triangles without area below.
            const Vector3f face = Cross(b - a, c - a);
            // Triangles that meet a sphere's pole have one edge of length 0.
            if (Dot(face, face) > 1e-12f)
            {
                EXPECT_GT(Dot(face, normal), 0.0f) << "triangle " << first / 3;
            }
        }
        Object::DestroySingleObject(mesh);
    }
}

// The default resources name the meshes as scene lines do, at their fixed local ids.
TEST(PrimitiveMeshWriter, ResourceNamesFindTheirLocalIDs)
{
    EXPECT_EQ(FindPrimitiveMeshID("Cube.fbx"), 10202);
    EXPECT_EQ(FindPrimitiveMeshID("Sphere.fbx"), 10200);
    EXPECT_EQ(FindPrimitiveMeshID("Plane.fbx"), 10204);
    EXPECT_EQ(FindPrimitiveMeshID("Cylinder.fbx"), 10203);
    EXPECT_EQ(FindPrimitiveMeshID("Quad.fbx"), 10210);
    EXPECT_EQ(FindPrimitiveMeshID("icosphere.fbx"), 10211);
    EXPECT_EQ(FindPrimitiveMeshID("icosahedron.fbx"), 10212);
    EXPECT_EQ(FindPrimitiveMeshID("pyramid.fbx"), 10213);
    // A name outside the table must give 0, which no entry uses as its local id.
    EXPECT_EQ(FindPrimitiveMeshID("Capsule.fbx"), 0);
}

// The engine's registry finds each written mesh: a mesh entry of the same name at the same local id.
TEST(PrimitiveMeshWriter, EveryMeshIsAtTheRegistrysEntryForItsName)
{
    BuiltinResourceManager registry;
    registry.RegisterBuiltinResources();
    for (const PrimitiveMeshEntry& written : GetPrimitiveMeshEntries())
    {
        const auto& entries = registry.GetResources();
        // The type is compared as well as the name, so that a resource of another type with the
        // same name does not count as a match.
        const auto found = std::find_if(entries.begin(), entries.end(), [&written](const BuiltinResource& entry) {
            return entry.type == &Mesh::s_TypeRecord && std::string(entry.name) == written.resourceName;
        });
        ASSERT_NE(found, entries.end()) << written.resourceName;
        EXPECT_EQ(found->localFileID, written.localID) << written.resourceName;
    }
}

// Written at compression levels 1 to 3, a built-in mesh loads with every channel within the
// level's quantisation step (normals a few steps, their z being rebuilt) and its exact indices.
TEST(PrimitiveMeshWriter, CompressedMeshesLoadWithinTheirQuantisationSteps)
{
    // The bits stored for each component at a compression level; the tolerances below are derived
    // from them.
    struct Level
    {
        uint8_t level;
        int vertexBits, normalBits, uvBits;
    };
    for (const Level& test : { Level { 1, 20, 10, 16 }, Level { 2, 16, 8, 10 }, Level { 3, 10, 6, 8 } })
    {
        Mesh* written = MakePrimitiveMesh(kPrimitiveSphere);
        // Set before writing, since the level belongs to the mesh being serialized.
        written->m_MeshCompression = test.level;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*written);
        // A fresh mesh with no geometry of its own, so what is compared below can only have come
        // from the bytes.
        Mesh* loaded = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
        ASSERT_TRUE(ReadBinaryBytes(*loaded, bytes)) << int(test.level);
        ASSERT_EQ(loaded->GetVertexCount(), written->GetVertexCount()) << int(test.level);
        // The same channels must come back, none dropped and none added.
        EXPECT_EQ(loaded->GetVertexData().channelMask, written->GetVertexData().channelMask) << int(test.level);
        const dynamic_array<uint8_t>& indices = loaded->GetIndexBuffer();
        EXPECT_TRUE(indices.size() == written->GetIndexBuffer().size() && std::equal(indices.begin(), indices.end(), written->GetIndexBuffer().begin()))
            << int(test.level);

        // The sphere spans 1 in every position axis, 1 in its coordinates, 2 in normal x and y.
        const float positionStep = 1.0f / float((1u << test.vertexBits) - 1);
        // A range of n bits has 2^n - 1 steps. At level 3 that is 2 / 63 = 0.032 for normals,
        // while positions get 1 / 1023 = 0.001 and coordinates 1 / 255 = 0.004.
        const float normalStep = 2.0f / float((1u << test.normalBits) - 1);
        const float uvStep = 1.0f / float((1u << test.uvBits) - 1);
        // The reference is the uncompressed geometry, which comes out the same on each call.
        // Comparing by index also requires that loading keeps the order of the vertices.
        const PrimitiveGeometry geometry = MakePrimitiveGeometry(kPrimitiveSphere);
        for (uint32_t v = 0; v < loaded->GetVertexCount(); ++v)
        {
            uint32_t stride = 0;
            const float* position = reinterpret_cast<const float*>(loaded->GetVertexData().GetChannelPointer(kVertexChannelPosition, v, stride));
            const float* normal = reinterpret_cast<const float*>(loaded->GetVertexData().GetChannelPointer(kVertexChannelNormal, v, stride));
            const float* uv = reinterpret_cast<const float*>(loaded->GetVertexData().GetChannelPointer(kVertexChannelTexCoord0, v, stride));
            ASSERT_TRUE(position != nullptr && normal != nullptr && uv != nullptr);
            for (int32_t k = 0; k < 3; ++k)
            {
                EXPECT_NEAR(position[k], geometry.vertices[v].position[k], positionStep) << int(test.level) << " vertex " << v;
                // z comes back from x and y: near the equator its error grows, bounded by sqrt(2 step).
                const float tolerance = k < 2 ? normalStep : std::sqrt(4.0f * normalStep);
                // For z at level 3 the tolerance is sqrt(4 * 0.032), about 0.36, much wider than
                // the 0.032 allowed for x and y.
                EXPECT_NEAR(normal[k], geometry.vertices[v].normal[k], tolerance) << int(test.level) << " vertex " << v;
            }
            EXPECT_NEAR(uv[0], geometry.vertices[v].uv[0], uvStep) << int(test.level) << " vertex " << v;
            EXPECT_NEAR(uv[1], geometry.vertices[v].uv[1], uvStep) << int(test.level) << " vertex " << v;
        }
        Object::DestroySingleObject(loaded);
        Object::DestroySingleObject(written);
    }
}
