/*
 * Runs the builder with 16-byte chunks, so that short texts already cross chunk boundaries, and
 * compares the joined result with text built separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Containers/StringBuilder.h"

namespace
{
// Copies by size and not up to a terminator, so a stray zero byte in the result would show as a
// difference.
std::string Text(const core::string& text)
{
    return std::string(text.data(), text.size());
}
}

TEST(StringBuilder, JoinsTextWrittenAcrossManyChunks)
{
    core::StringBuilder builder(kMemTest, 16);
    std::string expected;
    // Ten pieces of 8 characters and thirty of 9 make 350 bytes, which fill 21 chunks and 14 bytes
    // of another.
    for (int piece = 0; piece < 40; ++piece)
    {
        std::string text = "piece " + std::to_string(piece) + ";";
        builder.Append(text.data(), text.size());
        expected += text;
    }
    core::string joined = builder.ToString();
    EXPECT_EQ(Text(joined), expected);
    // The result belongs to the default string label, not to the builder's own.
    EXPECT_EQ(joined.get_memory_label(), MemLabelId(kMemString));
}

TEST(StringBuilder, WriteSpaceIsTheCurrentChunksFreeRangeUntilItIsFull)
{
    core::StringBuilder builder(kMemTest, 16);
    EXPECT_EQ(builder.ToString(), "");

    size_t available = 0;
    char* first = builder.GetWriteSpace(&available);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(available, 16u);
    memcpy(first, "abcde", 5);
    builder.CommitWrite(5);

    char* rest = builder.GetWriteSpace(&available);
    EXPECT_EQ(rest, first + 5);
    EXPECT_EQ(available, 11u);
    memset(rest, 'x', 11);
    // Only 11 bytes are free, so the length stops at 16 and the next request has to open a new
    // chunk.
    builder.CommitWrite(100);  // more than the range holds counts as the whole range

    char* next = builder.GetWriteSpace(&available);
    EXPECT_EQ(available, 16u);
    memcpy(next, "!", 1);
    builder.CommitWrite(1);
    EXPECT_EQ(Text(builder.ToString()), "abcde" + std::string(11, 'x') + "!");
}

TEST(StringBuilder, ChunkSizeHasAFloor)
{
    core::StringBuilder builder(kMemTest, 0);
    size_t available = 0;
    EXPECT_NE(builder.GetWriteSpace(&available), nullptr);
    EXPECT_EQ(available, size_t(core::StringBuilder::kMinimumChunkSize));
}

TEST(StringBuilder, AppendsAndNumbersJoinAcrossChunkBoundaries)
{
    core::StringBuilder builder(kMemTest, 16);
    builder.Append("0123456789abc", 13);
    // The minimum is written as a subtraction because 2147483648 does not fit an int. Its 11
    // characters meet 3 free bytes, so the number is split 3 and 8 between two chunks.
    builder.AppendInt(-2147483647 - 1);
    builder.Append(" ", 1);
    builder.AppendUInt(4294967295u);
    builder.AppendInt(0);
    EXPECT_EQ(Text(builder.ToString()), "0123456789abc-2147483648 42949672950");
}
