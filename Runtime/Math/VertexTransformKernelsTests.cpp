/*
 * Checks the vertex kernels against plain scalar arithmetic on the same matrices. Source vertices
 * are generated with values that differ per vertex and field, run through a kernel into a buffer
 * with guard bytes behind it, and compared field by field. Vertex counts of 1 and 3 reach both the
 * last-vertex path and the wide stores before it. Small hand-computed cases pin down the constant
 * sprite attributes and the use of weights as given.
 */
#include "Runtime/Math/VertexTransformKernels.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// A stray write goes unnoticed only if it happens to store this same value.
const uint8_t kGuard = 0xCD;

// Destination bytes with a guard area after the vertices, to catch writes past the last one.
struct GuardedBuffer
{
    std::vector<uint8_t> bytes;
    size_t used;

    // The 64 extra bytes exceed the four that a wide store of a three-float value can spill, so
    // such a write lands inside the vector and is reported by GuardIntact instead of corrupting
    // the heap.
    explicit GuardedBuffer(size_t size) : bytes(size + 64, kGuard), used(size) {}
    uint8_t* data() { return bytes.data(); }
    // The offset counts bytes, not floats, to match the strides used by the tests.
    const float* Floats(size_t offset) const { return reinterpret_cast<const float*>(bytes.data() + offset); }
    bool GuardIntact() const
    {
        for (size_t i = used; i < bytes.size(); ++i)
        {
            if (bytes[i] != kGuard)
                return false;
        }
        return true;
    }
};

// Scalar reference for a transformed point. It reads rows 0 to 2 only and does not divide by w, so
// it defines the result expected when the bottom row is not (0, 0, 0, 1).
Vector3f Point(const Matrix4x4f& m, const float* p)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = m.Get(row, 0) * p[0] + m.Get(row, 1) * p[1] + m.Get(row, 2) * p[2] + m.Get(row, 3);
    return result;
}

// Same as Point without column 3, so a kernel that added translation to normals or tangents would
// fail the comparison.
Vector3f Direction(const Matrix4x4f& m, const float* d)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = m.Get(row, 0) * d[0] + m.Get(row, 1) * d[1] + m.Get(row, 2) * d[2];
    return result;
}

// A tolerance of 0 demands equal values, though 0 and -0 still count as equal.
void ExpectFloatsNear(const Vector3f& expected, const float* actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual[0], tolerance);
    EXPECT_NEAR(expected.y, actual[1], tolerance);
    EXPECT_NEAR(expected.z, actual[2], tolerance);
}

Matrix4x4f TestMatrix()
{
    Matrix4x4f m;
    m.SetRotationTranslationScale(Vector3f(1.0f, -2.0f, 0.5f), Quaternionf(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f), Vector3f(2.0f, 0.5f, 1.5f));
    // A projective row must not leak into the results.
    m.Get(3, 0) = 0.25f;
    // With w = 3 plus a share of x, a kernel that divided by w would miss the expected values by
    // far more than the tolerance.
    m.Get(3, 3) = 3.0f;
    return m;
}

// Interleaved source vertices: position, normal, tangent, then 20 bytes for the copy stream.
const int kSourceStride = 64;
// The copied bytes follow the 40 bytes of position, normal and tangent, and 40 + 20 still fits the
// 64-byte stride.
const int kCopyOffset = 40;

std::vector<uint8_t> MakeSource(int count)
{
    std::vector<uint8_t> source(count * kSourceStride);
    for (int v = 0; v < count; ++v)
    {
        float* f = reinterpret_cast<float*>(source.data() + v * kSourceStride);
        // Vertex 1 gets 0.5 * 2 - 0.3 * 3 = 0.1 in float 3, for example. Neighbouring floats and
        // vertices differ, so a mixed-up field or stride shows.
        for (int i = 0; i < 10; ++i)
            f[i] = 0.5f * static_cast<float>(v + 1) - 0.3f * static_cast<float>(i);
        // The sign alternates so that a kernel writing a constant w, or taking it from another
        // vertex, fails.
        f[9] = v % 2 ? -1.0f : 1.0f; // tangent w
        // Fills the rest of the stride. The same byte differs by 17 between neighbouring vertices,
        // so copying from the wrong vertex is caught.
        for (int i = 0; i < 24; ++i)
            source[v * kSourceStride + kCopyOffset + i] = static_cast<uint8_t>(17 * v + i + 1);
    }
    return source;
}

