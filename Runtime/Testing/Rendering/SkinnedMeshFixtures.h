/*
 * Builds small meshes in memory for skinning and blend-shape tests from a filled-in spec. One
 * helper turns two flags into channel offsets and a stride, and the mesh builder writes its vertex
 * bytes at those same offsets, so the two must change together. Blend shapes go onto a finished
 * mesh afterwards, extending its shape data in place.
 */
#pragma once

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/Crc32.h"

// Skinned meshes made in code: stream 0 holds the positions, then the normals and tangents when
// asked for, packed as skinned meshes lay them out; the skin goes in as BoneWeights4.
struct SkinnedTestMeshSpec
{
    std::vector<Vector3f> positions;
    std::vector<BoneWeights4> skin;          // empty: no bone channels
    std::vector<Matrix4x4f> bindPoses;
    bool normals = false;
    bool tangents = false;
};

// The stride comes back through the last parameter: 12 for positions alone, 24 with normals, 28
// with tangents, 40 with both.
inline VertexChannelsInfo MakeSkinnedStreamLayout(bool normals, bool tangents, uint32_t& stride)
{
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    stride = 12;
    if (normals)
    {
        layout.channels[kVertexChannelNormal] = ChannelInfo{0, static_cast<uint8_t>(stride), kChannelFormatFloat32, 3};
        stride += 12;
    }
    if (tangents)
    {
        // The offset is the stride so far, read before it grows, so tangents start at 24 after
        // normals and at 12 without them.
        layout.channels[kVertexChannelTangent] = ChannelInfo{0, static_cast<uint8_t>(stride), kChannelFormatFloat32, 4};
        stride += 16;
    }
    return layout;
}

// Normals (0, 0, 1) and tangents (1, 0, 0, -1) on every vertex; one triangle list over the vertices.
inline Mesh* CreateSkinnedTestMesh(const SkinnedTestMeshSpec& spec)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    uint32_t stride = 0;
    const VertexChannelsInfo layout = MakeSkinnedStreamLayout(spec.normals, spec.tangents, stride);
    const uint32_t count = static_cast<uint32_t>(spec.positions.size());
    std::vector<uint8_t> bytes(size_t(count) * stride);
    for (uint32_t v = 0; v < count; ++v)
    {
        uint8_t* vertex = bytes.data() + size_t(v) * stride;
        std::memcpy(vertex, &spec.positions[v], 12);
        const float normal[3] = {0, 0, 1}, tangent[4] = {1, 0, 0, -1};
        if (spec.normals)
            std::memcpy(vertex + 12, normal, 12);
        if (spec.tangents)
            std::memcpy(vertex + (spec.normals ? 24 : 12), tangent, 16);
    }
    mesh->SetVertexData(layout, bytes.data(), count);
    std::vector<uint16_t> indices;
    // Only whole triangles are indexed: 7 vertices give 6 indices and the last vertex stays
    // unused. Indices are 16-bit, so a spec has to stay within 65536 vertices.
    for (uint32_t v = 0; v + 2 < count; v += 3)
        indices.insert(indices.end(), {uint16_t(v), uint16_t(v + 1), uint16_t(v + 2)});
    SubMesh whole;
    whole.indexCount = static_cast<uint32_t>(indices.size());
    whole.vertexCount = count;
    mesh->SetIndexData(kIndexFormat16, indices.data(), whole.indexCount, &whole, 1);
    if (!spec.skin.empty())
        mesh->SetBoneWeights(spec.skin.data(), static_cast<uint32_t>(spec.skin.size()));
    for (const Matrix4x4f& bindPose : spec.bindPoses)
        mesh->GetSharedData().bindPose.push_back(bindPose);
    // Nothing here destroys the mesh; that is left to the caller.
    return mesh;
}

inline BoneWeights4 OneBone(int32_t bone)
{
    return BoneWeights4{{1, 0, 0, 0}, {bone, 0, 0, 0}};
}

// Weights are stored as passed, without normalising, so the caller picks values that sum to one,
// such as 0.75 and 0.25.
inline BoneWeights4 TwoBones(int32_t first, float firstWeight, int32_t second, float secondWeight)
{
    return BoneWeights4{{firstWeight, secondWeight, 0, 0}, {first, second, 0, 0}};
}

// Hashes the characters without the terminating zero.
inline uint32_t TestNameHash(const char* name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
}

// Adds a one-frame channel moving the given vertices by delta at weight 100.
inline void AddTestBlendShape(Mesh& mesh, const char* name, const std::vector<uint32_t>& vertices, const Vector3f& delta)
{
    BlendShapeData& shapes = mesh.m_Shapes;
    // Takes the shared array's size before the loop appends to it: with 5 vertices stored and 3
    // given, the frame starts at 5 and covers 5 to 7.
    MeshBlendShape frame { static_cast<uint32_t>(shapes.vertices.size()), static_cast<uint32_t>(vertices.size()), false, false };
    for (uint32_t index : vertices)
        shapes.vertices.push_back(BlendShapeVertex{delta, Vector3f(0, 0, 0), Vector3f(0, 0, 0), index});
    MeshBlendShapeChannel channel;
    channel.name = name;
    channel.nameHash = TestNameHash(name);
    // Also read before the push below, so it is the index the new frame is about to get.
    channel.frameIndex = static_cast<int32_t>(shapes.shapes.size());
    channel.frameCount = 1;
    shapes.shapes.push_back(frame);
    shapes.channels.push_back(channel);
    // One full weight per frame keeps this array parallel to the frames.
    shapes.fullWeights.push_back(100.0f);
}

inline Matrix4x4f TranslationMatrix(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}
