// Speed of the vertex transform kernels against straightforward scalar loops doing the same
// arithmetic on the same layouts, over 100,000 vertices, with the speed ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
const int kVertexCount = 100000;
const int kBoneCount = 64;

// The matrix transform, row 2 with 8 copied bytes: position, normal, tangent and uv in one 48-byte
// vertex; the uv is the copy stream, written after the transformed attributes.
const int kTransformStride = 48;
// Position takes bytes 0 to 11, normal 12 to 23, tangent 24 to 39, and the uv the last 8, from 40
// to 47.
const int kCopyOffset = 40;
const int kTransformDestinationStride = 48;

// Skinning with normal and tangent: 40-byte vertices in and out, four bones per vertex.
const int kSkinStride = 40;

// A fixed seed per buffer makes the data repeatable. The floats are later read as whole vertices,
// so normals and tangents are not unit length, which does not change the amount of arithmetic.
std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> floats(count);
    for (float& f : floats)
        f = value(random);
    return floats;
}

Matrix4x4f TestMatrix(float angle)
{
    Matrix4x4f m;
    m.SetRotationTranslationScale(Vector3f(1.0f, -2.0f, 0.5f), Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle)), Vector3f(1.5f, 1.5f, 1.5f));
    return m;
}

std::vector<Matrix4x4f> MakeBones()
{
    std::vector<Matrix4x4f> bones(kBoneCount);
    // Bone i turns by 0.1 * i radians: none for bone 0, 6.3 for bone 63, slightly more than a full
    // turn.
    for (int i = 0; i < kBoneCount; ++i)
        bones[i] = TestMatrix(0.05f * static_cast<float>(i));
    return bones;
}

std::vector<BoneInfluence4> MakeInfluences()
{
    std::mt19937 random(7);
    // Both ends of the range are included, so the upper bound must be kBoneCount - 1 to keep every
    // index inside the bone array. The same bone may be drawn twice for one vertex.
    std::uniform_int_distribution<int32_t> bone(0, kBoneCount - 1);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<BoneInfluence4> influences(kVertexCount);
    for (BoneInfluence4& influence : influences)
    {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            influence.boneIndex[i] = bone(random);
            influence.weight[i] = weight(random);
            sum += influence.weight[i];
        }
        // Scales the weights to sum to 1, so that the blended matrix stays a weighted average:
        // 0.2, 0.4, 0.6 and 0.8 sum to 2 and become 0.1, 0.2, 0.3 and 0.4.
        for (float& w : influence.weight)
            w /= sum;
    }
    return influences;
}

// The loop ends only when source equals end, so the range must be a whole number of strides. The
// copy pointer moves in step with source and may point into the same vertices, as it does here.
void ScalarTransformVertices(const uint8_t* source, const uint8_t* end, const uint8_t* copy, const Matrix4x4f& matrix, uint8_t* destination, int stride)
{
    // The matrix is stored by columns, with the translation in elements 12 to 14; the bottom row
    // is not used. Local copies spare a reload after each store, since the compiler could not rule
    // out that out overlaps the matrix.
    const float m0 = matrix.m_Data[0], m1 = matrix.m_Data[1], m2 = matrix.m_Data[2];
    const float m4 = matrix.m_Data[4], m5 = matrix.m_Data[5], m6 = matrix.m_Data[6];
    const float m8 = matrix.m_Data[8], m9 = matrix.m_Data[9], m10 = matrix.m_Data[10];
    const float m12 = matrix.m_Data[12], m13 = matrix.m_Data[13], m14 = matrix.m_Data[14];
    for (; source != end; source += stride, copy += stride, destination += kTransformDestinationStride)
    {
        const float* in = reinterpret_cast<const float*>(source);
        float* out = reinterpret_cast<float*>(destination);
        out[0] = m0 * in[0] + m4 * in[1] + m8 * in[2] + m12;
        out[1] = m1 * in[0] + m5 * in[1] + m9 * in[2] + m13;
        out[2] = m2 * in[0] + m6 * in[1] + m10 * in[2] + m14;
        // Normal and tangent are directions, so the translation is left out. They go through the
        // same 3x3 part as the position and are not normalised afterwards.
        out[3] = m0 * in[3] + m4 * in[4] + m8 * in[5];
        out[4] = m1 * in[3] + m5 * in[4] + m9 * in[5];
        out[5] = m2 * in[3] + m6 * in[4] + m10 * in[5];
        out[6] = m0 * in[6] + m4 * in[7] + m8 * in[8];
        out[7] = m1 * in[6] + m5 * in[7] + m9 * in[8];
        out[8] = m2 * in[6] + m6 * in[7] + m10 * in[8];
        // The tangent's fourth component is passed through untransformed.
        out[9] = in[9];
        // Ten floats are 40 bytes, so the copied uv lands at the same offset it has in the source
        // vertex.
        std::memcpy(out + 10, copy, 8);
    }
}

