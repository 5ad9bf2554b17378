/*
 * Checks that name handles share, count and free their text correctly. Common names must point
 * into the static string block without allocating, while other texts live in one counted heap
 * block that goes when its last handle lets go. The tests compare the allocation count of one
 * label's allocator before and after, and read the reference count and label straight from the
 * words in front of the text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/SerializedData/TypeTrees/CommonString.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

namespace
{
// Texts go under a label whose allocator nothing else in these tests touches, so its counts show
// exactly what the handles allocate and free.
const MemLabelId kTextLabel = kMemTexture;

BaseAllocator* TextAllocator()
{
    return GetMemoryManager().GetAllocator(kTextLabel);
}

int32_t ReferenceCount(const ConstantString& name)
{
    // The header's two 32-bit words lie right before the text: the count at index -2 and the label
    // at -1. This holds for heap texts only; a common name has no header.
    return reinterpret_cast<const int32_t*>(name.c_str())[-2];
}

int32_t StoredLabel(const ConstantString& name)
{
    return reinterpret_cast<const int32_t*>(name.c_str())[-1];
}
}

TEST(ConstantString, DefaultHoldsTheBlocksEmptyString)
{
    ConstantString name;
    EXPECT_EQ(name.c_str(), CommonStringBuffer + kCommonStringEmptyOffset);
    EXPECT_EQ(FindInternedString(""), nullptr);
}

TEST(ConstantString, CommonNamePointsIntoTheBlockAndAllocatesNothing)
{
    const int32_t before = TextAllocator()->GetAllocationCount();
    {
        ConstantString name;
        std::string text = "m_Name";
        name.Set(text.c_str(), kTextLabel);
        EXPECT_EQ(name.c_str(), CommonStringBuffer + 427);
        ConstantString copy(name);
        EXPECT_EQ(copy.c_str(), name.c_str());
        // The copy keeps its text, and since common names are not counted, nothing is freed
        // either.
        name.Release();
        EXPECT_EQ(name.c_str(), CommonStringBuffer + kCommonStringEmptyOffset);
        EXPECT_EQ(TextAllocator()->GetAllocationCount(), before);
    }
    EXPECT_EQ(TextAllocator()->GetAllocationCount(), before);
}

TEST(ConstantString, SharedHeapTextIsCountedAndFreedOnceUnderItsLabel)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    const int32_t before = TextAllocator()->GetAllocationCount();
    ConstantString first;
    first.Set("Player Ship", kTextLabel);
    ASSERT_EQ(TextAllocator()->GetAllocationCount(), before + 1);
    EXPECT_STREQ(first.c_str(), "Player Ship");
    // The text starts 8 bytes into its block, after the header, so stepping back 8 gives the
    // address the allocator returned, which is aligned to 16.
    EXPECT_TRUE(TextAllocator()->Contains(first.c_str() - 8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first.c_str() - 8) % 16, 0u);
    EXPECT_EQ(ReferenceCount(first), 1);
    EXPECT_EQ(StoredLabel(first), kTextLabel.identifier);

    ConstantString second;
    second.Assign(first);
    EXPECT_EQ(second.c_str(), first.c_str());
    EXPECT_EQ(ReferenceCount(first), 2);

    // The first handle takes the count from 2 to 1, so the block stays until the second one lets
    // go.
    first.Release();
    EXPECT_EQ(ReferenceCount(second), 1);
    EXPECT_EQ(TextAllocator()->GetAllocationCount(), before + 1);
    second.Release();
    EXPECT_EQ(TextAllocator()->GetAllocationCount(), before);
}

TEST(ConstantString, ReplacingAndDestroyingHandlesDropTheirShare)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    const int32_t before = TextAllocator()->GetAllocationCount();
    {
        ConstantString name;
        name.Set("First Name", kTextLabel);
        // Replacing the text frees the first block, as this handle was its only owner. One
        // allocation remains, not two.
        name.Set("Second Name", kTextLabel);
        EXPECT_STREQ(name.c_str(), "Second Name");
        EXPECT_EQ(TextAllocator()->GetAllocationCount(), before + 1);

        ConstantString other;
        other = name;
        // Moving to a common name drops the share taken by the assignment above, so the count
        // falls from 2 back to 1.
        other.Set("m_Script", kTextLabel);
        EXPECT_EQ(ReferenceCount(name), 1);
    }
    EXPECT_EQ(TextAllocator()->GetAllocationCount(), before);
}

TEST(ConstantString, TakingItsOwnTextKeepsItIntact)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    const int32_t before = TextAllocator()->GetAllocationCount();
    {
        ConstantString name;
        name.Set("Lone Name", kTextLabel);
        // Assign counts up before it counts down, so the count goes 1, 2, 1 and never reaches 0,
        // which would free the text in use.
        name.Assign(name);
        EXPECT_STREQ(name.c_str(), "Lone Name");
        EXPECT_EQ(ReferenceCount(name), 1);

        // Skipping the five characters of "Lone " gives a pointer into the handle's own block. Set
        // has to copy "Name" before it frees that block.
        name.Set(name.c_str() + 5, kTextLabel);
        EXPECT_STREQ(name.c_str(), "Name");
        EXPECT_EQ(TextAllocator()->GetAllocationCount(), before + 1);
    }
    EXPECT_EQ(TextAllocator()->GetAllocationCount(), before);
}

TEST(ConstantString, NullTextIsReportedAndLeavesTheEmptyString)
{
    ConstantString name;
    name.Set("Doomed Name", kTextLabel);
    ConsoleCapture console;
    name.Set(nullptr, kTextLabel);
    EXPECT_TRUE(console.Contains("null text"));
    EXPECT_EQ(name.c_str(), CommonStringBuffer + kCommonStringEmptyOffset);
}

TEST(ConstantString, CopiesMadeAndDroppedOnManyThreadsBalance)
{
    const int32_t before = TextAllocator()->GetAllocationCount();
    {
        ConstantString shared;
        shared.Set("Shared Across Threads", kTextLabel);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread)
        {
            threads.emplace_back([&shared] {
                for (int round = 0; round < 10000; ++round)
                {
                    // Each round adds two references and drops both at the end of the scope. Four
                    // threads with 10000 rounds make 80000 increments and as many decrements, so a
                    // lost update would leave a count other than 1. The threads only read the
                    // shared handle itself.
                    ConstantString copy(shared);
                    ConstantString another;
                    another.Assign(copy);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(ReferenceCount(shared), 1);
    }
    EXPECT_EQ(TextAllocator()->GetAllocationCount(), before);
}
