// Reading a 2 MiB member of an LZ4 archive (16 blocks of 128 KiB) through the archive handler,
// against the same blocks read with pread and decoded by hand into one buffer; and 4 KiB random
// reads inside the member, which go through the block cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileEntry.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"

namespace
{
const uint32_t kBlockSize = 128 * 1024;
// 16 blocks of 131,072 bytes make 2,097,152 bytes.
const size_t kMemberSize = 16 * kBlockSize;

// State shared by the benchmarks: the handler and memberPath serve the reads through the archive,
// while archivePath, dataOffset and blocks are what the hand-written loop needs to find and decode
// the same data.
struct ArchiveFixture
{
    std::string folder;
    std::string archivePath;
    std::string memberPath;
    uint64_t dataOffset = 0;
    std::vector<ArchiveBlockInfo> blocks;
    ArchiveFileSystem* handler = nullptr;
};

ArchiveFixture* s_Fixture = nullptr;

// Builds text from a few repeated words, so that it compresses well, and from a fixed seed, so
// that the archive holds the same bytes each time.
std::vector<uint8_t> MemberBytes()
{
    static const char* const kWords[] = { "vorel ", "archive ", "block ", "stream ", "member ", "\n" };
    std::mt19937 random(7);
    std::vector<uint8_t> bytes;
    while (bytes.size() < kMemberSize)
    {
        // The modulus must equal the number of entries in kWords.
        const char* word = kWords[random() % 6];
        bytes.insert(bytes.end(), word, word + strlen(word));
    }
    // The last word can run past the end by up to 7 bytes, as the longest has 8, so the surplus is
    // cut off.
    bytes.resize(kMemberSize);
    return bytes;
}

void CreateFixture()
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vorel-archive-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    s_Fixture = new ArchiveFixture;
    s_Fixture->folder = pattern;
    s_Fixture->archivePath = s_Fixture->folder + "/data.vorel3d";
    s_Fixture->memberPath = s_Fixture->folder + "/member";
    ArchiveWriter writer;
    std::vector<uint8_t> member = MemberBytes();
    writer.AddFile("member", member.data(), member.size(), 0);
    ArchiveWriterSettings settings;
    settings.blockSize = kBlockSize;
    // The setting must produce blocks that LZ4_decompress_safe can decode, because the
    // hand-written loop reads them without looking at a compression type.
    settings.blockCompression = 2;
    writer.WriteToFile(settings, s_Fixture->archivePath);

    // The hand-decoding side learns the block table and where the blocks start.
    ArchiveStorageReader* reader = NewObjectWithLabel<ArchiveStorageReader>(kMemFile, kMemFile);
    if (reader->LoadArchive(FileEntry(s_Fixture->archivePath.c_str()), 0, true) == 0)
    {
        const ArchiveBlocksInfo& info = reader->GetBlocksInfo();
        // Copied out, since the reader that owns the table is released below.
        s_Fixture->blocks.assign(info.blocks.begin(), info.blocks.end());
        s_Fixture->dataOffset = GetDataOffset(reader->GetHeader());
    }
    reader->Release();
    // The handler is given the folder, and memberPath is that folder plus the name passed to
    // AddFile. The two must stay in step for the member to be found.
    s_Fixture->handler = new ArchiveFileSystem(kMemFile, s_Fixture->folder.c_str());
    s_Fixture->handler->MountArchive(s_Fixture->archivePath.c_str(), nullptr);
}

void DestroyFixture()
{
    if (s_Fixture == nullptr)
        return;
    // The handler goes before the archive it has mounted, and the file before the folder, since
    // rmdir removes only an empty directory.
    delete s_Fixture->handler;
    remove(s_Fixture->archivePath.c_str());
    rmdir(s_Fixture->folder.c_str());
    delete s_Fixture;
    s_Fixture = nullptr;
}

