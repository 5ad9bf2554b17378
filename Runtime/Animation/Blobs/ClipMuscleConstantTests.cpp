#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"

using anvora::memory::ChainedAllocator;
using anvora::memory::HeapAllocator;

namespace
{
template<class T>
uint64_t BlobSizeOf()
{
    BlobSizeCalculator calculator(true);
    T record {};
    TransferBlobRecord(calculator, record);
    return calculator.GetSize();
}

int64_t StoredOffset(const dynamic_array<uint8_t>& blob, size_t field)
{
    int64_t offset = 0;
    memcpy(&offset, blob.data() + field, sizeof(offset));
    return offset;
}

// The blob copied into one 16-aligned block, as the animator copies blobs; offsets stay valid.
template<class T>
T* CopyBlob(const dynamic_array<uint8_t>& blob, HeapAllocator& allocator)
{
    void* copy = allocator.Allocate(blob.size(), 16);
    memcpy(copy, blob.data(), blob.size());
    return static_cast<T*>(copy);
}
}

TEST(ClipMuscleConstantBlob, SizeCalculatorGivesTheRecordSizes)
{
    EXPECT_EQ(48u, BlobSizeOf<xform>());
    EXPECT_EQ(96u, BlobSizeOf<HumanGoal>());
    EXPECT_EQ(144u, BlobSizeOf<HandPose>());
    EXPECT_EQ(1312u, BlobSizeOf<HumanPose>());
    EXPECT_EQ(2400u, BlobSizeOf<ClipMuscleConstant>());
    EXPECT_EQ(80u, BlobSizeOf<Clip>());
    EXPECT_EQ(24u, BlobSizeOf<StreamedClip>());
    EXPECT_EQ(32u, BlobSizeOf<DenseClip>());
    EXPECT_EQ(16u, BlobSizeOf<ConstantClip>());
    EXPECT_EQ(16u, BlobSizeOf<ValueArrayConstant>());
    EXPECT_EQ(12u, BlobSizeOf<ValueConstant>());
    EXPECT_EQ(8u, BlobSizeOf<ValueDelta>());
    EXPECT_EQ(96u, BlobSizeOf<ValueArray>());
}

TEST(ClipMuscleConstantBlob, DefaultConstantFlattensToItsMemoryImage)
{
    HeapAllocator heap(kMemAnimation);
    void* memory = heap.Allocate(sizeof(ClipMuscleConstant), 16);
    memset(memory, 0, sizeof(ClipMuscleConstant));
    ClipMuscleConstant* constant = new (memory) ClipMuscleConstant();
    EXPECT_EQ(-1, constant->m_IndexArray[199]);
    EXPECT_TRUE(constant->m_StartAtOrigin && constant->m_KeepOriginalPositionY && !constant->m_LoopTime);
    EXPECT_EQ(1.0f, constant->m_StopTime);

    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BuildBlob(*constant, blob);
    ASSERT_EQ(2400u, blob.size());
    EXPECT_EQ(0, memcmp(blob.data(), constant, blob.size()));
    heap.Deallocate(memory);
}

TEST(ClipMuscleConstantBlob, OffsetPointersStoreTheDistanceToTheirTargets)
{
    float value = 2.5f;
    ConstantClip present;
    present.curveCount = 1;
    present.data.Set(&value);
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BuildBlob(present, blob);
    ASSERT_EQ(20u, blob.size());
    EXPECT_EQ(8, StoredOffset(blob, 8));
    EXPECT_EQ(0, memcmp(blob.data() + 16, &value, 4));

    ConstantClip empty;
    empty.data.Set(&value);   // a count of 0 writes no elements whatever the pointer says
    dynamic_array<uint8_t> emptyBlob(kMemDynamicArray);
    BuildBlob(empty, emptyBlob);
    EXPECT_EQ(16u, emptyBlob.size());
    EXPECT_EQ(0, StoredOffset(emptyBlob, 8));

    Clip noBinding;
    dynamic_array<uint8_t> clipBlob(kMemDynamicArray);
    BuildBlob(noBinding, clipBlob);
    EXPECT_EQ(80u, clipBlob.size());
    EXPECT_EQ(0, StoredOffset(clipBlob, 72));
}

