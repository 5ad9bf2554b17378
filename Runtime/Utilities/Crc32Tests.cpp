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