void BM_ArchiveHandlerWholeMember(benchmark::State& state)
{
    std::vector<uint8_t> output(kMemberSize);
    for (auto _ : state)
    {
        // Binding, opening and closing are inside the timed loop, as open and close are in the
        // hand-written version.
        FileEntry entry(s_Fixture->memberPath.c_str());
        s_Fixture->handler->BindEntry(entry);
        uint64_t bytesRead = 0;
        // The conditions run left to right, so nothing is read if the open fails. SkipWithError
        // does not leave the loop body, so Close below still runs.
        if (!s_Fixture->handler->Open(entry, kFileOpenRead, 0) || !s_Fixture->handler->ReadAt(entry, 0, kMemberSize, output.data(), bytesRead)
            || bytesRead != kMemberSize)
            state.SkipWithError("archive read failed");
        s_Fixture->handler->Close(entry);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
}

void BM_PreadAndLz4ByHand(benchmark::State& state)
{
    std::vector<uint8_t> output(kMemberSize);
    // The worst-case compressed size of a full block, so one buffer serves all the blocks: 131,602
    // bytes for 131,072.
    std::vector<char> compressed(LZ4_compressBound(int(kBlockSize)));
    for (auto _ : state)
    {
        int file = open(s_Fixture->archivePath.c_str(), O_RDONLY);
        uint64_t fileOffset = s_Fixture->dataOffset;
        size_t produced = 0;
        for (const ArchiveBlockInfo& block : s_Fixture->blocks)
        {
            if (pread(file, compressed.data(), block.compressedSize, off_t(fileOffset)) != ssize_t(block.compressedSize))
                state.SkipWithError("pread failed");
            // The last argument is the room allowed for output. The result is the number of bytes
            // written, or negative for malformed input, so the one comparison below catches both a
            // short and a failed decode.
            int decoded = LZ4_decompress_safe(compressed.data(), reinterpret_cast<char*>(output.data() + produced),
                int(block.compressedSize), int(block.uncompressedSize));
            if (decoded != int(block.uncompressedSize))
                state.SkipWithError("decode failed");
            // Compressed blocks lie back to back: after blocks of 20,000 and 30,000 bytes the
            // third starts at dataOffset + 50,000. The output position advances by the
            // uncompressed sizes instead.
            fileOffset += block.compressedSize;
            produced += block.uncompressedSize;
        }
        close(file);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMemberSize));
}

void BM_ArchiveHandlerRandom4KiB(benchmark::State& state)
{
    FileEntry entry(s_Fixture->memberPath.c_str());
    // The member is opened once outside the loop, so only the reads are timed.
    s_Fixture->handler->BindEntry(entry);
    if (!s_Fixture->handler->Open(entry, kFileOpenRead, 0))
    {
        state.SkipWithError("open failed");
        return;
    }
    std::mt19937 random(3);
    std::vector<uint8_t> output(4096);
    for (auto _ : state)
    {
        uint64_t bytesRead = 0;
        // The largest offset is 2,093,055, so a read of 4,096 bytes ends inside the member.
        // Offsets are not aligned, so a read can span two blocks: one at 130,000 crosses the
        // boundary at 131,072.
        uint64_t offset = random() % (kMemberSize - output.size());
        s_Fixture->handler->ReadAt(entry, offset, output.size(), output.data(), bytesRead);
        benchmark::DoNotOptimize(output.data());
    }
    s_Fixture->handler->Close(entry);
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
}

BENCHMARK(BM_ArchiveHandlerWholeMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreadAndLz4ByHand)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveHandlerRandom4KiB)->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& collector)
{
    double handler = collector.Median("BM_ArchiveHandlerWholeMember");
    double byHand = collector.Median("BM_PreadAndLz4ByHand");
    if (handler > 0 && byHand > 0)
        printf("archive handler / pread + LZ4 by hand: %.3fx (at most 1.15x)\n", handler / byHand);
    // Medians are in nanoseconds whatever unit the benchmarks display, so dividing by 1,000 gives
    // microseconds.
    printf("4 KiB random reads through the block cache: %.2f us each\n", collector.Median("BM_ArchiveHandlerRandom4KiB") / 1000.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = CreateFixture;
    program.beforeStop = DestroyFixture;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