// Blends the four bone matrices into one first and then transforms the vertex once, instead of
// transforming it four times and blending the results. Bone indices are used unchecked, so they
// must lie within the bones array.
void ScalarSkinVertices(const Matrix4x4f* bones, const uint8_t* source, const uint8_t* end, const BoneInfluence4* influences, uint8_t* destination)
{
    for (; source != end; source += kSkinStride, destination += kSkinStride, ++influences)
    {
        float m[16];
        const float* b0 = bones[influences->boneIndex[0]].m_Data;
        const float* b1 = bones[influences->boneIndex[1]].m_Data;
        const float* b2 = bones[influences->boneIndex[2]].m_Data;
        const float* b3 = bones[influences->boneIndex[3]].m_Data;
        const float w0 = influences->weight[0], w1 = influences->weight[1], w2 = influences->weight[2], w3 = influences->weight[3];
        // Blends all 16 elements, although the code below never reads the bottom row in 3, 7, 11
        // and 15.
        for (int e = 0; e < 16; ++e)
            m[e] = b0[e] * w0 + b1[e] * w1 + b2[e] * w2 + b3[e] * w3;

        const float* in = reinterpret_cast<const float*>(source);
        float* out = reinterpret_cast<float*>(destination);
        out[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12];
        out[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13];
        out[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14];
        out[3] = m[0] * in[3] + m[4] * in[4] + m[8] * in[5];
        out[4] = m[1] * in[3] + m[5] * in[4] + m[9] * in[5];
        out[5] = m[2] * in[3] + m[6] * in[4] + m[10] * in[5];
        out[6] = m[0] * in[6] + m[4] * in[7] + m[8] * in[8];
        out[7] = m[1] * in[6] + m[5] * in[7] + m[9] * in[8];
        out[8] = m[2] * in[6] + m[6] * in[7] + m[10] * in[8];
        out[9] = in[9];
    }
}

// Built by each benchmark before its loop, so allocation and random numbers stay out of the
// timing. Source and destination are separate buffers, so every pass reads the same input.
struct TransformData
{
    // The vertex bytes counted in floats: 100,000 * 48 / 4 = 1,200,000.
    std::vector<float> source = RandomFloats(kVertexCount * kTransformStride / 4, 1);
    std::vector<uint8_t> destination = std::vector<uint8_t>(kVertexCount * kTransformDestinationStride);
    Matrix4x4f matrix = TestMatrix(0.3f);
};

struct SkinData
{
    std::vector<float> source = RandomFloats(kVertexCount * kSkinStride / 4, 2);
    std::vector<uint8_t> destination = std::vector<uint8_t>(kVertexCount * kSkinStride);
    std::vector<Matrix4x4f> bones = MakeBones();
    std::vector<BoneInfluence4> influences = MakeInfluences();
};

template<typename Run>
void RunOverVertices(benchmark::State& state, Run run)
{
    for (auto _ : state)
    {
        run();
        // Forces the output to be written in full on each pass, since nothing reads the
        // destination afterwards.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

void TransformScalar(benchmark::State& state)
{
    TransformData data;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(data.source.data());
    RunOverVertices(state, [&] {
        // The end lies 4,800,000 bytes past the source, and the copy stream starts at the first
        // vertex's uv. TransformKernel passes the same arguments, so only the function differs.
        ScalarTransformVertices(source, source + kVertexCount * kTransformStride, source + kCopyOffset, data.matrix, data.destination.data(), kTransformStride);
    });
}

void TransformKernel(benchmark::State& state)
{
    TransformData data;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(data.source.data());
    // The table is flat, row by row, and the column is the number of copied bytes divided by 4:
    // row 2 with 8 bytes is entry 2 of that row. The lookup happens once, outside the timed loop.
    const TransformVerticesFunction kernel = VertexTransformKernels[2 * kVertexTransformColumnCount + 8 / 4];
    RunOverVertices(state, [&] {
        kernel(source, source + kVertexCount * kTransformStride, source + kCopyOffset, data.matrix, data.destination.data(), kTransformStride);
    });
}

void SkinScalar(benchmark::State& state)
{
    SkinData data;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(data.source.data());
    RunOverVertices(state, [&] {
        ScalarSkinVertices(data.bones.data(), source, source + kVertexCount * kSkinStride, data.influences.data(), data.destination.data());
    });
}

void SkinKernel(benchmark::State& state)
{
    SkinData data;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(data.source.data());
    RunOverVertices(state, [&] {
        // Takes the same arguments as ScalarSkinVertices, and SkinData draws from fixed seeds, so
        // both skinning runs see equal bones, weights and vertices.
        SkinVertices4BonesPositionNormalTangent(data.bones.data(), source, source + kVertexCount * kSkinStride, data.influences.data(), data.destination.data());
    });
}

BENCHMARK(TransformScalar);
BENCHMARK(TransformKernel);
BENCHMARK(SkinScalar);
BENCHMARK(SkinKernel);

void PrintSummary(const MedianCollector& times)
{
    // The scalar loop is the baseline and comes first. Both names must match the registered
    // functions.
    times.PrintSpeedUp("family 1 row 2, 100,000 vertices", "TransformScalar", "TransformKernel");
    times.PrintSpeedUp("4-bone skinning, 100,000 vertices", "SkinScalar", "SkinKernel");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