TEST(ClipMuscleConstantBlob, TargetsFollowDepthFirstAndSurviveACopy)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Clip* clip = new (allocator.Allocate(sizeof(Clip), 8)) Clip();
    uint32_t words[3] = {7, 8, 9};
    float samples[2] = {0.5f, 1.5f};
    float constants[1] = {4.0f};
    clip->m_StreamedClip.dataSize = 3;
    clip->m_StreamedClip.data.Set(words);
    clip->m_StreamedClip.curveCount = 1;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleArraySize = 2;
    clip->m_DenseClip.m_SampleArray.Set(samples);
    clip->m_ConstantClip.curveCount = 1;
    clip->m_ConstantClip.data.Set(constants);
    ValueArrayConstant* binding = CreateValueArrayConstant(kFloatType, 2, allocator);
    binding->m_ValueArray[1].m_ID = 77;
    clip->m_Binding.Set(binding);

    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip, allocator);
    ASSERT_NE(nullptr, constant);
    ASSERT_EQ(4u, constant->m_ValueArrayCount);
    constant->m_ValueArrayDelta[3] = ValueDelta { 1.0f, 2.0f };
    float reference[2] = {3.0f, 6.0f};
    constant->m_ValueArrayReferencePoseCount = 2;
    constant->m_ValueArrayReferencePose.Set(reference);

    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BuildBlob(*constant, blob);
    // Clip, words, samples, constants, binding record, its entries, deltas, reference pose.
    const size_t clipAt = 2400, wordsAt = 2480, samplesAt = 2492, constantsAt = 2500, bindingAt = 2504, entriesAt = 2520, deltasAt = 2544, referenceAt = 2576;
    ASSERT_EQ(referenceAt + 8, blob.size());
    EXPECT_EQ(int64_t(clipAt - 1520), StoredOffset(blob, 1520));
    EXPECT_EQ(int64_t(wordsAt - (clipAt + 8)), StoredOffset(blob, clipAt + 8));
    EXPECT_EQ(int64_t(samplesAt - (clipAt + 48)), StoredOffset(blob, clipAt + 48));
    EXPECT_EQ(int64_t(constantsAt - (clipAt + 64)), StoredOffset(blob, clipAt + 64));
    EXPECT_EQ(int64_t(bindingAt - (clipAt + 72)), StoredOffset(blob, clipAt + 72));
    EXPECT_EQ(int64_t(entriesAt - (bindingAt + 8)), StoredOffset(blob, bindingAt + 8));
    EXPECT_EQ(int64_t(deltasAt - 2360), StoredOffset(blob, 2360));
    EXPECT_EQ(int64_t(referenceAt - 2376), StoredOffset(blob, 2376));

    HeapAllocator heap(kMemAnimation);
    ClipMuscleConstant* copy = CopyBlob<ClipMuscleConstant>(blob, heap);
    const Clip& copiedClip = *copy->m_Clip;
    EXPECT_EQ(9u, copiedClip.m_StreamedClip.data[2]);
    EXPECT_EQ(1.5f, copiedClip.m_DenseClip.m_SampleArray[1]);
    EXPECT_EQ(4.0f, copiedClip.m_ConstantClip.data[0]);
    EXPECT_EQ(77u, copiedClip.m_Binding->m_ValueArray[1].m_ID);
    EXPECT_EQ(1u, copiedClip.m_Binding->m_ValueArray[1].m_Index);
    EXPECT_EQ(2.0f, copy->m_ValueArrayDelta[3].m_Stop);
    EXPECT_EQ(6.0f, copy->m_ValueArrayReferencePose[1]);
    heap.Deallocate(copy);
}

TEST(ClipMuscleConstantBlob, CreateWithoutClipHasNoDeltas)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    ClipMuscleConstant* constant = CreateClipMuscleConstant(nullptr, allocator);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(constant->m_Clip.IsNull());
    EXPECT_EQ(0u, constant->m_ValueArrayCount);
    EXPECT_TRUE(constant->m_ValueArrayDelta.IsNull());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(constant) % 16);
}
