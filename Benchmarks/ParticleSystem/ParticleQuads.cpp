// Quad vertices of camera-facing billboards with rotation and a 4 x 2 texture sheet, written into
// memory on one thread, for 5,000 particles beside 50,000 (the larger run must stay within 11
// times the smaller).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/ParticleSystem/ParticleGeometryContext.h"
#include "Runtime/ParticleSystem/ParticleQuadGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

namespace
{
// Measures how long GenerateBillboardQuads takes to turn filled particle arrays into quad
// vertices. BM_FacingQuads builds what the generator reads (particles, colours, sheet frames,
// camera context, renderer settings) before its timed loop, so an iteration holds just the vertex
// writing. The iterations all write the same output buffer from its start. PrintLimits finds the
// two sizes by their registered names, so the registration and the lookup strings must change
// together.
const size_t kFixedVertexBytes = 36;

// `count` particles spread over a box in front of the camera, turned and sized differently.
void MakeParticles(ParticleArrays& particles, size_t count)
{
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    // Fills whole groups of four: a count of 4,998 would also write elements 4,998 and 4,999
    // through data(), beyond the resized count. The reservation above, rounded up to a multiple of
    // 32, leaves room for them.
    for (size_t index = 0; index < (count + 3) / 4 * 4; ++index)
    {
        // Lays out a grid of 100 by 100 points 0.1 apart, at depths from 10 to 16: index 250 lands
        // at x 0, y -4.8, z 15.
        particles.position[0].data()[index] = float(index % 100) * 0.1f - 5.0f;
        particles.position[1].data()[index] = float(index / 100 % 100) * 0.1f - 5.0f;
        particles.position[2].data()[index] = 10.0f + float(index % 7);
        for (int axis = 0; axis < 3; ++axis)
            particles.velocity[axis].data()[index] = particles.animatedVelocity[axis].data()[index] = 0.0f;
        particles.rotation[2].data()[index] = float(index) * 0.37f;
        particles.startSize[0].data()[index] = 0.5f + float(index % 5) * 0.1f;
        particles.agePercent.data()[index] = float(index % 1000) * 0.1f;
        particles.seed.data()[index] = uint32_t(index * 2654435761u);
    }
}

void BM_FacingQuads(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    const size_t padded = (count + 3) / 4 * 4;
    ParticleArrays particles(kMemParticles);
    MakeParticles(particles, count);
    std::vector<uint32_t> colors(padded, 0xFF8040C0u);
    std::vector<float> frames(padded);
    // Cycles through the eight frames, 0.01 past the exact eighths: index 3 gives 0.385, which is
    // 3.08 when scaled by 8.
    for (size_t index = 0; index < padded; ++index)
        frames[index] = float(index % 8) / 8.0f + 0.01f;

    ParticleGeometryContext context;
    for (Matrix4x4f* matrix : { &context.worldToCamera, &context.cameraToWorld, &context.simToWorld, &context.simToCamera, &context.localAxes })
        matrix->SetIdentity();
    const float depth[4] = { 0.0f, 0.0f, 1.0f, 0.0f };
    std::memcpy(context.depthPlane, depth, sizeof(depth));
    context.cameraVelocity = context.normalBase = Vector3f(0, 0, 0);
    context.planeRight = Vector3f(-1, 0, 0);
    context.planeUp = Vector3f(0, 0, 1);
    context.systemScale = Vector3f(1, 1, 1);
    context.minSizeSlope = 0.0f;
    context.maxSizeSlope = 0.5f;  // a screen-size cap that grows with depth
    // The 4 x 2 tiles must agree with the 8 frames and the 1/4 by 1/2 tile size set below. The
    // shift binds tighter than the bitwise or, so only the 2 is shifted.
    context.sheetFlags = kParticleSheetOn | kParticleSheetFeedsUV | 4u | 2u << kParticleSheetTilesYShift;
    context.sheetFrameCount = 8.0f;
    context.tileWidth = 0.25f;
    context.tileHeight = 0.5f;
    ParticleRendererSettings settings;
    settings.renderAlignment = kParticleSpaceFacing;
    settings.pivot = Vector3f(0, 0, 0);
    std::memset(settings.streams, kParticleStreamEnd, sizeof(settings.streams));
    ParticleSheetModuleData sheet;
    ParticleJobScratch scratch;
    scratch.colors = colors.data();
    scratch.sheetFrames = frames.data();
    // Four vertices per particle: 5,000 particles take 5,000 x 4 x 36 = 720,000 bytes.
    std::vector<uint8_t> vertices(padded * 4 * kFixedVertexBytes);
    for (auto _ : state)
    {
        uint8_t* cursor = vertices.data();
        GenerateBillboardQuads(cursor, context, settings, sheet, particles, scratch, false);
        benchmark::DoNotOptimize(cursor);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
}

BENCHMARK(BM_FacingQuads)->Name("FacingQuads")->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

namespace
{
void PrintLimits(const MedianCollector& times)
{
    // Ten times the particles may take eleven times as long, which leaves 10 % above linear
    // growth.
    times.PrintRatioWithinLimit("facing quads, 50,000 against 5,000", "FacingQuads/5000", "FacingQuads/50000", 11.0);
}
}

// Five repetitions by default, interleaved across the sizes, so that the summary compares medians
// taken under the same load.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
