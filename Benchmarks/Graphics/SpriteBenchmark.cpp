// Speed of the sprite vertex copy (TransformSpriteVertices) against a straightforward per-vertex
// matrix loop writing the same bytes: 2,000 four-vertex sprites, each with its own matrix, colour
// and flips, with the speed ratio printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Graphics/Mesh/Vertices/TransformVertices.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
const int kSpriteCount = 2000;
const int kVerticesPerSprite = 4;
const int kSourceStride = 20;   // position and coordinate
const int kOutputStride = 24;   // position, colour, coordinate

struct SpriteSet
{
    std::vector<float> vertices;          // kVerticesPerSprite interleaved vertices per sprite
    std::vector<Matrix4x4f> matrices;
    std::vector<uint32_t> colors;
    std::vector<uint32_t> flags;
    std::vector<uint8_t> output = std::vector<uint8_t>(size_t(kSpriteCount) * kVerticesPerSprite * kOutputStride);

    SpriteSet()
    {
        for (int s = 0; s < kSpriteCount; ++s)
        {
            const float w = 0.5f + 0.001f * s, h = 0.25f + 0.002f * s;
            const float quad[4][5] = { { -w, -h, 0, 0, 0 }, { -w, h, 0, 0, 1 }, { w, h, 0, 1, 1 }, { w, -h, 0, 1, 0 } };
            for (const auto& vertex : quad)
                vertices.insert(vertices.end(), vertex, vertex + 5);
            Matrix4x4f matrix;
            const float angle = 0.01f * s;
            matrix.SetRotationTranslationScale(Vector3f(0.1f * s, -0.05f * s, 0.0f), Quaternionf(0.0f, 0.0f, std::sin(angle), std::cos(angle)),
                Vector3f(1.0f, 1.0f, 1.0f));
            matrices.push_back(matrix);
            colors.push_back(0xFF000000u | uint32_t(s * 2654435761u >> 8));
            flags.push_back(kSpriteVertexColor | (s % 2 != 0 ? kSpriteVertexFlipX : 0u) | (s % 3 == 0 ? kSpriteVertexFlipY : 0u));
        }
    }
};

// The straightforward form: per vertex, mirror the local position, multiply by the 4x4 matrix as
// a point, then write position, colour and coordinate.
void StraightforwardSprites(SpriteSet& set)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(set.vertices.data());
    uint8_t* out = set.output.data();
    for (int s = 0; s < kSpriteCount; ++s)
    {
        const Matrix4x4f& m = set.matrices[s];
        const float sx = (set.flags[s] & kSpriteVertexFlipX) != 0 ? -1.0f : 1.0f;
        const float sy = (set.flags[s] & kSpriteVertexFlipY) != 0 ? -1.0f : 1.0f;
        for (int v = 0; v < kVerticesPerSprite; ++v, source += kSourceStride, out += kOutputStride)
        {
            float p[3];
            std::memcpy(p, source, sizeof(p));
            const float x = p[0] * sx, y = p[1] * sy, z = p[2];
            float position[3];
            for (int r = 0; r < 3; ++r)
                position[r] = m.Get(r, 0) * x + m.Get(r, 1) * y + m.Get(r, 2) * z + m.Get(r, 3);
            std::memcpy(out, position, 12);
            std::memcpy(out + 12, &set.colors[s], 4);
            std::memcpy(out + 16, source + 12, 8);
        }
    }
}

void EngineSprites(SpriteSet& set)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(set.vertices.data());
    for (int s = 0; s < kSpriteCount; ++s)
    {
        const uint8_t* sprite = source + size_t(s) * kVerticesPerSprite * kSourceStride;
        TransformSpriteVertices(set.output.data() + size_t(s) * kVerticesPerSprite * kOutputStride, set.matrices[s], kVerticesPerSprite, sprite,
            kSourceStride, sprite + 12, kSourceStride, set.flags[s], set.colors[s]);
    }
}

template<typename Run>
void RunOverSprites(benchmark::State& state, Run run)
{
    SpriteSet set;
    for (auto _ : state)
    {
        run(set);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpriteCount * kVerticesPerSprite);
}

void SpriteVerticesStraightforward(benchmark::State& state)
{
    RunOverSprites(state, StraightforwardSprites);
}

void SpriteVerticesTransformSpriteVertices(benchmark::State& state)
{
    RunOverSprites(state, EngineSprites);
}

BENCHMARK(SpriteVerticesStraightforward);
BENCHMARK(SpriteVerticesTransformSpriteVertices);

// Both forms must write the same bytes, or the comparison means nothing.
bool SameBytes()
{
    SpriteSet straightforward, engine;
    StraightforwardSprites(straightforward);
    EngineSprites(engine);
    return straightforward.output == engine.output;
}

void PrintSummary(const MedianCollector& times)
{
    std::printf("same bytes: %s\n", SameBytes() ? "yes" : "NO");
    times.PrintSpeedUp("2,000 four-vertex sprites with colour and flips", "SpriteVerticesStraightforward", "SpriteVerticesTransformSpriteVertices");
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
