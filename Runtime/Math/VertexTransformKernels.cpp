/*
 * Transforms packed vertices by 4x4 matrices, with the layout and the number of copied bytes or
 * bones fixed as template arguments. Each loop holds a matrix as four columns and builds points
 * and directions as weighted sums of them. Fields are stored in ascending order, because a 16-byte
 * store of a three-float value spills four bytes into whatever follows. The matrix and skinning
 * loops therefore treat the last vertex separately, while the sprite loop has no spill past its
 * vertex. The table and the public functions at the end only select template instances.
 */
#include "Runtime/Math/VertexTransformKernels.h"

#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstring>

namespace
{
struct Columns
{
    Float4 c0, c1, c2, c3;
};

Columns LoadColumns(const Matrix4x4f& m)
{
    // Four consecutive floats form one column, so element (row, column) sits at m_Data[column * 4
    // + row] and the translation starts at m_Data[12].
    return {LoadFloat4(m.m_Data), LoadFloat4(m.m_Data + 4), LoadFloat4(m.m_Data + 8), LoadFloat4(m.m_Data + 12)};
}

// Computes x * c0 + y * c1 + z * c2 + c3, taking the point's w as 1. The input is read float by
// float, so nothing past its twelve bytes is touched. There is no divide by lane 3; callers
// overwrite or drop it.
inline Float4 TransformPoint(const Columns& m, const float* p)
{
    Float4 result = m.c0 * p[0] + m.c1 * p[1];
    result = result + m.c2 * p[2];
    return result + m.c3;
}

// Leaves out c3, so translation has no effect on the result.
inline Float4 TransformDirection(const Columns& m, const float* d)
{
    const Float4 result = m.c0 * d[0] + m.c1 * d[1];
    return result + m.c2 * d[2];
}

// The tangent's direction transformed, its w copied.
inline Float4 TransformTangent(const Columns& m, const float* t)
{
    // A 16-byte load stays within the vertex here because a tangent has four floats, unlike a
    // position or normal.
    const Float4 tangent = LoadFloat4(t);
    Float4 result = m.c0 * BroadcastFloat4<0>(tangent) + m.c1 * BroadcastFloat4<1>(tangent);
    result = result + m.c2 * BroadcastFloat4<2>(tangent);
    const Int4 xyz = {-1, -1, -1, 0};
    // The casts reinterpret bits, so w arrives bit for bit, whatever the matrix's bottom row left
    // in lane 3.
    return (Float4)(((Int4)result & xyz) | ((Int4)tangent & ~xyz));
}

// Inside a run a three-float value is stored 16 bytes wide; the spare lane lands on bytes that are
// written afterwards. The last vertex stores exactly its own twelve bytes.
template<bool Exact>
inline void StoreVector3(Float4 v, uint8_t* destination)
{
    // Position-only vertices without copied bytes lie 12 bytes apart: the wide store also writes
    // bytes 12 to 15, which the next vertex's x then replaces. After the last vertex nothing would
    // replace them.
    if constexpr (Exact)
        StoreLanesFloat4<3>(destination, v);
    else
        StoreFloat4(destination, v);
}

// Matrix transform with copied bytes. Row 0 position, 1 position and normal, 2 position, normal and
// tangent.
template<int Row>
constexpr int kTransformedBytes = Row == 0 ? 12 : (Row == 1 ? 24 : 40);

// The stores must keep this order. With position and normal, the position fills bytes 0 to 15, the
// normal replaces 12 to 15 and spills into 24 to 27, and the copied bytes or the next vertex
// replace those.
template<int Row, int CopyBytes, bool Last>
inline void TransformVertex(const Columns& m, const uint8_t* source, const uint8_t* copySource, uint8_t* destination)
{
    const float* in = reinterpret_cast<const float*>(source);
    StoreVector3<Last>(TransformPoint(m, in), destination);
    if constexpr (Row >= 1)
        StoreVector3<Last>(TransformDirection(m, in + 3), destination + 12);
    if constexpr (Row == 2)
        StoreFloat4(destination + 24, TransformTangent(m, in + 6));
    // With CopyBytes 0 the copy stream is never dereferenced, so copySource may be null.
    if constexpr (CopyBytes > 0)
        std::memcpy(destination + kTransformedBytes<Row>, copySource, CopyBytes);
}

// The loop ends on equality, so the range must hold at least one vertex and be a whole multiple of
// stride; otherwise source would step past last without meeting it.
template<int Row, int CopyBytes>
void TransformVertices(const void* sourceBegin, const void* sourceEnd, const void* copySource, const Matrix4x4f& matrix, void* destination, int stride)
{
    const Columns m = LoadColumns(matrix);
    const int destinationStride = kTransformedBytes<Row> + CopyBytes;
    const uint8_t* source = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* last = static_cast<const uint8_t*>(sourceEnd) - stride;
    const uint8_t* copy = static_cast<const uint8_t*>(copySource);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (; source != last; source += stride, copy += stride, out += destinationStride)
        TransformVertex<Row, CopyBytes, false>(m, source, copy, out);
    // A one-vertex range comes straight here; otherwise source, copy and out have advanced in step
    // to the last vertex.
    TransformVertex<Row, CopyBytes, true>(m, source, copy, out);
}

// Sprite vertices. Every store is exact, so no vertex needs special treatment.
enum SpriteLayout
{
    kSpritePosition,
    kSpritePositionNormal,
    kSpritePositionNormalTangent
};

// Only the position and uv vary per vertex; normal, tangent and colour are prepared once for the
// whole range. The loop compares with less-than, so an empty range writes nothing.
template<SpriteLayout Layout>
void WriteSprite(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor)
{
    const int kSourceStride = 20;
    const int kDestinationStride = Layout == kSpritePosition ? 24 : (Layout == kSpritePositionNormal ? 36 : 52);
    const Columns m = LoadColumns(matrix);
    // Puts the colour's bits unchanged into lane 3; a numeric conversion to float would alter
    // them.
    const Float4 colorLane = (Float4)Int4{0, 0, 0, static_cast<int>(packedColor)};
    // Normal and colour share one store when nothing stands between them.
    const Float4 normal = __builtin_shufflevector(-m.c2, Float4{}, 0, 1, 2, 7);
    // Shuffle indices 0 to 3 pick from the first vector and 4 to 7 from the second, so 0, 1, 2, 7
    // keeps x, y and z and takes lane 3 of the other.
    const Float4 normalAndColor = __builtin_shufflevector(normal, colorLane, 0, 1, 2, 7);
    const Float4 tangent = __builtin_shufflevector(m.c0, SplatFloat4(-1.0f), 0, 1, 2, 7);

    const uint8_t* source = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (; source < end; source += kSourceStride, out += kDestinationStride)
    {
        const Float4 position = TransformPoint(m, reinterpret_cast<const float*>(source));
        const uint8_t* uv = source + 12;
        if constexpr (Layout == kSpritePosition)
        {
            StoreFloat4(out, __builtin_shufflevector(position, colorLane, 0, 1, 2, 7));
            std::memcpy(out + 16, uv, 8);
        }
        else if constexpr (Layout == kSpritePositionNormal)
        {
            StoreFloat4(out, position);
            // Covers bytes 12 to 27: the normal's x replaces the position's spare lane and the
            // colour lands at byte 24.
            StoreFloat4(out + 12, normalAndColor);
            std::memcpy(out + 28, uv, 8);
        }
        else
        {
            StoreFloat4(out, position);
            StoreFloat4(out + 12, normal);
            // Replaces the normal's spare lane at bytes 24 to 27 and ends at byte 39, so the
            // colour needs its own store at 40.
            StoreFloat4(out + 24, tangent);
            std::memcpy(out + 40, &packedColor, 4);
            std::memcpy(out + 44, uv, 8);
        }
    }
}

// Skinning. The blended matrix is the first bone's matrix times its weight, then each
// further bone's matrix times its weight added in order; a single bone is used as it is.
template<typename Record>
constexpr int kBonesPerRecord = sizeof(Record::boneIndex) / sizeof(int32_t);
// A plain int32_t has no boneIndex member to measure. For the structs the general form gives 8 / 4
// = 2 and 16 / 4 = 4.
template<>
constexpr int kBonesPerRecord<int32_t> = 1;

// A record's bone indices, fetched ahead of its weights.
template<typename Record>
struct BoneIndices
{
    int32_t index[kBonesPerRecord<Record>];
};

template<typename Record>
inline BoneIndices<Record> LoadBoneIndices(const Record* record)
{
    BoneIndices<Record> indices;
    if constexpr (kBonesPerRecord<Record> == 1)
        indices.index[0] = *record;
    else
        for (int i = 0; i < kBonesPerRecord<Record>; ++i)
            indices.index[i] = record->boneIndex[i];
    return indices;
}

// Blends whole matrices first, so a vertex's position, normal and tangent share one result.
// Weights are not normalised: 0.5 and 0.5 on translations of x = 0 and x = 2 give x = 1.
template<typename Record>
inline Columns BlendBones(const Matrix4x4f* bones, const BoneIndices<Record>& indices, const Record* record)
{
    if constexpr (kBonesPerRecord<Record> == 1)
    {
        return LoadColumns(bones[indices.index[0]]);
    }
    else
    {
        const Columns first = LoadColumns(bones[indices.index[0]]);
        const float weight0 = record->weight[0];
        Columns blended = {first.c0 * weight0, first.c1 * weight0, first.c2 * weight0, first.c3 * weight0};
        for (int i = 1; i < kBonesPerRecord<Record>; ++i)
        {
            // A bone with weight 0 is loaded too, so its index must still be valid.
            const Columns bone = LoadColumns(bones[indices.index[i]]);
            const float weight = record->weight[i];
            blended.c0 = blended.c0 + bone.c0 * weight;
            blended.c1 = blended.c1 + bone.c1 * weight;
            blended.c2 = blended.c2 + bone.c2 * weight;
            blended.c3 = blended.c3 + bone.c3 * weight;
        }
        return blended;
    }
}

// Skinning in place does not work: the position's wide store would overwrite the normal's x, or
// the next vertex's x, before it is read.
template<int Channels, bool Last>
inline void SkinVertex(const Columns& m, const float* in, uint8_t* out)
{
    StoreVector3<Last>(TransformPoint(m, in), out);
    if constexpr (Channels >= 2)
        StoreVector3<Last>(TransformDirection(m, in + 3), out + 12);
    if constexpr (Channels == 3)
        StoreFloat4(out + 24, TransformTangent(m, in + 6));
}

// Channels: 1 position, 2 position and normal, 3 position, normal and tangent.
template<int Channels, typename Record>
void SkinVertices(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const Record* influences, void* destination)
{
    const int kStride = Channels == 1 ? 12 : (Channels == 2 ? 24 : 40);
    const uint8_t* source = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* last = static_cast<const uint8_t*>(sourceEnd) - kStride;
    uint8_t* out = static_cast<uint8_t*>(destination);
    BoneIndices<Record> current = LoadBoneIndices(influences);
    // The body runs only for vertices that have a successor, so reading influences + 1 stays
    // inside the records.
    for (; source != last; source += kStride, out += kStride, ++influences)
    {
        // The next vertex's bone indices are fetched while this vertex is finished.
        const BoneIndices<Record> next = LoadBoneIndices(influences + 1);
        SkinVertex<Channels, false>(BlendBones(bones, current, influences), reinterpret_cast<const float*>(source), out);
        current = next;
    }
    // current already holds the last record's indices, loaded before the loop or by its final
    // pass.
    SkinVertex<Channels, true>(BlendBones(bones, current, influences), reinterpret_cast<const float*>(source), out);
}
}

