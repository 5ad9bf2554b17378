/*
 * Checks scratch memory at its size limits, its release when a scope ends normally or by an
 * exception, and the label an STL container allocates under. The temporary allocator is shared, so
 * its total is compared with a reading taken beforehand and not with 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Testing/SystemHeapBuild.h"

#include <vector>

namespace
{
uint64_t TempAllocatedBytes()
{
    return GetMemoryManager().GetAllocator(kMemTempAlloc)->GetAllocatedBytes();
}

// Within 64 KiB of a local of this frame, compared as numbers: pointer arithmetic may not leave
// the local.
bool IsOnThisStack(const void* pointer)
{
    char probe;
    const uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    return (address > here ? address - here : here - address) < 64 * 1024;
}
}

TEST(ScratchMemory, SmallBuffersLieOnTheStackLargeOnesUseTempAlloc)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    uint64_t before = TempAllocatedBytes();
    {
        // The largest size still served from the stack. The macro also declares smallBlock, which
        // stays empty here.
        VOREL_SCRATCH(small, char, 1999);
        EXPECT_TRUE(IsOnThisStack(small));
        EXPECT_EQ(smallBlock.pointer, nullptr);
        EXPECT_EQ(TempAllocatedBytes(), before);

        // The first size that goes to the temporary allocator; the holder and the typed pointer
        // then name the same block.
        VOREL_SCRATCH(large, char, 2000);
        EXPECT_EQ(largeBlock.pointer, large);
        EXPECT_EQ(largeBlock.label.identifier, kMemTempAlloc);
        EXPECT_EQ(TempAllocatedBytes(), before + 2000);

        VOREL_SCRATCH(none, int, 0);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(TempAllocatedBytes(), before);
}

TEST(ScratchMemory, LargeBufferIsFreedWhenTheScopeIsLeftByAnException)
{
    uint64_t before = TempAllocatedBytes();
    try
    {
        // 1000 doubles are 8000 bytes, well above the limit, so unwinding has a block to free.
        VOREL_SCRATCH(buffer, double, 1000);
        buffer[999] = 1.0;
        throw std::runtime_error("leave the scope");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(TempAllocatedBytes(), before);
}

TEST(ScratchMemory, HolderThatTookNothingFreesNothing)
{
    LabelledBlock block;
    EXPECT_EQ(block.pointer, nullptr);
    EXPECT_EQ(block.label.identifier, kMemDefault);
    // The destructor frees a second time at the end of the scope; both calls meet a null pointer.
    FreeLabelledBlock(block);
}

TEST(StlAllocator, ContainerMemoryComesFromItsLabel)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // The label is part of the allocator's type, so the vector needs no allocator argument.
    std::vector<int, stl_allocator<int, kMemBaseObject, 16>> values;
    values.resize(100, 3);
    EXPECT_STREQ(GetMemoryManager().FindAllocatorContaining(values.data())->GetName(), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % 16, 0u);
}
