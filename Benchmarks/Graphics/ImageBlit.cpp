/*
 * Times four routines that share one signature: each takes a buffer holding a packed mip chain,
 * reads level 0 and writes the smaller levels behind it. One template runs them all, each run on
 * its own copy of a source chain that is built once. A separate check compares the pixels of both
 * sides and ends the program with status 1 if a single halving step differs too much. The summary
 * and limits then look the timings up by benchmark name.
 */
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Graphics/Images/Image.h"

// Halving a 2048 x 2048 RGBA32 image and building its whole mip chain, by the engine's bilinear
// blitter and mip builder against the resize library's box filter doing the same work.
namespace
{
// A power of two, so repeated halving stays exact down to 1 x 1 and no level has an odd size.
const int32_t kSize = 2048;

// Sums the levels packed without gaps, four bytes a pixel: for size 4 that is 64 + 16 + 4 = 84
// bytes.
size_t ChainBytes(int32_t size)
{
    size_t bytes = 0;
    for (int32_t level = size; level >= 1; level /= 2)
        bytes += size_t(level) * level * 4;
    return bytes;
}

// Level 0 of a chain: gradients with noise, so neither side meets trivial data.
std::vector<uint8_t> MakeChain()
{
    std::vector<uint8_t> chain(ChainBytes(kSize) + 16, 0);
    // The fixed seed gives the same pixels in every run, so timings and differences can be
    // compared between runs.
    std::mt19937 random(11);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            uint8_t* pixel = chain.data() + (size_t(y) * kSize + x) * 4;
            // The cast wraps at 256, so the gradient restarts about every 256 pixels, with hard
            // edges for the filters to average.
            pixel[0] = uint8_t(x + (random() & 15));
            pixel[1] = uint8_t(y + (random() & 15));
            pixel[2] = uint8_t((x ^ y) & 0xff);
            pixel[3] = uint8_t(255 - (random() & 31));
        }
    return chain;
}

// Returned const because callers must copy it: the routines write into the chain they are given.
const std::vector<uint8_t>& SourceChain()
{
    static const std::vector<uint8_t> chain = MakeChain();
    return chain;
}

// Averages each 2 x 2 block into one pixel, on the raw byte values since the colour space is
// linear. Returns false if the library reports failure. Source and destination must not overlap.
bool BoxHalve(const uint8_t* source, int32_t size, uint8_t* destination)
{
    const int32_t half = size / 2;
    // Channels independent (no alpha weighting), as the engine's blitter treats them.
    return stbir_resize_uint8_generic(source, size, size, size * 4, destination, half, half, half * 4, 4, 3, STBIR_FLAG_ALPHA_PREMULTIPLIED,
               STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

void HalveWithLibrary(std::vector<uint8_t>& chain)
{
    BoxHalve(chain.data(), kSize, chain.data() + size_t(kSize) * kSize * 4);
}

void HalveWithBlitter(std::vector<uint8_t>& chain)
{
    const ImageReference source(kSize, kSize, kSize * 4, kTexFormatRGBA32, chain.data());
    // The row stride is in bytes: half the width times four bytes a pixel is kSize * 2, or 4096.
    ImageReference destination(kSize / 2, kSize / 2, kSize * 2, kTexFormatRGBA32, chain.data() + size_t(kSize) * kSize * 4);
    BlitImageSimple(destination, source, kImageBlitBilinearScale);
}

void ChainWithLibrary(std::vector<uint8_t>& chain)
{
    uint8_t* level = chain.data();
    // Each pass reads the level the previous one wrote, so the order matters; the pass at size 2
    // writes the final 1 x 1 level.
    for (int32_t size = kSize; size > 1; size /= 2)
    {
        uint8_t* next = level + size_t(size) * size * 4;
        BoxHalve(level, size, next);
        level = next;
    }
}

void ChainWithCreateMipMap(std::vector<uint8_t>& chain)
{
    CreateMipMap(chain.data(), kSize, kSize, 1, kTexFormatRGBA32);
}

template<void (*Work)(std::vector<uint8_t>&)>
void Run(benchmark::State& state)
{
    // Copied outside the timed loop. Level 0 is only read, so every iteration repeats the same
    // work over the same input.
    std::vector<uint8_t> chain = SourceChain();
    for (auto _ : state)
    {
        Work(chain);
        benchmark::DoNotOptimize(chain.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(Run<HalveWithLibrary>)->Name("Halve2048_stbir_box")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<HalveWithBlitter>)->Name("Halve2048_BlitImage")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<ChainWithLibrary>)->Name("MipChain2048_stbir_box")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<ChainWithCreateMipMap>)->Name("MipChain2048_CreateMipMap")->Unit(benchmark::kMillisecond);

int32_t LargestDifference(const uint8_t* a, const uint8_t* b, size_t bytes)
{
    int32_t largest = 0;
    for (size_t i = 0; i < bytes; ++i)
        largest = std::max(largest, std::abs(int32_t(a[i]) - int32_t(b[i])));
    return largest;
}

// Every level the engine builds must agree within 1 per channel with the library's box filter
// applied to the same level above, or the times mean nothing. Over the whole chain the engine's
// truncating weights drift further from the library's rounding; that figure is printed only.
void CheckResultsAgree()
{
    std::vector<uint8_t> engine = SourceChain();
    ChainWithCreateMipMap(engine);
    // Exactly level 1, the largest result held here: 1024 x 1024 x 4 bytes equals kSize * kSize.
    std::vector<uint8_t> level(size_t(kSize) * kSize, 0);
    int32_t largestStep = 0;
    size_t offset = 0;
    for (int32_t size = kSize; size > 1; size /= 2)
    {
        const size_t levelBytes = size_t(size) * size * 4;
        // The input is the engine's own level, not the library's, so rounding differences from
        // earlier levels don't add up in this figure.
        BoxHalve(engine.data() + offset, size, level.data());
        // The engine's next level starts levelBytes further on and is a quarter as large, both
        // sides being halved.
        largestStep = std::max(largestStep, LargestDifference(level.data(), engine.data() + offset + levelBytes, levelBytes / 4));
        offset += levelBytes;
    }
    std::vector<uint8_t> library = SourceChain();
    ChainWithLibrary(library);
    printf("Largest difference per channel: one level from the same level above %d, whole chains %d\n", largestStep,
        LargestDifference(library.data(), engine.data(), library.size()));
    if (largestStep > 1)
    {
        fprintf(stderr, "A mip level differs from the box filter by more than 1 per channel\n");
        exit(1);
    }
}

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("Halving 2048x2048 RGBA32", "Halve2048_stbir_box", "Halve2048_BlitImage");
    times.PrintSpeedUp("Mip chain of 2048x2048 RGBA32", "MipChain2048_stbir_box", "MipChain2048_CreateMipMap");
}

void PrintLimits(const MedianCollector& times)
{
    // The engine's time may be at most half the library's. The names must match those given at
    // registration.
    times.PrintRatioWithinLimit("Halving 2048x2048 RGBA32 vs stbir box filter", "Halve2048_stbir_box", "Halve2048_BlitImage", 0.5);
    times.PrintRatioWithinLimit("Mip chain of 2048x2048 RGBA32 vs stbir box filter", "MipChain2048_stbir_box", "MipChain2048_CreateMipMap", 0.5);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = CheckResultsAgree;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