// Entries must stay in index order: row 1 with 8 copied bytes is 1 * 6 + 8 / 4 = 8, which is
// TransformVertices<1, 8>. The header's extern declaration gives this const array external
// linkage.
const TransformVerticesFunction VertexTransformKernels[kVertexTransformRowCount * kVertexTransformColumnCount] = {
    TransformVertices<0, 0>, TransformVertices<0, 4>, TransformVertices<0, 8>, TransformVertices<0, 12>, TransformVertices<0, 16>, TransformVertices<0, 20>,
    TransformVertices<1, 0>, TransformVertices<1, 4>, TransformVertices<1, 8>, TransformVertices<1, 12>, TransformVertices<1, 16>, TransformVertices<1, 20>,
    TransformVertices<2, 0>, TransformVertices<2, 4>, TransformVertices<2, 8>, TransformVertices<2, 12>, TransformVertices<2, 16>, TransformVertices<2, 20>,
};

void WriteSpriteVertices(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor)
{
    WriteSprite<kSpritePosition>(sourceBegin, sourceEnd, matrix, destination, packedColor);
}

void WriteSpriteVerticesWithNormal(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor)
{
    WriteSprite<kSpritePositionNormal>(sourceBegin, sourceEnd, matrix, destination, packedColor);
}

void WriteSpriteVerticesWithNormalTangent(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor)
{
    WriteSprite<kSpritePositionNormalTangent>(sourceBegin, sourceEnd, matrix, destination, packedColor);
}

