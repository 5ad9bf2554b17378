#include "Runtime/Utilities/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
uint32_t Checksum(const void* bytes, size_t length)
{
    return Crc32End(Crc32Update(Crc32Begin(), bytes, length));
}

TEST(Crc32, KnownValues)
{
    EXPECT_EQ(Checksum("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Checksum(nullptr, 0), 0u);
    EXPECT_EQ(Crc32Begin(), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32End(0x12345678u), 0xEDCBA987u);
}

TEST(Crc32, MatchesZlibOnRandomBuffers)
{
    std::mt19937 random(20240611);
    for (size_t length : {1, 2, 3, 7, 8, 255, 256, 1000, 4096, 65537})
    {
        std::vector<uint8_t> buffer(length);
        for (uint8_t& byte : buffer)
            byte = uint8_t(random());
        const uLong expected = crc32(crc32(0, nullptr, 0), buffer.data(), uInt(length));
        EXPECT_EQ(Checksum(buffer.data(), length), expected) << "length " << length;
    }
}

// The checksum one bit at a time, straight from its definition.
uint32_t BitwiseChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t index = 0; index < length; ++index)
    {
        crc ^= bytes[index];
        for (int step = 0; step < 8; ++step)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// Every length from 0 to 4,097 bytes, from starts at every offset within a word, so each
// combination of a word-wise middle and byte-wise ends is met.
TEST(Crc32, MatchesBitwiseChecksumAtEveryLength)
{
    constexpr size_t kLongest = 4097;
    std::mt19937 random(31);
    std::vector<uint8_t> buffer(kLongest + 8);
    for (uint8_t& byte : buffer)
        byte = uint8_t(random());
    for (size_t length = 0; length <= kLongest; ++length)
    {
        const uint8_t* start = buffer.data() + length % 8;
        ASSERT_EQ(Checksum(start, length), BitwiseChecksum(start, length)) << "length " << length;
    }
}

TEST(Crc32, ChainedUpdatesEqualOneUpdate)
{
    std::mt19937 random(7);
    std::vector<uint8_t> buffer(3000);
    for (uint8_t& byte : buffer)
        byte = uint8_t(random());
    const uint32_t whole = Checksum(buffer.data(), buffer.size());
    for (size_t split : {0, 1, 1499, 2999, 3000})
    {
        uint32_t crc = Crc32Update(Crc32Begin(), buffer.data(), split);
        crc = Crc32Update(crc, buffer.data() + split, buffer.size() - split);
        EXPECT_EQ(Crc32End(crc), whole) << "split at " << split;
    }
}

// Before its static initialiser has run and after its clean-up the table is not used, and the
// checksum stays the same.
TEST(Crc32, DISABLED_ChildChecksumsWithAndWithoutTheTable)
{
    const uint32_t withTable = Checksum("123456789", 9);
    StaticInitRegistry::RunCleanups();
    const uint32_t withoutTable = Checksum("123456789", 9);
    StaticInitRegistry::RunInitializers();
    const uint32_t rebuilt = Checksum("123456789", 9);
    printf("crc=%08x,%08x,%08x\n", withTable, withoutTable, rebuilt);
}

TEST(Crc32, SameChecksumWithoutTheTable)
{
    // The child tears down every static at once, so it runs without the engine's worker threads.
    ChildProcessResult child = RunTestInChildProcess("Crc32.DISABLED_ChildChecksumsWithAndWithoutTheTable", { "-runtime-only" });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("crc=cbf43926,cbf43926,cbf43926"), std::string::npos) << child.output;
}
}
