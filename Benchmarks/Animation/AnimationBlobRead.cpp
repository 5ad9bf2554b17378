// Reading a stored clip constant as a clip load does: 200 dense curves of 600 frames read through
// BinaryStreamRead into a fresh blob allocator (one reserved block, the samples in one direct
// read), against memcpy of the same bytes from the same 7168-byte blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"

namespace
{
// Both BlockedBytes and the reader in ClipConstant_BinaryStreamRead use this size, and they must
// agree because the reader is given bare block pointers with this one length for each.
constexpr uint64_t kBlockSize = 7168;
constexpr uint32_t kCurveCount = 200;
constexpr uint32_t kFrameCount = 600;

// A clip's size and constant with the blob allocator they live in.
struct MuscleClipHolder
{
    anvora::memory::ChainedAllocator allocator { 4096, kMemAnimation };
    uint32_t size = 0;
    ClipMuscleConstant* constant = nullptr;

    // One body serves both directions: with BinaryStreamWrite it stores size and constant, with
    // BinaryStreamRead it fills them from the stream and the allocator.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferMuscleClip(transfer, size, constant, allocator); }
};

// Builds the clip in memory and returns its stored form. The samples dominate: 200 curves times
// 600 frames is 120000 floats, or 480000 bytes.
std::vector<uint8_t> WriteDenseClip()
{
    MuscleClipHolder holder;
    Clip* clip = NewRuntimeRecord<Clip>(holder.allocator, 8);
    DenseClip& dense = clip->m_DenseClip;
    dense.m_FrameCount = kFrameCount;
    dense.m_CurveCount = kCurveCount;
    dense.m_SampleRate = 30.0f;
    dense.m_SampleArraySize = kCurveCount * kFrameCount;
    float* samples = NewRuntimeArray(holder.allocator, dense.m_SampleArraySize, 4, 0.0f);
    // The values repeat after 977 samples and run from 0 to 9.76, so the content is the same on
    // each run.
    for (uint32_t i = 0; i < dense.m_SampleArraySize; ++i)
        samples[i] = float(i % 977) * 0.01f;
    dense.m_SampleArray.Set(samples);
    holder.constant = CreateClipMuscleConstant(clip, holder.allocator);
    // An identity mapping: index i refers to curve i, so curve 3 is found at entry 3.
    for (uint32_t i = 0; i < kCurveCount; ++i)
        holder.constant->m_IndexArray[i] = static_cast<int32_t>(i);
    // This blob is built only to learn its size. That size must be in the holder before Transfer,
    // which passes it along with the constant.
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BuildBlob(*holder.constant, blob);
    holder.size = static_cast<uint32_t>(blob.size());

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryStreamWrite write(writer, 0, -2);
    holder.Transfer(write);
    write.Finish();
    std::vector<uint8_t> bytes(writer.GetLength());
    // The writer's cache is a list of separate blocks, joined here into one run of bytes. The last
    // block may be partly filled, hence the min.
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize], std::min<size_t>(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

// The stored bytes cut into blocks, as a loaded file holds them.
struct BlockedBytes
{
    explicit BlockedBytes(const std::vector<uint8_t>& bytes) : length(bytes.size())
    {
        // Each block is allocated at full size and zero filled, so a short last block has zeros
        // behind its data. Empty input gives no blocks.
        for (uint64_t offset = 0; offset < bytes.size(); offset += kBlockSize)
        {
            storage.emplace_back(kBlockSize, 0);
            std::memcpy(storage.back().data(), bytes.data() + offset, std::min<uint64_t>(kBlockSize, bytes.size() - offset));
            blocks.push_back(storage.back().data());
        }
    }

    uint64_t length;
    std::vector<std::vector<uint8_t>> storage;
    // Points into the inner vectors of storage. Growing storage moves those vectors but not their
    // heap buffers, so earlier pointers stay valid; they last only as long as storage does.
    std::vector<uint8_t*> blocks;
};

void ClipConstant_BinaryStreamRead(benchmark::State& state)
{
    const BlockedBytes bytes(WriteDenseClip());
    for (auto _ : state)
    {
        // A new holder per iteration makes the allocator's setup and release part of the measured
        // time, as each load would pay for them.
        MuscleClipHolder holder;
        MemoryCacherReadBlocks source(bytes.blocks.data(), static_cast<int64_t>(bytes.length), kBlockSize);
        BinaryStreamRead reader(source, 0, bytes.length, 0, kMemAnimation);
        holder.Transfer(reader);
        reader.End();
        benchmark::DoNotOptimize(holder.constant);
    }
}

void ClipConstant_memcpy(benchmark::State& state)
{
    const BlockedBytes bytes(WriteDenseClip());
    // Allocated once outside the loop, so the baseline measures copying alone.
    std::vector<uint8_t> copy(bytes.length);
    for (auto _ : state)
    {
        for (uint64_t position = 0; position < bytes.length; position += kBlockSize)
            std::memcpy(copy.data() + position, bytes.blocks[position / kBlockSize], std::min<uint64_t>(kBlockSize, bytes.length - position));
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(ClipConstant_BinaryStreamRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClipConstant_memcpy)->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("Clip constant read vs memcpy", "ClipConstant_memcpy", "ClipConstant_BinaryStreamRead", 1.5);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
