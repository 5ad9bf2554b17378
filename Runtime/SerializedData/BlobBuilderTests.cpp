/*
 * Checks the byte layout BlobBuilder gives to structures with offset pointers: offset width by
 * platform, null pointers, sharing of equal arrays, and alignment of pushed space. WriteTwoArrays
 * builds one small structure for two of the tests, and ReadOffset reads the stored offsets back
 * from the raw bytes. An offset counts from the position of its own field, so the expected values
 * subtract that position.
 */
#include <gtest/gtest.h>

#include "Runtime/SerializedData/BlobBuilder.h"

namespace
{
int64_t ReadOffset(const dynamic_array<uint8_t>& blob, uint64_t field, bool wide)
{
    if (wide)
    {
        int64_t offset = 0;
        memcpy(&offset, blob.data() + field, 8);
        return offset;
    }
    int32_t offset = 0;
    memcpy(&offset, blob.data() + field, 4);
    return offset;
}

// A structure of two offset pointers, each to an array of three ints.
void WriteTwoArrays(BlobBuilder& builder, BlobOffsetReport reports[2], bool wide)
{
    builder.Push(wide ? 16 : 8, nullptr, 8);
    for (int pointer = 0; pointer < 2; ++pointer)
    {
        // The pointer is opened before its target is pushed, and ReduceCopy follows the Pop, once
        // the array is complete.
        builder.TransferOffsetPtr(true, &reports[pointer], 4);
        builder.Push(12, nullptr, 4);
        for (int32_t value : { 4, 5, 6 })
            builder.Transfer(value, "data");
        builder.Pop();
        builder.ReduceCopy(reports[pointer], 4);
    }
    builder.Pop();
}
}

TEST(BlobBuilder, OffsetWidthFollowsTheTargetPlatform)
{
    struct Case
    {
        int32_t platform;
        bool wide;
    };
    for (const Case& test : { Case { 9, false }, Case { -2, true }, Case { 19, true }, Case { 24, true }, Case { 25, true } })
    {
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        BlobBuilder builder(blob, 0, test.platform);
        EXPECT_EQ(test.wide, builder.HasWideOffsets()) << test.platform;
        BlobOffsetReport reports[2];
        WriteTwoArrays(builder, reports, test.wide);
        const uint64_t width = test.wide ? 8 : 4;
        EXPECT_EQ(width, reports[1].fieldOffset) << test.platform;
        // Two pointers and two 12-byte arrays: 8 + 24 = 32 bytes narrow, 16 + 24 = 40 wide.
        EXPECT_EQ(2 * width + 24, blob.size()) << test.platform;
        EXPECT_EQ(int64_t(reports[0].targetOffset), ReadOffset(blob, 0, test.wide)) << test.platform;
    }
}

TEST(BlobBuilder, NullOffsetWritesZeroAndReportsNoTarget)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    BlobBuilder builder(blob, 0, -2);
    // Folding is on so that ReduceCopy also meets a report without a target; the blob must keep
    // just its 8 pointer bytes.
    builder.SetReduceCopy(true);
    builder.Push(8, nullptr, 8);
    BlobOffsetReport report {};
    builder.TransferOffsetPtr(false, &report, 4);
    builder.ReduceCopy(report, 4);
    builder.Pop();
    EXPECT_EQ(kBlobNullOffset, report.fieldOffset);
    EXPECT_EQ(kBlobNullOffset, report.targetOffset);
    EXPECT_EQ(kBlobNullOffset, report.sizeBefore);
    EXPECT_EQ(8u, blob.size());
    EXPECT_EQ(0, ReadOffset(blob, 0, true));
}

TEST(BlobBuilder, ReduceCopyFoldsAnIdenticalArrayOntoTheFirst)
{
    for (bool reduce : { false, true })
    {
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        BlobBuilder builder(blob, 0, -2);
        builder.SetReduceCopy(reduce);
        BlobOffsetReport reports[2];
        WriteTwoArrays(builder, reports, true);
        // 16 pointer bytes and one array make 28. Unfolded, the second array starts at 28 and its
        // field at 8, so the offset is 20; folded, it points back to 16 and the offset is 8.
        EXPECT_EQ(reduce ? 28u : 40u, blob.size()) << reduce;
        const int64_t first = ReadOffset(blob, 0, true);
        const int64_t second = ReadOffset(blob, 8, true);
        EXPECT_EQ(16, first);
        EXPECT_EQ(reduce ? 16 - 8 : 28 - 8, second) << reduce;
    }
}

TEST(BlobBuilder, PushAlignsAndZeroesTheNewBytes)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    blob.resize_initialized(20, 0xAB);
    BlobBuilder builder(blob, 0, -2);
    builder.Push(12, nullptr, 16);
    // 20 rounds up to 32 for the alignment of 16, and 12 more bytes end at 44. The loop covers the
    // padding from 20 to 31 too.
    ASSERT_EQ(44u, blob.size());
    for (size_t index = 20; index < 44; ++index)
        EXPECT_EQ(0, blob[index]) << index;
    // Values go to positions aligned to their size inside the structure.
    uint8_t byte = 1;
    int32_t word = 2;
    builder.Transfer(byte, "byte");
    builder.Transfer(word, "word");
    EXPECT_EQ(1, blob[32]);
    // The byte ends at 33, so the int moves up to 36, the next multiple of 4.
    EXPECT_EQ(2, blob[36]);
}
