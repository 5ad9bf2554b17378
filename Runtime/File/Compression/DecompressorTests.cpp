/*
 * Runs the decompressors through the IDecompressor interface on blocks made by CompressBlock, so
 * the data builder's output is checked against the runtime's readers. The tests cover which codec
 * a kind gives, round trips in one call and in steps, the refusal of damaged or oversized input,
 * the bound on the LZMA dictionary and the alignment of the decoder's memory. Tests share no data:
 * each holds its decompressor in a DecompressorHolder and releases its own stream states.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/File/Compression/LzmaDecompressor.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/ArchiveFixtures.h"
#include "Tools/DataBuilder/Files/BlockCompressor.h"

namespace
{
// Owns a decompressor for one scope and destroys it under the label it was made with, also when a
// failed ASSERT leaves the test early. The pointer may be null, as for kinds 0 and 4.
struct DecompressorHolder
{
    explicit DecompressorHolder(uint32_t kind) : decompressor(CreateDecompressor(kind, kMemFile)) {}
    ~DecompressorHolder() { DestroyDecompressor(decompressor, kMemFile); }
    IDecompressor* decompressor;
};
}

TEST(Decompressor, CreateDecompressorGivesTheCodecOfEachKind)
{
    struct Case { uint32_t kind; bool made; CompressionKind reported; bool logs; };
    // Kind 3 is expected to report kCompressionLz4, as one class serves both LZ4 kinds. Where made
    // is false, reported is not checked.
    const Case cases[] = {
        { 0, false, kCompressionNone, false },
        { 1, true, kCompressionLzma, false },
        { 2, true, kCompressionLz4, false },
        { 3, true, kCompressionLz4, false },
        { 4, false, kCompressionNone, true },
    };
    for (const Case& c : cases)
    {
        // Set up before the holder, whose constructor is what logs.
        ConsoleCapture console;
        DecompressorHolder holder(c.kind);
        EXPECT_EQ(c.made, holder.decompressor != nullptr) << "kind " << c.kind;
        if (holder.decompressor != nullptr)
        {
            EXPECT_EQ(c.reported, holder.decompressor->GetCompressionKind());
        }
        // Kind 4 is the one row that logs, so the message can name it outright.
        EXPECT_EQ(c.logs, console.Contains("Decompressing this format (4) is not supported on this platform.")) << "kind " << c.kind;
        if (!c.logs)
        {
            EXPECT_EQ("", console.Text()) << "kind " << c.kind;
        }
    }
}

TEST(Decompressor, WholeBlocksOfEveryKindDecodeToTheOriginal)
{
    const std::vector<uint8_t> original = CompressibleBytes(200000, 1);
    for (uint32_t kind : { 1u, 2u, 3u })
    {
        std::vector<uint8_t> compressed;
        ASSERT_TRUE(CompressBlock(kind, original.data(), original.size(), compressed));
        DecompressorHolder holder(kind);
        std::vector<uint8_t> output(original.size());
        uint64_t sourceSize = compressed.size();
        uint64_t destinationSize = output.size();
        ASSERT_TRUE(holder.decompressor->Decompress(compressed.data(), sourceSize, output.data(), destinationSize)) << kind;
        EXPECT_EQ(original.size(), destinationSize);
        EXPECT_EQ(original, output) << "kind " << kind;
    }
}

TEST(Decompressor, Lz4RefusesDamagedDataOversizedBuffersAndStreams)
{
    const std::vector<uint8_t> original = CompressibleBytes(50000, 2);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBlock(kCompressionLz4, original.data(), original.size(), compressed));
    DecompressorHolder holder(kCompressionLz4);
    std::vector<uint8_t> output(original.size());

    std::vector<uint8_t> damaged = compressed;
    // Half a block ends before the output is complete, and the decoder must report that rather
    // than hand back a short result.
    damaged.resize(damaged.size() / 2);
    uint64_t sourceSize = damaged.size();
    uint64_t destinationSize = output.size();
    EXPECT_FALSE(holder.decompressor->Decompress(damaged.data(), sourceSize, output.data(), destinationSize));

    sourceSize = compressed.size();
    // One above the largest size accepted, 2147483646. The refusal has to come before decoding, as
    // output holds just 50000 bytes.
    destinationSize = 2147483647;
    EXPECT_FALSE(holder.decompressor->Decompress(compressed.data(), sourceSize, output.data(), destinationSize));

    void* state = nullptr;
    EXPECT_FALSE(holder.decompressor->CreateStreamState(state));
    sourceSize = compressed.size();
    destinationSize = output.size();
    // The state is still null here, as CreateStreamState failed without setting it.
    EXPECT_FALSE(holder.decompressor->DecompressStream(state, compressed.data(), sourceSize, output.data(), destinationSize, false));
}

TEST(Decompressor, LzmaStreamedIn64KiBStepsEqualsOneCall)
{
    const std::vector<uint8_t> original = CompressibleBytes(300000, 3);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBlock(kCompressionLzma, original.data(), original.size(), compressed));
    DecompressorHolder holder(kCompressionLzma);

    std::vector<uint8_t> whole(original.size());
    uint64_t sourceSize = compressed.size();
    uint64_t destinationSize = whole.size();
    ASSERT_TRUE(holder.decompressor->Decompress(compressed.data(), sourceSize, whole.data(), destinationSize));
    // The consumed size includes the 5 property bytes, so the whole block is used up.
    EXPECT_EQ(compressed.size(), sourceSize);

    void* state = nullptr;
    ASSERT_TRUE(holder.decompressor->CreateStreamState(state));
    std::vector<uint8_t> streamed(original.size());
    const uint64_t step = 65536;
    uint64_t consumed = 0;
    uint64_t produced = 0;
    // 300000 bytes take at least five rounds: four of 65536 make 262144, and 37856 remain.
    while (produced < streamed.size())
    {
        uint64_t input = std::min<uint64_t>(step, compressed.size() - consumed);
        uint64_t output = std::min<uint64_t>(step, streamed.size() - produced);
        // The stream's end is asked for only when this step offers all the input left and has room
        // for all the output left.
        bool last = consumed + input == compressed.size() && produced + output == streamed.size();
        ASSERT_TRUE(holder.decompressor->DecompressStream(state, compressed.data() + consumed, input,
            streamed.data() + produced, output, last));
        // A round without progress would repeat with the same arguments for ever.
        ASSERT_TRUE(input != 0 || output != 0);
        // Advance by what was really used; input the decoder left over is offered again in the
        // next round.
        consumed += input;
        produced += output;
    }
    holder.decompressor->ReleaseStreamState(state);
    EXPECT_EQ(whole, streamed);
    EXPECT_EQ(original, streamed);
}

TEST(Decompressor, LzmaRefusesTooShortPropertiesAndTruncatedData)
{
    const std::vector<uint8_t> original = CompressibleBytes(100000, 4);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBlock(kCompressionLzma, original.data(), original.size(), compressed));
    DecompressorHolder holder(kCompressionLzma);
    std::vector<uint8_t> output(original.size());

    void* state = nullptr;
    ASSERT_TRUE(holder.decompressor->CreateStreamState(state));
    // One byte short of the properties, so the call must fail before the stream starts.
    uint64_t sourceSize = 4;
    uint64_t destinationSize = output.size();
    EXPECT_FALSE(holder.decompressor->DecompressStream(state, compressed.data(), sourceSize, output.data(), destinationSize, false));
    // A used state can be reset and then decodes from its start.
    sourceSize = compressed.size();
    destinationSize = output.size();
    ASSERT_TRUE(holder.decompressor->CreateStreamState(state));
    EXPECT_TRUE(holder.decompressor->DecompressStream(state, compressed.data(), sourceSize, output.data(), destinationSize, true));
    EXPECT_EQ(original, output);
    holder.decompressor->ReleaseStreamState(state);

    // The coded stream runs out before the 100000 bytes are made, which the one-call decode must
    // treat as a failure.
    sourceSize = compressed.size() / 2;
    destinationSize = output.size();
    EXPECT_FALSE(holder.decompressor->Decompress(compressed.data(), sourceSize, output.data(), destinationSize));
}

TEST(Decompressor, LzmaStreamDictionaryIsBoundedByTheStreamSize)
{
    const std::vector<uint8_t> original = CompressibleBytes(30000, 5);
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressBlock(kCompressionLzma, original.data(), original.size(), compressed));
    // Property bytes 1-4 give the dictionary size: the largest the format can say.
    for (size_t index = 1; index < LzmaDecompressor::kPropertySize; ++index)
        compressed[index] = 0xFF;
    DecompressorHolder holder(kCompressionLzma);

    struct Case { uint64_t limit; uint64_t dictionary; };
    // The header claims 0xFFFFFFFF. A limit of 30000 lowers that to 30000; a limit of 100 is
    // written as 100, but the decoder raises it to its own minimum of 4096.
    for (const Case& c : { Case { original.size(), original.size() }, Case { 100, 4096 } })
    {
        void* state = nullptr;
        ASSERT_TRUE(holder.decompressor->CreateStreamState(state));
        // Has to come before the first decode, which allocates the dictionary.
        holder.decompressor->LimitStreamSize(state, c.limit);
        std::vector<uint8_t> output(original.size());
        uint64_t sourceSize = compressed.size();
        uint64_t destinationSize = c.limit < output.size() ? c.limit : output.size();
        // finish is false because with the limit of 100 the destination fills long before the
        // stream ends.
        ASSERT_TRUE(holder.decompressor->DecompressStream(state, compressed.data(), sourceSize, output.data(), destinationSize, false));
        EXPECT_EQ(c.dictionary, LzmaDecompressor::GetStreamDictionarySize(state)) << c.limit;
        EXPECT_TRUE(std::equal(output.begin(), output.begin() + destinationSize, original.begin())) << c.limit;
        EXPECT_EQ(destinationSize, c.limit < output.size() ? c.limit : output.size());
        holder.decompressor->ReleaseStreamState(state);
    }
}

TEST(Decompressor, LzmaAllocationsAre16ByteAligned)
{
    for (size_t size : { size_t(1), size_t(24), size_t(1000), size_t(70000) })
    {
        void* block = LzmaAllocate(size);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16) << size;
        // Writes each byte asked for, so a block that is too small can show up as damage.
        memset(block, 0xAB, size);
        LzmaFree(block);
    }
    LzmaFree(nullptr);
}