// The argument only selects the overload and is not read. Single-bone records need no overload,
// because CheckSkinning discards that branch for them.
int CountBones(const BoneInfluence2*) { return 2; }
int CountBones(const BoneInfluence4*) { return 4; }
}

TEST(VertexTransformKernels, EveryKernelWritesItsLayoutAndNothingMore)
{
    const Matrix4x4f m = TestMatrix();
    const int transformedBytes[3] = {12, 24, 40};
    // One vertex runs only the exact last-vertex path; three run the wide-store loop twice before
    // it.
    for (int count : {1, 3})
    {
        const std::vector<uint8_t> source = MakeSource(count);
        for (int row = 0; row < kVertexTransformRowCount; ++row)
        {
            for (int column = 0; column < kVertexTransformColumnCount; ++column)
            {
                SCOPED_TRACE(testing::Message() << "count " << count << " row " << row << " column " << column);
                const int copyBytes = column * 4;
                const int stride = transformedBytes[row] + copyBytes;
                GuardedBuffer destination(count * stride);
                // The copy stream is the source itself, offset by 40 bytes, which is why both can
                // share one stride.
                VertexTransformKernels[row * kVertexTransformColumnCount + column](
                    source.data(), source.data() + count * kSourceStride, source.data() + kCopyOffset, m, destination.data(), kSourceStride);

                for (int v = 0; v < count; ++v)
                {
                    const float* in = reinterpret_cast<const float*>(source.data() + v * kSourceStride);
                    const size_t out = v * stride;
                    ExpectFloatsNear(Point(m, in), destination.Floats(out), 1e-5f);
                    if (row >= 1)
                        ExpectFloatsNear(Direction(m, in + 3), destination.Floats(out + 12), 1e-5f);
                    if (row == 2)
                    {
                        ExpectFloatsNear(Direction(m, in + 6), destination.Floats(out + 24), 1e-5f);
                        // Compared exactly, since w is copied and not computed.
                        EXPECT_EQ(in[9], destination.Floats(out + 24)[3]);
                    }
                    // For column 0 this compares zero bytes and passes trivially; the guard check
                    // still covers that layout's end.
                    EXPECT_EQ(0, std::memcmp(source.data() + v * kSourceStride + kCopyOffset, destination.data() + out + transformedBytes[row], copyBytes));
                }
                EXPECT_TRUE(destination.GuardIntact());
            }
        }
    }
}

// Multiplying by 1 and adding products with 0 is exact for these finite inputs, so equality can be
// demanded. Index 2 * 6 = 12 is the full layout with no copied bytes, which is why a null copy
// stream is allowed.
TEST(VertexTransformKernels, IdentityReproducesInputsExactly)
{
    const int count = 4;
    const std::vector<uint8_t> source = MakeSource(count);
    GuardedBuffer destination(count * 40);
    VertexTransformKernels[2 * kVertexTransformColumnCount](source.data(), source.data() + count * kSourceStride, nullptr, Matrix4x4f::identity, destination.data(), kSourceStride);
    for (int v = 0; v < count; ++v)
    {
        const float* in = reinterpret_cast<const float*>(source.data() + v * kSourceStride);
        const float* out = destination.Floats(v * 40);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(in[i], out[i]) << "vertex " << v << ", float " << i;
    }
    EXPECT_TRUE(destination.GuardIntact());
}

