#include "Runtime/Math/VertexTransformKernels.h"

#include "Runtime/Math/Matrix4x4f.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
struct Columns
{
    __m128 c0, c1, c2, c3;
};

Columns LoadColumns(const Matrix4x4f& m)
{
    return {_mm_loadu_ps(m.m_Data), _mm_loadu_ps(m.m_Data + 4), _mm_loadu_ps(m.m_Data + 8), _mm_loadu_ps(m.m_Data + 12)};
}

// All bits set in lanes 0-2, clear in lane 3.
inline __m128 XyzMask()
{
    return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
}

inline __m128 TransformPoint(const Columns& m, const float* p)
{
    __m128 result = _mm_add_ps(_mm_mul_ps(m.c0, _mm_load1_ps(p)), _mm_mul_ps(m.c1, _mm_load1_ps(p + 1)));
    result = _mm_add_ps(result, _mm_mul_ps(m.c2, _mm_load1_ps(p + 2)));
    return _mm_add_ps(result, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const float* d)
{
    const __m128 result = _mm_add_ps(_mm_mul_ps(m.c0, _mm_load1_ps(d)), _mm_mul_ps(m.c1, _mm_load1_ps(d + 1)));
    return _mm_add_ps(result, _mm_mul_ps(m.c2, _mm_load1_ps(d + 2)));
}

// The tangent's direction transformed, its w copied.
inline __m128 TransformTangent(const Columns& m, const float* t)
{
    const __m128 tangent = _mm_loadu_ps(t);
    __m128 result = _mm_add_ps(_mm_mul_ps(m.c0, _mm_shuffle_ps(tangent, tangent, _MM_SHUFFLE(0, 0, 0, 0))),
                               _mm_mul_ps(m.c1, _mm_shuffle_ps(tangent, tangent, _MM_SHUFFLE(1, 1, 1, 1))));
    result = _mm_add_ps(result, _mm_mul_ps(m.c2, _mm_shuffle_ps(tangent, tangent, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_or_ps(_mm_and_ps(XyzMask(), result), _mm_andnot_ps(XyzMask(), tangent));
}

// Inside a run a three-float value is stored 16 bytes wide; the spare lane lands on bytes that are
// written afterwards. The last vertex stores exactly its own twelve bytes.
template<bool Exact>
inline void StoreVector3(__m128 v, uint8_t* destination)
{
    if constexpr (Exact)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(destination), v);
        _mm_store_ss(reinterpret_cast<float*>(destination + 8), _mm_movehl_ps(v, v));
    }
    else
    {
        _mm_storeu_ps(reinterpret_cast<float*>(destination), v);
    }
}

// Matrix transform with copied bytes. Row 0 position, 1 position and normal, 2 position, normal and
// tangent.
template<int Row>
constexpr int kTransformedBytes = Row == 0 ? 12 : (Row == 1 ? 24 : 40);

template<int Row, int CopyBytes, bool Last>
inline void TransformVertex(const Columns& m, const uint8_t* source, const uint8_t* copySource, uint8_t* destination)
{
    const float* in = reinterpret_cast<const float*>(source);
    StoreVector3<Last>(TransformPoint(m, in), destination);
    if constexpr (Row >= 1)
        StoreVector3<Last>(TransformDirection(m, in + 3), destination + 12);
    if constexpr (Row == 2)
        _mm_storeu_ps(reinterpret_cast<float*>(destination + 24), TransformTangent(m, in + 6));
    if constexpr (CopyBytes > 0)
        std::memcpy(destination + kTransformedBytes<Row>, copySource, CopyBytes);
}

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
    TransformVertex<Row, CopyBytes, true>(m, source, copy, out);
}

// Sprite vertices. Every store is exact, so no vertex needs special treatment.
enum SpriteLayout
{
    kSpritePosition,
    kSpritePositionNormal,
    kSpritePositionNormalTangent
};

template<SpriteLayout Layout>
void WriteSprite(const void* sourceBegin, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, uint32_t packedColor)
{
    const int kSourceStride = 20;
    const int kDestinationStride = Layout == kSpritePosition ? 24 : (Layout == kSpritePositionNormal ? 36 : 52);
    const Columns m = LoadColumns(matrix);
    const __m128 xyzMask = XyzMask();
    const __m128 colorLane = _mm_andnot_ps(xyzMask, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(packedColor))));
    // Normal and colour share one store when nothing stands between them.
    const __m128 normal = _mm_and_ps(xyzMask, _mm_xor_ps(m.c2, _mm_set1_ps(-0.0f)));
    const __m128 normalAndColor = _mm_or_ps(normal, colorLane);
    const __m128 tangent = _mm_or_ps(_mm_and_ps(xyzMask, m.c0), _mm_andnot_ps(xyzMask, _mm_set1_ps(-1.0f)));

    const uint8_t* source = static_cast<const uint8_t*>(sourceBegin);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (; source < end; source += kSourceStride, out += kDestinationStride)
    {
        const __m128 position = TransformPoint(m, reinterpret_cast<const float*>(source));
        const __m128 uv = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + 12)));
        if constexpr (Layout == kSpritePosition)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_or_ps(_mm_and_ps(xyzMask, position), colorLane));
            _mm_storel_pi(reinterpret_cast<__m64*>(out + 16), uv);
        }
        else if constexpr (Layout == kSpritePositionNormal)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out), position);
            _mm_storeu_ps(reinterpret_cast<float*>(out + 12), normalAndColor);
            _mm_storel_pi(reinterpret_cast<__m64*>(out + 28), uv);
        }
        else
        {
            _mm_storeu_ps(reinterpret_cast<float*>(out), position);
            _mm_storeu_ps(reinterpret_cast<float*>(out + 12), normal);
            _mm_storeu_ps(reinterpret_cast<float*>(out + 24), tangent);
            std::memcpy(out + 40, &packedColor, 4);
            _mm_storel_pi(reinterpret_cast<__m64*>(out + 44), uv);
        }
    }
}

