/*
 * Builds a small fixed skinning problem in the constructor, storing each vertex's influences
 * twice: as BoneInfluence2 and as plain floats for a GPU vertex stream. Both copies must stay
 * equal, or results computed from one cannot be compared with results from the other.
 */
#pragma once

#include <cstring>

#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/VertexTransformKernels.h"

enum { kVertexCount = 6, kBoneCount = 3 };

// A strip of six vertices over three bones: position, normal, tangent (40 bytes) in stream 0,
// bone indices and weights as floats (16 bytes) in stream 1.
struct SkinningTestStrip
{
    float vertices[kVertexCount][10];
    float boneData[kVertexCount][4];
    BoneInfluence2 influences[kVertexCount];
    Matrix4x4f bones[kBoneCount];

    SkinningTestStrip()
    {
        for (int32_t vertex = 0; vertex < kVertexCount; ++vertex)
        {
            const float x = float(vertex / 2), y = float(vertex % 2);
            const float values[10] = {x, y, 0.5f * x, 0, 0, 1, 1, 0, 0, vertex % 3 == 0 ? -1.0f : 1.0f};
            std::memcpy(vertices[vertex], values, sizeof(values));
            // The two bones differ for every vertex, and the weights sum to 1 with both above
            // zero: vertex 5 gets bones 2 and 0 with weights 0.875 and 0.125.
            const int32_t first = vertex % kBoneCount, second = (vertex + 1) % kBoneCount;
            const float weight = 0.25f + 0.125f * float(vertex);
            influences[vertex] = {{weight, 1.0f - weight}, {first, second}};
            const float bone[4] = {float(first), float(second), weight, 1.0f - weight};
            std::memcpy(boneData[vertex], bone, sizeof(bone));
        }
        bones[0] = Matrix4x4f(1, 0, 0, 2, 0, 1, 0, -1, 0, 0, 1, 0.5f, 0, 0, 0, 1);
        bones[1] = Matrix4x4f(0, -1, 0, 0, 1, 0, 0, 3, 0, 0, 1, 0, 0, 0, 0, 1);
        bones[2] = Matrix4x4f(2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.5f, -2, 0, 0, 0, 1);
    }

    VertexChannelsInfo Layout() const
    {
        VertexChannelsInfo layout;
        std::memset(&layout, 0, sizeof(layout));
        // Offsets follow the packed floats: normal at 3 * 4 = 12, tangent at 24, and 24 + 16 gives
        // the 40-byte stride. The channels not set here stay zero.
        layout.channels[0] = {0, 0, 0, 3};
        layout.channels[1] = {0, 12, 0, 3};
        layout.channels[2] = {0, 24, 0, 4};
        layout.channels[5] = {1, 0, 0, 2};
        layout.channels[6] = {1, 8, 0, 2};
        return layout;
    }
};