TEST(VertexTransformKernels, SpriteWritersFillConstantAttributes)
{
    // Position and uv, 20 bytes per vertex.
    const float source[2][5] = {{1.0f, 2.0f, 3.0f, 0.25f, 0.75f}, {-1.0f, 0.5f, 0.0f, 1.0f, 0.0f}};
    // Read as a float, this bit pattern is a NaN, so the test compares the colour as an integer; a
    // NaN would not equal even itself.
    const uint32_t color = 0xFF8040C0u;
    typedef void (*SpriteWriter)(const void*, const void*, const Matrix4x4f&, void*, uint32_t);
    struct Case
    {
        SpriteWriter writer;
        int stride;
        bool normal;
        bool tangent;
    };
    const Case cases[] = {
        {WriteSpriteVertices, 24, false, false},
        {WriteSpriteVerticesWithNormal, 36, true, false},
        {WriteSpriteVerticesWithNormalTangent, 52, true, true},
    };
    Matrix4x4f rotated;
    rotated.SetRotationTranslation(Vector3f(5.0f, 0.0f, -1.0f), Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    for (const Case& c : cases)
    {
        for (const Matrix4x4f& m : {Matrix4x4f::identity, rotated})
        {
            SCOPED_TRACE(testing::Message() << "stride " << c.stride);
            GuardedBuffer destination(2 * c.stride);
            // source points at rows of five floats, so source + 2 lies 40 bytes on, the end of two
            // vertices.
            c.writer(source, source + 2, m, destination.data(), color);
            for (int v = 0; v < 2; ++v)
            {
                const size_t out = v * c.stride;
                ExpectFloatsNear(Point(m, source[v]), destination.Floats(out), 1e-6f);
                // The offset walks past each attribute the layout has. With all of them it is 12 +
                // 12 + 16 = 40 at the colour, then 4 + 8 bytes bring it to the stride of 52.
                size_t offset = out + 12;
                if (c.normal)
                {
                    // The column is only negated, not computed, hence the zero tolerance.
                    ExpectFloatsNear(Vector3f(-m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2)), destination.Floats(offset), 0.0f);
                    offset += 12;
                }
                if (c.tangent)
                {
                    ExpectFloatsNear(Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)), destination.Floats(offset), 0.0f);
                    EXPECT_EQ(-1.0f, destination.Floats(offset)[3]);
                    offset += 16;
                }
                uint32_t written;
                std::memcpy(&written, destination.data() + offset, 4);
                EXPECT_EQ(color, written);
                EXPECT_EQ(source[v][3], destination.Floats(offset + 4)[0]);
                EXPECT_EQ(source[v][4], destination.Floats(offset + 4)[1]);
            }
            EXPECT_TRUE(destination.GuardIntact());
        }
    }

    // Spells the constants out instead of deriving them from the matrix: starting at byte 12 come
    // the normal (0, 0, -1) and the tangent (1, 0, 0, -1).
    GuardedBuffer identity(52);
    WriteSpriteVerticesWithNormalTangent(source, source + 1, Matrix4x4f::identity, identity.data(), color);
    const float expected[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], identity.Floats(12)[i]);
}

// The first case averages translations of 0 and 2 into 1. The second uses two identity bones with
// weight 1 each, so the blend doubles its input; normalised weights would give (1, 2, 3) instead
// of (2, 4, 6), and a renormalised normal would not reach length 2.
TEST(VertexTransformKernels, SkinningBlendsBonesByUnnormalisedWeights)
{
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    bones[1].SetTranslate(Vector3f(2.0f, 0.0f, 0.0f));
    const float origin[6] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    const BoneInfluence2 halves = {{0.5f, 0.5f}, {0, 1}};
    float skinned[6];
    SkinVertices2BonesPosition(bones, origin, origin + 3, &halves, skinned);
    ExpectFloatsNear(Vector3f(1.0f, 0.0f, 0.0f), skinned, 0.0f);

    bones[1].SetIdentity();
    const float vertex[6] = {1.0f, 2.0f, 3.0f, 0.0f, 0.6f, 0.8f};
    const BoneInfluence2 ones = {{1.0f, 1.0f}, {0, 1}};
    SkinVertices2BonesPositionNormal(bones, vertex, vertex + 6, &ones, skinned);
    ExpectFloatsNear(Vector3f(2.0f, 4.0f, 6.0f), skinned, 0.0f);
    ExpectFloatsNear(Vector3f(0.0f, 1.2f, 1.6f), skinned + 3, 0.0f);
}

