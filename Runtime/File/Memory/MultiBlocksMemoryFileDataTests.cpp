#include "Runtime/File/Memory/MultiBlocksMemoryFileData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Data released at the end of the test.
struct DataHolder
{
    MultiBlocksMemoryFileData* data = NewObjectWithLabel<MultiBlocksMemoryFileData>(kMemFile, kMemFile, uint64_t(8192));
    ~DataHolder() { data->Release(); }
};

std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<uint8_t>(index * 7 + 1);
    return bytes;
}
}

TEST(MultiBlocksMemoryFileData, WriteFarIntoEmptyDataAllocatesOnlyTheWrittenBlock)
{
    DataHolder holder;
    const uint8_t bytes[3] = { 1, 2, 3 };
    EXPECT_EQ(3u, holder.data->WriteData(10000, 3, bytes));

    EXPECT_EQ(10003u, holder.data->GetDataSize());
    EXPECT_EQ(1u, holder.data->GetAllocatedBlockCount());
    EXPECT_TRUE(holder.data->IsBlockAllocated(1));
    std::vector<uint8_t> read(10003, 0xFF);
    ASSERT_EQ(10003u, holder.data->ReadData(0, read.size(), read.data()));
    EXPECT_EQ(std::vector<uint8_t>(10000, 0), std::vector<uint8_t>(read.begin(), read.begin() + 10000));
    EXPECT_EQ(1, read[10000]);
    EXPECT_EQ(3, read[10002]);
}

TEST(MultiBlocksMemoryFileData, TruncateKeepsTheHeadFreesLaterBlocksAndGrowsBackAsZeros)
{
    DataHolder holder;
    std::vector<uint8_t> bytes = Pattern(20000);
    ASSERT_EQ(bytes.size(), holder.data->WriteData(0, bytes.size(), bytes.data()));
    ASSERT_EQ(3u, holder.data->GetAllocatedBlockCount());

    holder.data->SetDataSize(100);
    EXPECT_EQ(100u, holder.data->GetDataSize());
    EXPECT_EQ(1u, holder.data->GetAllocatedBlockCount());
    std::vector<uint8_t> head(100);
    ASSERT_EQ(100u, holder.data->ReadData(0, 100, head.data()));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), head);

    holder.data->SetDataSize(300);
    std::vector<uint8_t> regrown(200, 0xFF);
    ASSERT_EQ(200u, holder.data->ReadData(100, 200, regrown.data()));
    EXPECT_EQ(std::vector<uint8_t>(200, 0), regrown);
}

TEST(MultiBlocksMemoryFileData, LockDataCopiesOnlyDataSpanningSeveralBlocks)
{
    struct Case { uint64_t size; bool expectShared; };
    for (Case testCase : { Case{ 100, true }, Case{ 8192, true }, Case{ 8193, false } })
    {
        DataHolder holder;
        std::vector<uint8_t> bytes = Pattern(testCase.size);
        holder.data->WriteData(0, bytes.size(), bytes.data());

        void* locked = nullptr;
        ASSERT_TRUE(holder.data->LockData(locked));
        ASSERT_NE(nullptr, locked);
        EXPECT_EQ(bytes, std::vector<uint8_t>(static_cast<uint8_t*>(locked), static_cast<uint8_t*>(locked) + bytes.size()));
        static_cast<uint8_t*>(locked)[0] = 0xEE;
        holder.data->UnlockData(locked);

        uint8_t first = 0;
        holder.data->ReadData(0, 1, &first);
        EXPECT_EQ(testCase.expectShared, first == 0xEE) << testCase.size;
    }
}

TEST(MultiBlocksMemoryFileData, CloneCopiesPresentBlocksOnlyAndIsIndependent)
{
    DataHolder holder;
    const uint8_t bytes[2] = { 5, 6 };
    holder.data->WriteData(20000, 2, bytes);

    MemoryFileData* clone = holder.data->CloneData();
    ASSERT_NE(nullptr, clone);
    auto* blocks = static_cast<MultiBlocksMemoryFileData*>(clone);
    EXPECT_EQ(20002u, clone->GetDataSize());
    EXPECT_EQ(1u, blocks->GetAllocatedBlockCount());

    const uint8_t changed = 9;
    clone->WriteData(20000, 1, &changed);
    uint8_t original = 0;
    holder.data->ReadData(20000, 1, &original);
    EXPECT_EQ(5, original);
    clone->Release();
}

TEST(MultiBlocksMemoryFileData, EmptyDataLocksToNullAndReadsNothing)
{
    DataHolder holder;
    void* locked = &holder;
    EXPECT_TRUE(holder.data->LockData(locked));
    EXPECT_EQ(nullptr, locked);
    holder.data->UnlockData(locked);
    uint8_t byte = 0;
    EXPECT_EQ(0u, holder.data->ReadData(0, 1, &byte));
}