// Skinning. The blended matrix is the first bone's matrix times its weight, then each
// further bone's matrix times its weight added in order; a single bone is used as it is.
template<typename Record>
constexpr int kBonesPerRecord = sizeof(Record::boneIndex) / sizeof(int32_t);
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

template<typename Record>
inline Columns BlendBones(const Matrix4x4f* bones, const BoneIndices<Record>& indices, const Record* record)
{
    if constexpr (kBonesPerRecord<Record> == 1)
    {
        return LoadColumns(bones[indices.index[0]]);
    }
    else
    {
        const float* first = bones[indices.index[0]].m_Data;
        const __m128 weight0 = _mm_load1_ps(&record->weight[0]);
        Columns blended = {_mm_mul_ps(_mm_loadu_ps(first), weight0), _mm_mul_ps(_mm_loadu_ps(first + 4), weight0),
                           _mm_mul_ps(_mm_loadu_ps(first + 8), weight0), _mm_mul_ps(_mm_loadu_ps(first + 12), weight0)};
        for (int i = 1; i < kBonesPerRecord<Record>; ++i)
        {
            const float* bone = bones[indices.index[i]].m_Data;
            const __m128 weight = _mm_load1_ps(&record->weight[i]);
            blended.c0 = _mm_add_ps(blended.c0, _mm_mul_ps(_mm_loadu_ps(bone), weight));
            blended.c1 = _mm_add_ps(blended.c1, _mm_mul_ps(_mm_loadu_ps(bone + 4), weight));
            blended.c2 = _mm_add_ps(blended.c2, _mm_mul_ps(_mm_loadu_ps(bone + 8), weight));
            blended.c3 = _mm_add_ps(blended.c3, _mm_mul_ps(_mm_loadu_ps(bone + 12), weight));
        }
        return blended;
    }
}

template<int Channels, bool Last>
inline void SkinVertex(const Columns& m, const float* in, uint8_t* out)
{
    StoreVector3<Last>(TransformPoint(m, in), out);
    if constexpr (Channels >= 2)
        StoreVector3<Last>(TransformDirection(m, in + 3), out + 12);
    if constexpr (Channels == 3)
        _mm_storeu_ps(reinterpret_cast<float*>(out + 24), TransformTangent(m, in + 6));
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
    for (; source != last; source += kStride, out += kStride, ++influences)
    {
        // The next vertex's bone indices are fetched while this vertex is finished.
        const BoneIndices<Record> next = LoadBoneIndices(influences + 1);
        SkinVertex<Channels, false>(BlendBones(bones, current, influences), reinterpret_cast<const float*>(source), out);
        current = next;
    }
    SkinVertex<Channels, true>(BlendBones(bones, current, influences), reinterpret_cast<const float*>(source), out);
}
}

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
