/*
 * Builds a small controller memory by hand, clones it through heap, in-place and caller-supplied
 * storage, and checks the resulting image. SourceMemory supplies the input for the controller
 * tests, and Inside decides whether a cloned pointer still lands in the block. The tests hold the
 * clone functions to three promises: one allocation holds the whole tree, the needed size is
 * reported even when the clone fails, and the bytes are the same wherever the image is written.
 * The last test covers the flat avatar record.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"

using anvora::memory::HeapAllocator;
using anvora::memory::InPlaceAllocator;

namespace
{
// A memory of two state machines (the first with two synchronised layers) and three layers.
struct SourceMemory
{
    StateMachineMemory machines[2];
    // Offset pointers hold distances from their own address, so the slots, machines and arrays
    // live side by side in one object that is never copied.
    OffsetPtr<StateMachineMemory> slots[2];
    float autoWeights[2] = {0.25f, 0.75f};
    float layerWeights[3] = {1.0f, 0.5f, 0.0f};
    ValueArray values;
    ControllerMemory memory;

    SourceMemory()
    {
        machines[0].m_SynchronizedLayerCount = 2;
        machines[0].m_SynchronizedLayerAutoWeightArray.Set(autoWeights);
        // Values differ from one another so that a skipped or swapped field shows up in the
        // comparison.
        machines[0].m_CurrentStateIndex = 3;
        machines[0].m_TransitionIndex = -1;
        machines[0].m_TransitionOffset = 0.125f;
        machines[0].m_InTransition = true;
        machines[1].m_NextStateDuration = 2.5f;
        machines[1].m_ResetPlayableGraph = true;
        for (int i = 0; i < 2; ++i)
            slots[i].Set(&machines[i]);
        memory.m_StateMachineCount = 2;
        memory.m_StateMachineMemory.Set(slots);
        memory.m_LayerCount = 3;
        memory.m_LayerWeights.Set(layerWeights);
        memory.m_Values.Set(&values);
        memory.m_FirstEval = 2;
        memory.m_InPlayback = true;
    }
};

// The fields after the auto-weight pointer, without the trailing padding.
const size_t kComparedBytes = offsetof(StateMachineMemory, m_ResetPlayableGraph) + 1 - offsetof(StateMachineMemory, m_CurrentStateIndex);

// The range is half-open: with size 64, byte 63 is inside and byte 64 is not. Null fails too, as
// it lies below any real block.
bool Inside(const void* pointer, const void* block, uint64_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(pointer);
    const uint8_t* start = static_cast<const uint8_t*>(block);
    return at >= start && at < start + size;
}
}

TEST(ControllerMemory, ACloneIsOneBlockWhosePointersStayInside)
{
    SourceMemory source;
    HeapAllocator heap(kMemAnimation);
    uint64_t size = 0;
    ControllerMemory* clone = CloneControllerMemory(source.memory, heap, size);
    ASSERT_NE(nullptr, clone);
    ASSERT_GT(size, sizeof(ControllerMemory));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(clone) % 16);

    ASSERT_EQ(2u, clone->m_StateMachineCount);
    ASSERT_TRUE(Inside(clone->m_StateMachineMemory.Get(), clone, size));
    for (int i = 0; i < 2; ++i)
    {
        const StateMachineMemory* machine = clone->m_StateMachineMemory[i].Get();
        ASSERT_TRUE(Inside(machine, clone, size)) << i;
        // The weight pointer is left out of the comparison because its stored distance depends on
        // the layout around it and may differ between source and clone.
        EXPECT_EQ(0, memcmp(&source.machines[i].m_CurrentStateIndex, &machine->m_CurrentStateIndex, kComparedBytes)) << i;
        EXPECT_EQ(source.machines[i].m_SynchronizedLayerCount, machine->m_SynchronizedLayerCount);
    }
    const StateMachineMemory& first = *clone->m_StateMachineMemory[0];
    ASSERT_TRUE(Inside(first.m_SynchronizedLayerAutoWeightArray.Get(), clone, size));
    EXPECT_EQ(0.75f, first.m_SynchronizedLayerAutoWeightArray[1]);
    // The second machine has no weight array, and its null must stay null rather than become an
    // offset to something.
    EXPECT_TRUE(clone->m_StateMachineMemory[1]->m_SynchronizedLayerAutoWeightArray.IsNull());
    ASSERT_EQ(3u, clone->m_LayerCount);
    ASSERT_TRUE(Inside(clone->m_LayerWeights.Get(), clone, size));
    EXPECT_EQ(0.5f, clone->m_LayerWeights[1]);
    ASSERT_TRUE(Inside(clone->m_Values.Get(), clone, size));
    EXPECT_EQ(0u, clone->m_Values->m_FloatCount);
    EXPECT_EQ(2, clone->m_FirstEval);
    EXPECT_TRUE(clone->m_InPlayback);
    // The last record of the image ends the block.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(clone) + size, reinterpret_cast<const uint8_t*>(clone->m_Values.Get()) + sizeof(ValueArray));
    heap.Deallocate(clone);
}

TEST(ControllerMemory, ACloneThatDoesNotFitAnswersNullWithItsSizeAndFitsInPlaceOnceGrown)
{
    SourceMemory source;
    alignas(16) uint8_t small[64];
    InPlaceAllocator tooSmall(small, sizeof(small));
    // Starts at zero so that the later check proves the failing call wrote the size.
    uint64_t size = 0;
    EXPECT_EQ(nullptr, CloneControllerMemory(source.memory, tooSmall, size));
    ASSERT_GT(size, sizeof(small));

    alignas(16) uint8_t block[1024];
    ASSERT_LE(size, sizeof(block));
    // The capacity is exactly the reported size, so success shows that the size has no shortfall.
    // The 16-byte alignment of the block means no bytes go to leading padding.
    InPlaceAllocator inPlace(block, size);
    uint64_t again = 0;
    ControllerMemory* restored = CloneControllerMemory(source.memory, inPlace, again);
    EXPECT_EQ(static_cast<void*>(block), static_cast<void*>(restored));
    EXPECT_EQ(size, again);
    ASSERT_NE(nullptr, restored);
    EXPECT_EQ(0.25f, restored->m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray[0]);
}

TEST(ControllerMemory, ACopyIntoABlockThatFitsAllocatesNothingAndOneTooSmallAnswersNull)
{
    SourceMemory source;
    HeapAllocator heap(kMemAnimation);
    uint64_t size = 0;
    ControllerMemory* reference = CloneControllerMemory(source.memory, heap, size);
    ASSERT_NE(nullptr, reference);

    alignas(16) uint8_t block[1024];
    ASSERT_LE(size, sizeof(block));
    uint64_t written = 0;
    // Sampled after the reference clone, so the comparison below counts only requests made by the
    // copy.
    const uint64_t requests = GetThreadAllocationRequestCount();
    ControllerMemory* copy = CloneControllerMemoryInto(source.memory, block, sizeof(block), written);
    EXPECT_EQ(requests, GetThreadAllocationRequestCount());
    ASSERT_EQ(static_cast<void*>(block), static_cast<void*>(copy));
    EXPECT_EQ(size, written);
    // Offsets are relative, so two images at different addresses can match byte for byte. Padding
    // is compared too and has to be written the same way in both.
    EXPECT_EQ(0, memcmp(reference, block, size_t(size))) << "the same image as a clone";

    alignas(16) uint8_t small[64];
    written = 0;
    EXPECT_EQ(nullptr, CloneControllerMemoryInto(source.memory, small, sizeof(small), written));
    EXPECT_EQ(size, written);
    heap.Deallocate(reference);
}

TEST(ControllerMemory, AvatarMemoryClonesAsOneRecord)
{
    AvatarMemory source;
    source.m_LeftFootX.t = Float4{1, 2, 3, 0};
    source.m_PivotWeight = 0.25f;
    source.m_SkeletonPoseOutputReady = true;
    HeapAllocator heap(kMemAnimation);
    uint64_t size = 0;
    AvatarMemory* clone = CloneAvatarMemory(source, heap, size);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(sizeof(AvatarMemory), size);
    EXPECT_EQ(3.0f, clone->m_LeftFootX.t[2]);
    EXPECT_EQ(0.25f, clone->m_PivotWeight);
    // The test never sets m_FirstEval, so this also relies on the record's default being true.
    EXPECT_TRUE(clone->m_FirstEval && clone->m_SkeletonPoseOutputReady);
    heap.Deallocate(clone);
}
