#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"

// A vertex with position, normal and texture coordinate 0, as the layout below places them.
struct TestMeshVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

inline VertexChannelsInfo MakePositionNormalUVLayout()
{
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 24, kChannelFormatFloat32, 2};
    return layout;
}

// A mesh of the vertices in the layout above, with 16-bit indices and the submeshes given (one
// triangle submesh over all indices when none are).
inline Mesh* CreateTestMesh(const std::vector<TestMeshVertex>& vertices, const std::vector<uint16_t>& indices, std::vector<SubMesh> subMeshes = {})
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    mesh->SetVertexData(MakePositionNormalUVLayout(), vertices.data(), static_cast<uint32_t>(vertices.size()));
    if (subMeshes.empty())
    {
        SubMesh whole;
        whole.indexCount = static_cast<uint32_t>(indices.size());
        whole.vertexCount = static_cast<uint32_t>(vertices.size());
        subMeshes.push_back(whole);
    }
    mesh->SetIndexData(kIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), subMeshes.data(), static_cast<int32_t>(subMeshes.size()));
    return mesh;
}

// n vertices with position (i, 0, 0), normal (0, 0, 1) and texture coordinate (i, -i).
inline std::vector<TestMeshVertex> MakeTestVertices(int32_t count)
{
    std::vector<TestMeshVertex> vertices;
    for (int32_t i = 0; i < count; ++i)
        vertices.push_back(TestMeshVertex{{float(i), 0, 0}, {0, 0, 1}, {float(i), float(-i)}});
    return vertices;
}

// The box of the positions of vertices [first, first + count); the zero box for none.
inline AABB TestVertexBounds(const std::vector<TestMeshVertex>& vertices, uint32_t first, uint32_t count)
{
    if (count == 0 || first >= vertices.size())
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Vector3f low(vertices[first].position[0], vertices[first].position[1], vertices[first].position[2]);
    Vector3f high = low;
    for (uint32_t i = first; i < first + count && i < vertices.size(); ++i)
    {
        const float* p = vertices[i].position;
        low = Vector3f(std::min(low.x, p[0]), std::min(low.y, p[1]), std::min(low.z, p[2]));
        high = Vector3f(std::max(high.x, p[0]), std::max(high.y, p[1]), std::max(high.z, p[2]));
    }
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// CreateTestMesh whose mesh and submesh boxes hold their vertices, as a loaded mesh's do.
inline Mesh* CreateBoundedTestMesh(const std::vector<TestMeshVertex>& vertices, const std::vector<uint16_t>& indices, std::vector<SubMesh> subMeshes = {})
{
    Mesh* mesh = CreateTestMesh(vertices, indices, std::move(subMeshes));
    std::vector<SubMesh> bounded(mesh->GetSharedData().subMeshes.begin(), mesh->GetSharedData().subMeshes.end());
    for (SubMesh& subMesh : bounded)
        subMesh.localAABB = TestVertexBounds(vertices, subMesh.firstVertex + subMesh.baseVertex, subMesh.vertexCount);
    mesh->SetIndexData(kIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), bounded.data(), static_cast<int32_t>(bounded.size()));
    mesh->SetBounds(TestVertexBounds(vertices, 0, static_cast<uint32_t>(vertices.size())));
    return mesh;
}

// A unit cube about the origin: 4 vertices per face with the face's normal and texture
// coordinates 0-1, and two triangles per face.
inline void MakeUnitCube(std::vector<TestMeshVertex>& vertices, std::vector<uint16_t>& indices)
{
    // Per face: the normal, then the two directions across it.
    const float faces[6][3][3] = {
        { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }, { { -1, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } }, { { 0, -1, 0 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
    };
    const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
    vertices.clear();
    indices.clear();
    for (const auto& face : faces)
    {
        const uint16_t first = static_cast<uint16_t>(vertices.size());
        for (const auto& corner : corners)
        {
            TestMeshVertex vertex {};
            for (int axis = 0; axis < 3; ++axis)
            {
                vertex.position[axis] = 0.5f * (face[0][axis] + corner[0] * face[1][axis] + corner[1] * face[2][axis]);
                vertex.normal[axis] = face[0][axis];
            }
            vertex.uv[0] = corner[0] * 0.5f + 0.5f;
            vertex.uv[1] = corner[1] * 0.5f + 0.5f;
            vertices.push_back(vertex);
        }
        for (const uint16_t index : { 0, 1, 2, 0, 2, 3 })
            indices.push_back(static_cast<uint16_t>(first + index));
    }
}

// partCount line submeshes of two vertices each; submesh i spans vertices 2i and 2i + 1, at
// x = 2i and 2i + 1.
inline Mesh* CreateLinePartsTestMesh(uint32_t partCount)
{
    std::vector<SubMesh> parts;
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < partCount; ++i)
    {
        SubMesh part;
        part.firstByte = i * 4;
        part.indexCount = 2;
        part.topology = kPrimitiveLines;
        part.firstVertex = i * 2;
        part.vertexCount = 2;
        parts.push_back(part);
        indices.push_back(static_cast<uint16_t>(2 * i));
        indices.push_back(static_cast<uint16_t>(2 * i + 1));
    }
    return CreateBoundedTestMesh(MakeTestVertices(static_cast<int32_t>(2 * partCount)), indices, parts);
}

// A flat size by size quad facing -z with its lower left corner at (x, y), as canvas geometry is.
inline Mesh* CreateTestQuad(float x, float y, float size)
{
    std::vector<TestMeshVertex> vertices;
    const float corners[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    for (const auto& corner : corners)
        vertices.push_back(TestMeshVertex { { x + corner[0] * size, y + corner[1] * size, 0 }, { 0, 0, -1 }, { corner[0], corner[1] } });
    return CreateBoundedTestMesh(vertices, { 0, 1, 2, 0, 2, 3 });
}
