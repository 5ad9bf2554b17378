// Reading serialized data from memory blocks of 7168 bytes, as a loaded file is read: an array
// of 1,000,000 records of four 4-byte fields transferred field by field, and an array of plain
// values read through ReadDirect, each against memcpy of the same bytes from the same blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"

namespace
{
constexpr uint64_t kBlockSize = 7168;
constexpr int32_t kRecordCount = 1000000;

struct Record
{
    int32_t id;
    float weight;
    int32_t flags;
    float scale;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(weight, "weight");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(scale, "scale");
    }
};

// The serialized bytes of one array (i32 count, then the elements), cut into blocks.
class BlockedBytes
{
public:
    explicit BlockedBytes(const std::vector<uint8_t>& bytes) : m_Length(bytes.size())
    {
        for (uint64_t offset = 0; offset < bytes.size(); offset += kBlockSize)
        {
            m_Storage.emplace_back(kBlockSize, 0);
            const uint64_t size = std::min<uint64_t>(kBlockSize, bytes.size() - offset);
            std::memcpy(m_Storage.back().data(), bytes.data() + offset, size);
            m_Blocks.push_back(m_Storage.back().data());
        }
    }

    uint8_t* const* Blocks() const { return m_Blocks.data(); }
    uint64_t Length() const { return m_Length; }

    // The baseline: the payload after the count copied block by block.
    void CopyPayload(void* destination) const
    {
        uint8_t* out = static_cast<uint8_t*>(destination);
        uint64_t position = sizeof(int32_t);
        while (position < m_Length)
        {
            const uint64_t inBlock = position % kBlockSize;
            const uint64_t size = std::min(kBlockSize - inBlock, m_Length - position);
            std::memcpy(out, m_Blocks[position / kBlockSize] + inBlock, size);
            out += size;
            position += size;
        }
    }

private:
    uint64_t m_Length;
    std::vector<std::vector<uint8_t>> m_Storage;
    std::vector<uint8_t*> m_Blocks;
};

std::vector<uint8_t> SerializedArray(int32_t count, uint32_t elementSize)
{
    std::vector<uint8_t> bytes(sizeof(int32_t) + uint64_t(count) * elementSize);
    std::memcpy(bytes.data(), &count, sizeof(count));
    for (size_t index = sizeof(int32_t); index < bytes.size(); ++index)
        bytes[index] = static_cast<uint8_t>(index * 131);
    return bytes;
}

template<class T>
void ReadArray(const BlockedBytes& bytes, dynamic_array<T>& output)
{
    MemoryCacherReadBlocks source(bytes.Blocks(), static_cast<int64_t>(bytes.Length()), kBlockSize);
    BinaryStreamRead reader(source, 0, bytes.Length(), 0, kMemSerialization);
    reader.Transfer(output, "array");
    reader.End();
}

void Records_BinaryStreamRead(benchmark::State& state)
{
    const BlockedBytes bytes(SerializedArray(kRecordCount, sizeof(Record)));
    dynamic_array<Record> records(kMemSerialization);
    for (auto _ : state)
    {
        ReadArray(bytes, records);
        benchmark::DoNotOptimize(records.data());
    }
}

void Records_memcpy(benchmark::State& state)
{
    const BlockedBytes bytes(SerializedArray(kRecordCount, sizeof(Record)));
    std::vector<Record> records(kRecordCount);
    for (auto _ : state)
    {
        bytes.CopyPayload(records.data());
        benchmark::DoNotOptimize(records.data());
    }
}

// Plain values of the same total size: the whole array goes through ReadDirect.
void Values_ReadDirect(benchmark::State& state)
{
    const BlockedBytes bytes(SerializedArray(4 * kRecordCount, sizeof(float)));
    dynamic_array<float> values(kMemSerialization);
    for (auto _ : state)
    {
        ReadArray(bytes, values);
        benchmark::DoNotOptimize(values.data());
    }
}

void Values_memcpy(benchmark::State& state)
{
    const BlockedBytes bytes(SerializedArray(4 * kRecordCount, sizeof(float)));
    std::vector<float> values(4 * kRecordCount);
    for (auto _ : state)
    {
        bytes.CopyPayload(values.data());
        benchmark::DoNotOptimize(values.data());
    }
}

BENCHMARK(Records_BinaryStreamRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(Records_memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Values_ReadDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(Values_memcpy)->Unit(benchmark::kMicrosecond);

// Ratios below 1: the read takes 1/ratio times the memcpy time.
void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("Records, per-field read vs memcpy", "Records_memcpy", "Records_BinaryStreamRead");
    times.PrintSpeedUp("Plain array, ReadDirect vs memcpy", "Values_memcpy", "Values_ReadDirect");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