// Record is deduced from the influences pointer; int32_t selects the single-bone path, which
// applies no weight.
void SkinVertices1BonePosition(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const int32_t* influences, void* destination)
{
    SkinVertices<1>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices1BonePositionNormal(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const int32_t* influences, void* destination)
{
    SkinVertices<2>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices1BonePositionNormalTangent(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const int32_t* influences, void* destination)
{
    SkinVertices<3>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices2BonesPosition(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence2* influences, void* destination)
{
    SkinVertices<1>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices2BonesPositionNormal(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence2* influences, void* destination)
{
    SkinVertices<2>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices2BonesPositionNormalTangent(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence2* influences, void* destination)
{
    SkinVertices<3>(bones, sourceBegin, sourceEnd, influences, destination);
}

// The four products are added in record order, which matters for rounding because float addition
// is not associative.
void SkinVertices4BonesPosition(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence4* influences, void* destination)
{
    SkinVertices<1>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices4BonesPositionNormal(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence4* influences, void* destination)
{
    SkinVertices<2>(bones, sourceBegin, sourceEnd, influences, destination);
}

void SkinVertices4BonesPositionNormalTangent(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const BoneInfluence4* influences, void* destination)
{
    SkinVertices<3>(bones, sourceBegin, sourceEnd, influences, destination);
}
