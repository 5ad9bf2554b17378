// Reading a 4 MiB GI data file as records of 4 to 64 bytes, the way the kit's readers take
// headers, counts and small blocks, through the GI data stream over the local file accessor,
// against fread with a 4 KiB buffer reading the same sequence.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/GI/Enlighten/Data/VorelGeoStream.h"

namespace
{
// 4 << 20 is 4,194,304 bytes, the total that the record sizes add up to and that each timed pass
// reports as processed.
const uint64_t kFileBytes = uint64_t(4) << 20;
std::string s_Path;
std::vector<uint32_t> s_RecordSizes;  // the read sequence, covering the whole file

// Fills the file and s_RecordSizes from one generator with a fixed seed, so every run reads the
// same bytes in the same steps. Sizes are appended, so a second call would leave records that lie
// past the end of the file.
void WriteFile()
{
    std::vector<uint8_t> bytes(kFileBytes);
    uint32_t state = 0x9e3779b9u;
    for (uint8_t& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    uint64_t covered = 0;
    while (covered < kFileBytes)
    {
        state = state * 1664525u + 1013904223u;
        // The remainder is 0 to 60, so sizes run from 4 to 64 and fit the readers' 64-byte record.
        // The last one is trimmed to what is left: with 10 bytes to go, a drawn 40 becomes 10.
        uint32_t size = 4 + (state >> 16) % 61;
        if (covered + size > kFileBytes)
            size = uint32_t(kFileBytes - covered);
        s_RecordSizes.push_back(size);
        covered += size;
    }
    const char* folder = std::getenv("TMPDIR");
    s_Path = std::string(folder != nullptr ? folder : "/tmp") + "/vorel-gi-data-stream.bin";
    FILE* file = std::fopen(s_Path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void GIDataStream_VorelGeoStream(benchmark::State& state)
{
    uint8_t record[64];
    for (auto _ : state)
    {
        FileAccessor file;
        file.OpenPath(s_Path.c_str(), kFileOpenRead, 3);
        // Declared after the accessor it points to, so it is destroyed first. Opening and closing
        // are timed here as they are in the fread benchmark.
        VorelGeoStream stream(&file);
        uint64_t read = 0;
        for (uint32_t size : s_RecordSizes)
        {
            read += stream.Read(record, 1, size);
            benchmark::DoNotOptimize(record);
        }
        benchmark::DoNotOptimize(read);
    }
    state.counters["records"] = double(s_RecordSizes.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void GIDataStream_fread(benchmark::State& state)
{
    uint8_t record[64];
    for (auto _ : state)
    {
        FILE* file = std::fopen(s_Path.c_str(), "rb");
        // The buffer has to be set after the open and before the first read.
        std::setvbuf(file, nullptr, _IOFBF, 4096);
        uint64_t read = 0;
        for (uint32_t size : s_RecordSizes)
        {
            read += std::fread(record, 1, size, file);
            benchmark::DoNotOptimize(record);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

BENCHMARK(GIDataStream_VorelGeoStream)->Unit(benchmark::kMillisecond);
BENCHMARK(GIDataStream_fread)->Unit(benchmark::kMillisecond);

void PrintLimits(const MedianCollector& times)
{
    // The first name is the baseline: if fread takes 10 ms, the stream may take up to 12.5 ms.
    times.PrintRatioWithinLimit("4 MiB GI data file in 4-64 byte records over fread with a 4 KiB buffer", "GIDataStream_fread",
                                "GIDataStream_VorelGeoStream", 1.25);
}

void RemoveFile()
{
    std::remove(s_Path.c_str());
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = WriteFile;
    program.limits = PrintLimits;
    program.beforeStop = RemoveFile;
    return RunBenchmarks(argc, argv, program);
}
