#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"

namespace
{
struct PrimitiveCase
{
    PrimitiveMeshKind kind;
    const char* name;
    uint32_t vertices;
    uint32_t indices;
    Vector3f center;
    Vector3f extent;
};

const PrimitiveCase kPrimitiveCases[] = {
    { kPrimitiveCube, "Cube", 24, 36, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f) },
    { kPrimitiveSphere, "Sphere", 25 * 17, 24 * 16 * 6, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f) },
    { kPrimitivePlane, "Plane", 11 * 11, 10 * 10 * 6, Vector3f(0, 0, 0), Vector3f(5, 0, 5) },
    { kPrimitiveCylinder, "Cylinder", 25 * 2 + 2 * 26, 24 * 6 + 2 * 24 * 3, Vector3f(0, 0, 0), Vector3f(0.5f, 1, 0.5f) },
    { kPrimitiveQuad, "Quad", 4, 6, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0) },
};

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
        uint32_t positionStride = 0, normalStride = 0, uvStride = 0;
        const VertexData& vertices = mesh->GetVertexData();
        const uint8_t* positions = vertices.GetChannelPointer(kVertexChannelPosition, 0, positionStride);
        const uint8_t* normals = vertices.GetChannelPointer(kVertexChannelNormal, 0, normalStride);
        const uint8_t* uvs = vertices.GetChannelPointer(kVertexChannelTexCoord0, 0, uvStride);
        ASSERT_TRUE(positions != nullptr && normals != nullptr && uvs != nullptr);
        for (uint32_t vertex = 0; vertex < mesh->GetVertexCount(); ++vertex)
        {
            const Vector3f normal = Read3(normals + vertex * normalStride);
            EXPECT_NEAR(Dot(normal, normal), 1.0f, 1e-4f) << vertex;
            const float* uv = reinterpret_cast<const float*>(uvs + vertex * uvStride);
            EXPECT_TRUE(uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f) << vertex;
        }
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetIndexBuffer().data());
        for (uint32_t first = 0; first + 2 < expected.indices; first += 3)
        {
            const Vector3f a = Read3(positions + indices[first] * positionStride);
            const Vector3f b = Read3(positions + indices[first + 1] * positionStride);
            const Vector3f c = Read3(positions + indices[first + 2] * positionStride);
            const Vector3f normal = Read3(normals + indices[first] * normalStride);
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
    EXPECT_EQ(FindPrimitiveMeshID("Capsule.fbx"), 0);
}
