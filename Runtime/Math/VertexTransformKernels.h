#pragma once

#include <cstdint>

struct Matrix4x4f;

// Tight per-vertex loops over interleaved vertex data: baking sprite geometry into world space and
// CPU skinning. Each kernel is specialised for one layout. They trust their callers: the range
// holds at least one whole vertex and bone indices lie inside the bone array. Nothing is read
// outside the given vertices, records and bones, and nothing is written after the last vertex.
//
// Positions are transformed by M as points, normals and tangents by its upper 3x3 without
// renormalising; a tangent's w (handedness) is copied.

// Transforms position, normal (source byte 12) and tangent (source byte 24) as the row says and
// writes them tightly packed, followed by the first copyBytes bytes of each vertex of the copy
// stream, which has the source's stride. Processes vertices until sourceBegin reaches sourceEnd.
typedef void (*TransformVerticesFunction)(const void* sourceBegin, const void* sourceEnd, const void* copySource,
                                          const Matrix4x4f& matrix, void* destination, int stride);

const int kVertexTransformRowCount = 3;    // 0 position; 1 + normal; 2 + normal and tangent
const int kVertexTransformColumnCount = 6; // copyBytes / 4, for 0, 4, ..., 20 copied bytes

// Indexed [row * kVertexTransformColumnCount + copyBytes / 4]; destination strides run from 12
// (position only) to 60 (position, normal, tangent and 20 copied bytes).
extern const TransformVerticesFunction VertexTransformKernels[kVertexTransformRowCount * kVertexTransformColumnCount];

// Sprite vertices: the source holds position and uv (20 bytes each). Each destination vertex gets
// the transformed position, the constant normal -column 2 of M and tangent (column 0 of M, -1) where
// the layout has them, the packed colour and the uv. Destination strides 24, 36 and 52.
void WriteSpriteVertices(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor);
void WriteSpriteVerticesWithNormal(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor);
void WriteSpriteVerticesWithNormalTangent(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor);

// Influence records of the skinning kernels, one per vertex; one bone is a plain int32 index.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};

// CPU skinning: each vertex is transformed by the weighted sum of its bones' matrices (weights used
// as given). Source and destination share the tightly packed layout of position (12 bytes),
// position and normal (24) or position, normal and tangent (40).
void SkinVertices1BonePosition(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const int32_t* influences, void* destination);
void SkinVertices1BonePositionNormal(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const int32_t* influences, void* destination);
void SkinVertices1BonePositionNormalTangent(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const int32_t* influences, void* destination);
void SkinVertices2BonesPosition(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence2* influences, void* destination);
void SkinVertices2BonesPositionNormal(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence2* influences, void* destination);
void SkinVertices2BonesPositionNormalTangent(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence2* influences, void* destination);
void SkinVertices4BonesPosition(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence4* influences, void* destination);
void SkinVertices4BonesPositionNormal(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence4* influences, void* destination);
void SkinVertices4BonesPositionNormalTangent(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence4* influences, void* destination);