namespace
{
// Checks one skinning kernel against the blended matrix over three vertices, and that a single
// vertex writes exactly its own bytes. Inputs are copied into blocks of exactly the used size, so
// that a sanitizer build also catches reads past them.
template<typename Record, typename Kernel>
void CheckSkinning(Kernel kernel, const Record* influences, const Matrix4x4f* bones, int channels)
{
    const int stride = channels == 1 ? 12 : (channels == 2 ? 24 : 40);
    float source[3][10];
    for (int v = 0; v < 3; ++v)
    {
        for (int i = 0; i < 10; ++i)
            source[v][i] = 0.4f * static_cast<float>(v) - 0.15f * static_cast<float>(i) + 0.3f;
        source[v][9] = -1.0f;
    }
    for (int count : {1, 3})
    {
        SCOPED_TRACE(testing::Message() << "channels " << channels << " count " << count);
        std::vector<uint8_t> packed(count * stride);
        for (int v = 0; v < count; ++v)
            std::memcpy(packed.data() + v * stride, source[v], stride);
        // Holds exactly count records, so fetching the next vertex's indices on the last vertex
        // would read past the allocation.
        const std::vector<Record> records(influences, influences + count);
        GuardedBuffer destination(count * stride);
        kernel(bones, packed.data(), packed.data() + count * stride, records.data(), destination.data());
        for (int v = 0; v < count; ++v)
        {
            Matrix4x4f blended;
            // Must be resolved at compile time: an int32_t record has neither weights nor a
            // boneIndex member.
            if constexpr (std::is_same_v<Record, int32_t>)
            {
                blended = bones[influences[v]];
            }
            else
            {
                // Blends all 16 elements before transforming, as the kernels do, though Point and
                // Direction ignore the bottom row.
                for (int e = 0; e < 16; ++e)
                {
                    blended.m_Data[e] = 0.0f;
                    for (int b = 0; b < CountBones(influences); ++b)
                        blended.m_Data[e] += influences[v].weight[b] * bones[influences[v].boneIndex[b]].m_Data[e];
                }
            }
            // The reference may add its terms in another order than the kernel, so rounding can
            // differ and a small tolerance is needed.
            ExpectFloatsNear(Point(blended, source[v]), destination.Floats(v * stride), 1e-5f);
            if (channels >= 2)
                ExpectFloatsNear(Direction(blended, source[v] + 3), destination.Floats(v * stride + 12), 1e-5f);
            if (channels == 3)
            {
                ExpectFloatsNear(Direction(blended, source[v] + 6), destination.Floats(v * stride + 24), 1e-5f);
                EXPECT_EQ(-1.0f, destination.Floats(v * stride + 24)[3]);
            }
        }
        EXPECT_TRUE(destination.GuardIntact());
    }
}
}

TEST(VertexTransformKernels, EverySkinningKernelMatchesBlendedMatrix)
{
    Matrix4x4f bones[4];
    bones[0] = TestMatrix();
    bones[1].SetRotationTranslation(Vector3f(0.0f, 3.0f, 1.0f), Quaternionf(0.0f, 0.0f, 0.6f, 0.8f));
    bones[2].SetScale(Vector3f(2.0f, 2.0f, 0.5f));
    bones[3].SetTranslate(Vector3f(-1.0f, -1.0f, 4.0f));

    // The records include corner cases: a weight of 0, one bone listed twice with 0.5 each, which
    // must equal that bone alone, and one index repeated in all four slots.
    const int32_t one[3] = {2, 0, 3};
    const BoneInfluence2 two[3] = {{{0.7f, 0.3f}, {1, 3}}, {{1.0f, 0.0f}, {0, 2}}, {{0.5f, 0.5f}, {3, 3}}};
    const BoneInfluence4 four[3] = {{{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}}, {{0.25f, 0.25f, 0.25f, 0.25f}, {3, 2, 1, 0}}, {{1.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 1, 1}}};

    // Record is deduced from the influence array, and calling the kernel with those records fails
    // to compile if the two do not match.
    CheckSkinning(SkinVertices1BonePosition, one, bones, 1);
    CheckSkinning(SkinVertices1BonePositionNormal, one, bones, 2);
    CheckSkinning(SkinVertices1BonePositionNormalTangent, one, bones, 3);
    CheckSkinning(SkinVertices2BonesPosition, two, bones, 1);
    CheckSkinning(SkinVertices2BonesPositionNormal, two, bones, 2);
    CheckSkinning(SkinVertices2BonesPositionNormalTangent, two, bones, 3);
    CheckSkinning(SkinVertices4BonesPosition, four, bones, 1);
    CheckSkinning(SkinVertices4BonesPositionNormal, four, bones, 2);
    CheckSkinning(SkinVertices4BonesPositionNormalTangent, four, bones, 3);
}
