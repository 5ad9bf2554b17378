/*
 * Checks the binary stream both ways: values written through BinaryStreamWrite must come back
 * equal, and hand-made corrupt bytes must fail with a report and bounded results. The small record
 * types each put one layout question under test, such as padding after a string or a count that
 * claims too much. Stream links the two halves: Write or WriteBytes fills its memory and sets
 * size, and Read or Bytes then relies on that size, so a write has to come first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/SerializedData/Caches/BlockCacheWriter.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Takes 10 bytes in the stream, 2 for id and 8 for weight, because nothing aligns between them,
// whatever padding the compiler puts in the struct.
struct Sample
{
    int16_t id = 0;
    double weight = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(weight, "weight");
    }
};

// Mixes plain values, a string, an array of plain values, a nested record and an array of records,
// so one round trip goes through each branch of BinaryStreamRead::Transfer.
struct Record
{
    int32_t count = 0;
    float ratio = 0;
    uint8_t flag = 0;
    core::string name;
    dynamic_array<int32_t> values { kMemSerialization };
    Sample single;
    dynamic_array<Sample> samples { kMemSerialization };
    int64_t big = 0;
    bool enabled = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(ratio, "ratio");
        transfer.Transfer(flag, "flag");
        // flag ends at offset 9; aligning moves the string's length to offset 12. The writer and
        // the reader share this function, so both pad at the same place.
        transfer.Align();
        transfer.Transfer(name, "name");
        transfer.Transfer(values, "values");
        transfer.Transfer(single, "single");
        transfer.Transfer(samples, "samples");
        transfer.Align();
        transfer.Transfer(big, "big");
        transfer.Transfer(enabled, "enabled");
    }
};

// A memory stream written through BinaryStreamWrite, as cloning writes objects.
struct Stream
{
    BlockMemoryCacheWriter memory { kMemSerialization };
    uint64_t size = 0;

    template<class T>
    void Write(T& data)
    {
        BinaryStreamWrite writer(memory, kTransferSkipHierarchyReferences, -2);
        writer.Transfer(data, "Base");
        size = writer.GetPosition();
        EXPECT_TRUE(writer.Finish());
    }

    // Goes around BinaryStreamWrite so that a test can store counts that do not match the data
    // behind them.
    void WriteBytes(const std::vector<uint8_t>& bytes)
    {
        BlockCacheWriter writer;
        writer.Init(memory);
        writer.WriteDirect(bytes.data(), bytes.size());
        size = writer.GetPosition();
        writer.Finish();
    }

    // Reads into data; false when the stream was found corrupt or not read to its end.
    template<class T>
    bool Read(T& data)
    {
        // The reader's range ends exactly at size, not at the end of the last block, so counts are
        // judged against the bytes really written.
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), static_cast<int64_t>(size), BlockMemoryCacheWriter::kBlockSize);
        BinaryStreamRead reader(source, 0, size, 0x10004080, kMemSerialization);
        reader.Transfer(data, "Base");
        const bool outOfRange = reader.IsOutOfRange();
        // Both tests matter: a reader that stops early leaves the position short of size, while
        // one that asks for too much raises the flag.
        return reader.End() == size && !outOfRange;
    }

    std::vector<uint8_t> Bytes()
    {
        std::vector<uint8_t> bytes(size);
        // The indexing takes blocks to be 256 bytes long: byte 300 is byte 44 of block 1.
        for (size_t index = 0; index < size; ++index)
            bytes[index] = memory.GetCacheBlocks()[index / 256][index % 256];
        return bytes;
    }
};

// The four different bytes of value make the stored byte order visible, and small before it makes
// the padding visible.
struct ByteThenInt
{
    uint8_t small = 7;
    int32_t value = 0x01020304;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(small, "small");
        transfer.Align();
        transfer.Transfer(value, "value");
    }
};

// Stored as one i32, held in a far larger record: a corrupt count must not make the reader
// hold count records.
struct WideRecord
{
    // Shared by all instances and never reset here, so a test has to zero it before the read it
    // measures.
    static inline size_t s_Made = 0;
    int32_t value = 0;
    char padding[252] = {};

    WideRecord() { ++s_Made; }
    // Declaring this copy constructor also suppresses the implicit move constructor, so a record
    // moved to new storage through its constructor is counted too.
    WideRecord(const WideRecord& other) : value(other.value) { ++s_Made; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
};

// The string comes first, so a case aimed at the array has to start with four zero bytes, the
// length of an empty string.
struct StringThenArray
{
    core::string text;
    dynamic_array<int32_t> values { kMemSerialization };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(text, "text");
        transfer.Transfer(values, "values");
    }
};

// The byte after the string shows where the string's padding ends.
struct Text
{
    core::string text;
    uint8_t after = 0xAB;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(text, "text");
        transfer.Transfer(after, "after");
    }
};

// Empty typeless data whose count ends off a multiple of 4: the writer aligns after it.
struct EmptyTypelessAfterByte
{
    uint8_t flag = 0;
    uint32_t size = 0;
    int32_t after = 0;

    static const char* GetTypeString() { return "EmptyTypelessAfterByte"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.TransferTypeless(&size, "bytes");
        transfer.TransferTypelessData(size, nullptr);
        transfer.Transfer(after, "after");
    }
};
}

TEST(BinaryStream, EmptyTypelessDataAlignsLikeTheWriter)
{
    EmptyTypelessAfterByte value;
    value.flag = 5;
    value.after = 0x11223344;
    // flag takes byte 0 and the count bytes 1 to 4; alignment moves from 5 to 8, and after fills 8
    // to 11. A reader that did not align would take after from offset 5.
    EXPECT_EQ(12u, WriteBinaryBytes(value).size());
    CheckThroughEverySerializer(value, [](const EmptyTypelessAfterByte& expected, const EmptyTypelessAfterByte& actual) {
        EXPECT_EQ(expected.flag, actual.flag);
        EXPECT_EQ(0u, actual.size);
        EXPECT_EQ(expected.after, actual.after);
    });
}

TEST(BinaryStream, RoundTripRestoresEveryField)
{
    Record source;
    source.count = -123456;
    source.ratio = 0.625f;
    source.flag = 200;
    // 300 characters and 1200 bytes of values make the data run over several 256-byte blocks, so
    // reads that cross a block boundary are covered.
    for (int index = 0; index < 300; ++index)
        source.name += static_cast<char>('a' + index % 26);
    for (int32_t index = 0; index < 300; ++index)
        source.values.push_back(index * 1000 - 7);
    source.single = { -5, 2.5 };
    for (int16_t index = 0; index < 40; ++index)
        source.samples.push_back({ index, index * 0.5 });
    // Needs more than 32 bits, and its low 32 bits are zero, so a value cut to 32 bits would come
    // back as 0.
    source.big = -(int64_t(1) << 40);
    source.enabled = true;

    Stream stream;
    stream.Write(source);
    // 4 + 4 + 1 + 3 (align) + 4 + 300 (already aligned) + 4 + 1200 + 10 + 4 + 400 + 2 (align) + 8 + 1
    EXPECT_EQ(stream.size, 1945u);

    Record copy;
    copy.values.push_back(99);  // stale contents are replaced
    ASSERT_TRUE(stream.Read(copy));
    EXPECT_EQ(copy.count, source.count);
    EXPECT_EQ(copy.ratio, source.ratio);
    EXPECT_EQ(copy.flag, source.flag);
    EXPECT_TRUE(copy.name == source.name);
    // Stops the test on a size mismatch, since std::equal below walks the copy's length and could
    // run past the end of source.values.
    ASSERT_EQ(copy.values.size(), source.values.size());
    EXPECT_TRUE(std::equal(copy.values.begin(), copy.values.end(), source.values.begin()));
    EXPECT_EQ(copy.single.id, -5);
    EXPECT_EQ(copy.single.weight, 2.5);
    ASSERT_EQ(copy.samples.size(), 40u);
    // The last sample is checked because a wrong element stride adds up: 39 steps of 10 bytes lie
    // before it.
    EXPECT_EQ(copy.samples[39].id, 39);
    EXPECT_EQ(copy.samples[39].weight, 19.5);
    EXPECT_EQ(copy.big, source.big);
    EXPECT_TRUE(copy.enabled);
}

TEST(BinaryStream, ValuesArePackedAndAlignedOnlyWhereAsked)
{
    Stream packed;
    ByteThenInt pair;
    packed.Write(pair);
    EXPECT_EQ(packed.Bytes(), (std::vector<uint8_t> { 7, 0, 0, 0, 4, 3, 2, 1 }));

    struct Case { const char* text; std::vector<uint8_t> bytes; };
    // Lengths 0 and 4 already end on a multiple of 4 and get no padding; length 3 ends at offset 7
    // and gets one zero byte.
    const Case cases[] = {
        { "", { 0, 0, 0, 0, 0xAB } },
        { "abc", { 3, 0, 0, 0, 'a', 'b', 'c', 0, 0xAB } },
        { "abcd", { 4, 0, 0, 0, 'a', 'b', 'c', 'd', 0xAB } },
    };
    for (const Case& c : cases)
    {
        Stream stream;
        Text text;
        text.text = c.text;
        stream.Write(text);
        EXPECT_EQ(stream.Bytes(), c.bytes) << c.text;

        Text copy;
        copy.text = "stale";
        // The default is already 0xAB, so without this reset the check below would pass even if
        // the byte were never read.
        copy.after = 0;
        ASSERT_TRUE(stream.Read(copy)) << c.text;
        EXPECT_TRUE(copy.text == c.text) << c.text;
        EXPECT_EQ(copy.after, 0xAB) << c.text;
    }
}

TEST(BinaryStream, ImpossibleCountsReadAsEmptyAndReportCorruption)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // The claims are 2147483647 characters with 8 bytes left, a length of -2, three 4-byte
    // integers with 4 bytes left, and a count of -1.
    const Case cases[] = {
        { "string longer than the data", { 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 0, 0, 0, 0, 0, 0 } },
        { "negative string length", { 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "array longer than the data", { 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0 } },
        { "negative array count", { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        Stream stream;
        stream.WriteBytes(c.bytes);
        StringThenArray data;
        // Seeded so that an empty array afterwards proves the read cleared it.
        data.values.push_back(5);
        EXPECT_FALSE(stream.Read(data)) << c.what;
        EXPECT_TRUE(data.text.empty()) << c.what;
        EXPECT_TRUE(data.values.empty()) << c.what;
        EXPECT_TRUE(console.Contains("[Position out of bounds!]")) << c.what;
    }
}

// The count passes the first check, which asks for just one byte per record: 40,000 against
// 40,000. Each record really takes 4, so the data runs out after 10,000 and the element loop
// itself has to stop.
TEST(BinaryStream, CorruptRecordCountHoldsOnlyTheRecordsTheDataHolds)
{
    // 40,000 claimed records of which the 40,000 bytes after the count hold 10,000.
    constexpr int32_t kClaimed = 40000;
    std::vector<uint8_t> bytes(4 + kClaimed, 0);
    std::memcpy(bytes.data(), &kClaimed, 4);
    // The low byte of the first record's value, so that record must read as 9.
    bytes[4] = 9;

    ConsoleCapture console;
    Stream stream;
    stream.WriteBytes(bytes);
    dynamic_array<WideRecord> records { kMemSerialization };
    WideRecord::s_Made = 0;
    EXPECT_FALSE(stream.Read(records));
    // Allows the 10,000 stored records and one more, whose read meets the end of the data. The
    // capacity limit below leaves room for growth by doubling.
    EXPECT_LE(WideRecord::s_Made, 10001u);
    EXPECT_LE(records.capacity(), 2 * 10001u);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(9, records[0].value);
    EXPECT_TRUE(console.Contains("[Position out of bounds!]"));
}
