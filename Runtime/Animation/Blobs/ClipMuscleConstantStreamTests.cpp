#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using anvora::memory::ChainedAllocator;

namespace
{
// Holds a clip constant as a clip does: its blob allocator, recorded size and constant.
struct MuscleClipHolder
{
    ChainedAllocator allocator { 4096, kMemAnimation };
    uint32_t size = 0;
    ClipMuscleConstant* constant = nullptr;

    static const char* GetTypeString() { return "MuscleClipHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferMuscleClip(transfer, size, constant, allocator); }
};

// Stream offsets of a constant whose clip holds no data, from the start of the holder's bytes.
const size_t kConstantAt = 4;
const size_t kGoalCountAt = kConstantAt + 68;
const size_t kGoalsEnd = kConstantAt + 328;
const size_t kTDoFCountAt = kConstantAt + 832;
const size_t kIndexCountAt = kConstantAt + 1320;
const size_t kEmptyConstantSize = 2144;

void WriteInt(dynamic_array<uint8_t>& bytes, size_t at, int32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

void EraseBytes(dynamic_array<uint8_t>& bytes, size_t from, size_t to)
{
    memmove(bytes.data() + from, bytes.data() + to, bytes.size() - to);
    bytes.resize_uninitialized(bytes.size() - (to - from));
}

void InsertBytes(dynamic_array<uint8_t>& bytes, size_t at, size_t count, uint8_t fill)
{
    const size_t oldSize = bytes.size();
    bytes.resize_uninitialized(oldSize + count);
    memmove(bytes.data() + at + count, bytes.data() + at, oldSize - at);
    memset(bytes.data() + at, fill, count);
}

Float4 F4(float x, float y, float z, float w) { return Float4{x, y, z, w}; }

void ExpectFloat4(Float4 expected, Float4 actual)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(expected[lane], actual[lane]) << "lane " << lane;
}

// A constant whose every stored field holds a value of its own; w lanes hold 7, which is not stored.
ClipMuscleConstant* FillConstant(MuscleClipHolder& holder)
{
    RuntimeBaseAllocator& allocator = holder.allocator;
    Clip* clip = NewRuntimeRecord<Clip>(allocator, 8);
    clip->m_StreamedClip.dataSize = 3;
    clip->m_StreamedClip.data.Set(NewRuntimeArray(allocator, 3, 4, 11u));
    clip->m_StreamedClip.curveCount = 1;
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 30.0f;
    clip->m_DenseClip.m_BeginTime = 0.25f;
    clip->m_DenseClip.m_SampleArraySize = 4;
    clip->m_DenseClip.m_SampleArray.Set(NewRuntimeArray(allocator, 4, 4, 0.5f));
    clip->m_ConstantClip.curveCount = 2;
    clip->m_ConstantClip.data.Set(NewRuntimeArray(allocator, 2, 4, -3.0f));
    ValueArrayConstant* binding = CreateValueArrayConstant(kFloatType, 2, allocator);
    binding->m_ValueArray[1].m_ID = 77;
    clip->m_Binding.Set(binding);

    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip, allocator);
    HumanPose& pose = constant->m_DeltaPose;
    pose.m_RootX.t = F4(1, 2, 3, 7);
    pose.m_RootX.s = F4(4, 5, 6, 7);
    pose.m_LookAtPosition = F4(8, 9, 10, 7);
    pose.m_LookAtWeight = F4(0.1f, 0.2f, 0.3f, 0.4f);
    for (int i = 0; i < kHumanGoalCount; ++i)
    {
        pose.m_GoalArray[i].m_WeightT = float(i + 1);
        pose.m_GoalArray[i].m_HintT = F4(float(i), 1, 2, 7);
    }
    pose.m_LeftHandPose.m_DoFArray[19] = 0.75f;
    pose.m_RightHandPose.m_Grab = 0.5f;
    pose.m_DoFArray[54] = -1.5f;
    for (int i = 0; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = F4(float(i), float(i) + 0.5f, -float(i), 7);
    constant->m_StopX.q = F4(0, 1, 0, 0);
    constant->m_AverageSpeed = F4(1, 0, 2, 7);
    constant->m_StartTime = 0.5f;
    constant->m_AverageAngularSpeed = 3.0f;
    for (int i = 0; i < kClipMuscleIndexCount; ++i)
        constant->m_IndexArray[i] = i < 5 ? i : -1;
    constant->m_ValueArrayDelta[4] = ValueDelta { 1.0f, 2.0f };
    constant->m_ValueArrayReferencePoseCount = 2;
    constant->m_ValueArrayReferencePose.Set(NewRuntimeArray(allocator, 2, 4, 6.0f));
    constant->m_LoopTime = true;
    constant->m_HeightFromFeet = true;
    constant->m_StartAtOrigin = false;
    holder.constant = constant;
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BuildBlob(*constant, blob);
    holder.size = static_cast<uint32_t>(blob.size());
    return constant;
}

void ExpectSameConstant(const ClipMuscleConstant& expected, const ClipMuscleConstant& actual)
{
    const HumanPose& a = expected.m_DeltaPose;
    const HumanPose& b = actual.m_DeltaPose;
    ExpectFloat4(F4(1, 2, 3, 0), b.m_RootX.t);
    ExpectFloat4(F4(4, 5, 6, 1), b.m_RootX.s);
    ExpectFloat4(F4(8, 9, 10, 0), b.m_LookAtPosition);
    ExpectFloat4(a.m_LookAtWeight, b.m_LookAtWeight);
    EXPECT_EQ(4.0f, b.m_GoalArray[3].m_WeightT);
    ExpectFloat4(F4(3, 1, 2, 0), b.m_GoalArray[3].m_HintT);
    EXPECT_EQ(0.75f, b.m_LeftHandPose.m_DoFArray[19]);
    EXPECT_EQ(0.5f, b.m_RightHandPose.m_Grab);
    EXPECT_EQ(-1.5f, b.m_DoFArray[54]);
    ExpectFloat4(F4(20, 20.5f, -20, 0), b.m_TDoFArray[20]);
    ExpectFloat4(expected.m_StopX.q, actual.m_StopX.q);
    ExpectFloat4(F4(1, 0, 2, 0), actual.m_AverageSpeed);
    EXPECT_EQ(0.5f, actual.m_StartTime);
    EXPECT_EQ(3.0f, actual.m_AverageAngularSpeed);
    EXPECT_EQ(0, memcmp(expected.m_IndexArray, actual.m_IndexArray, sizeof(expected.m_IndexArray)));
    ASSERT_EQ(5u, actual.m_ValueArrayCount);
    EXPECT_EQ(2.0f, actual.m_ValueArrayDelta[4].m_Stop);
    ASSERT_EQ(2u, actual.m_ValueArrayReferencePoseCount);
    EXPECT_EQ(6.0f, actual.m_ValueArrayReferencePose[1]);
    EXPECT_TRUE(actual.m_LoopTime && actual.m_HeightFromFeet && !actual.m_StartAtOrigin && actual.m_KeepOriginalPositionY);
    ASSERT_FALSE(actual.m_Clip.IsNull());
    const Clip& clip = *actual.m_Clip;
    ASSERT_EQ(3u, clip.m_StreamedClip.dataSize);
    EXPECT_EQ(11u, clip.m_StreamedClip.data[2]);
    EXPECT_EQ(1u, clip.m_StreamedClip.curveCount);
    EXPECT_EQ(2, clip.m_DenseClip.m_FrameCount);
    EXPECT_EQ(0.25f, clip.m_DenseClip.m_BeginTime);
    ASSERT_EQ(4u, clip.m_DenseClip.m_SampleArraySize);
    EXPECT_EQ(0.5f, clip.m_DenseClip.m_SampleArray[3]);
    ASSERT_EQ(2u, clip.m_ConstantClip.curveCount);
    EXPECT_EQ(-3.0f, clip.m_ConstantClip.data[1]);
    ASSERT_FALSE(clip.m_Binding.IsNull());
    ASSERT_EQ(2u, clip.m_Binding->m_Count);
    EXPECT_EQ(77u, clip.m_Binding->m_ValueArray[1].m_ID);
}

// The holder's bytes and tree, for editing into older or broken data.
struct WrittenHolder
{
    dynamic_array<uint8_t> bytes { kMemTempAlloc };
    TypeTree tree;
};

WrittenHolder WriteHolder(MuscleClipHolder& holder)
{
    WrittenHolder written;
    written.bytes = WriteBinaryBytes(holder);
    BuildTypeTree(holder, written.tree);
    return written;
}

void SetStoredVersion(TypeTree& tree, const char* name, int32_t version)
{
    const TypeTreeIterator node = FindTypeTreeNode(tree, name);
    ASSERT_FALSE(node.IsNull()) << name;
    tree.GetNode(node).m_Version = version;
}
}

TEST(ClipMuscleConstantStream, AClipWithoutConstantWritesSizeZeroAndADefaultConstant)
{
    MuscleClipHolder holder;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(holder);
    ASSERT_NE(nullptr, holder.constant);
    ASSERT_EQ(4 + kEmptyConstantSize, bytes.size());
    int32_t stored[2] = {};
    memcpy(&stored[0], bytes.data(), 4);
    memcpy(&stored[1], bytes.data() + kIndexCountAt, 4);
    EXPECT_EQ(0, stored[0]);
    EXPECT_EQ(200, stored[1]);
    int32_t lastIndex = 0;
    memcpy(&lastIndex, bytes.data() + kIndexCountAt + 800, 4);
    EXPECT_EQ(-1, lastIndex);

    TypeTree tree;
    BuildTypeTree(holder, tree);
    const TypeTreeIterator constant = FindTypeTreeNode(tree, "m_MuscleClip");
    EXPECT_STREQ("ClipMuscleConstant", constant.Type());
    EXPECT_EQ(3, constant.GetNode().m_Version);
    EXPECT_STREQ("OffsetPtr", FindTypeTreeNode(tree, "m_Clip").Type());
    EXPECT_STREQ("staticvector", FindTypeTreeNode(tree, "m_IndexArray").Type());
    EXPECT_EQ(2, FindTypeTreeNode(tree, "m_DeltaPose").GetNode().m_Version);
    EXPECT_EQ(0x200000, FindTypeTreeNode(tree, "m_AverageSpeed").GetNode().m_MetaFlag & 0x200000);
    EXPECT_EQ(kTransferMetaFlagAlignBytes, FindTypeTreeNode(tree, "m_HeightFromFeet").GetNode().m_MetaFlag & kTransferMetaFlagAlignBytes);
}

TEST(ClipMuscleConstantStream, EveryFieldTravelsThroughEverySerializerAndALoadFillsOneBlock)
{
    MuscleClipHolder source;
    FillConstant(source);
    CheckThroughEverySerializer(source, [](const MuscleClipHolder& expected, const MuscleClipHolder& actual) {
        ASSERT_NE(nullptr, actual.constant);
        EXPECT_EQ(expected.size, actual.size);
        ExpectSameConstant(*expected.constant, *actual.constant);
        // The recorded size was reserved, so the whole constant lies in the first block.
        EXPECT_EQ(actual.allocator.GetFirstBlock(), actual.allocator.GetLastBlock());
        const uint8_t* blockStart = actual.allocator.GetFirstBlock()->dataStart;
        EXPECT_GE(reinterpret_cast<const uint8_t*>(actual.constant), blockStart);
        EXPECT_LT(reinterpret_cast<const uint8_t*>(actual.constant->m_Clip.Get()), blockStart + actual.allocator.GetFirstBlock()->capacity);
    });
}

// Each case starts from a written current constant and edits it into older data.
TEST(ClipMuscleConstantStream, ConvertingReadUpgradesOlderConstants)
{
    {
        SCOPED_TRACE("version 1 loops with its blend flag");
        MuscleClipHolder source;
        CreateClipMuscleConstant(nullptr, source.allocator);
        source.constant = CreateClipMuscleConstant(nullptr, source.allocator);
        source.constant->m_LoopBlend = true;
        source.constant->m_LoopTime = false;
        WrittenHolder written = WriteHolder(source);
        MuscleClipHolder current;
        ASSERT_TRUE(ReadConvertingBytes(current, written.bytes, written.tree));
        EXPECT_FALSE(current.constant->m_LoopTime);
        SetStoredVersion(written.tree, "m_MuscleClip", 1);
        MuscleClipHolder upgraded;
        ASSERT_TRUE(ReadConvertingBytes(upgraded, written.bytes, written.tree));
        EXPECT_TRUE(upgraded.constant->m_LoopTime && upgraded.constant->m_LoopBlend);
    }
    {
        SCOPED_TRACE("version 2 binding indices move up three places from 51");
        MuscleClipHolder source;
        Clip* clip = NewRuntimeRecord<Clip>(source.allocator, 8);
        clip->m_ConstantClip.curveCount = 200;
        clip->m_ConstantClip.data.Set(NewRuntimeArray(source.allocator, 200, 4, 0.0f));
        source.constant = CreateClipMuscleConstant(clip, source.allocator);
        for (int i = 0; i < kClipMuscleIndexCount; ++i)
            source.constant->m_IndexArray[i] = i;
        WrittenHolder written = WriteHolder(source);
        SetStoredVersion(written.tree, "m_MuscleClip", 2);
        MuscleClipHolder upgraded;
        ASSERT_TRUE(ReadConvertingBytes(upgraded, written.bytes, written.tree));
        const int32_t* indices = upgraded.constant->m_IndexArray;
        EXPECT_EQ(50, indices[50]);
        EXPECT_EQ(48, indices[51]);
        EXPECT_EQ(49, indices[52]);
        EXPECT_EQ(196, indices[199]);
    }
    {
        SCOPED_TRACE("a version-1 pose with 8 translation degrees of freedom spreads them");
        MuscleClipHolder source;
        source.constant = CreateClipMuscleConstant(nullptr, source.allocator);
        for (int i = 0; i < kHumanTDoFCount; ++i)
            source.constant->m_DeltaPose.m_TDoFArray[i] = F4(float(i + 1), 0, 0, 0);
        WrittenHolder written = WriteHolder(source);
        SetStoredVersion(written.tree, "m_DeltaPose", 1);
        WriteInt(written.bytes, kTDoFCountAt, 8);
        EraseBytes(written.bytes, kTDoFCountAt + 4 + 8 * 12, kTDoFCountAt + 4 + 21 * 12);
        MuscleClipHolder upgraded;
        ASSERT_TRUE(ReadConvertingBytes(upgraded, written.bytes, written.tree));
        const Float4* tdof = upgraded.constant->m_DeltaPose.m_TDoFArray;
        const float expected[21] = {1, 2, 3, 4, 5, 5, 7, 8, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};
        for (int i = 0; i < kHumanTDoFCount; ++i)
            EXPECT_EQ(expected[i], tdof[i][0]) << "entry " << i;

        WrittenHolder full = WriteHolder(source);
        SetStoredVersion(full.tree, "m_DeltaPose", 1);
        MuscleClipHolder unconverted;
        ASSERT_TRUE(ReadConvertingBytes(unconverted, full.bytes, full.tree));
        for (int i = 0; i < kHumanTDoFCount; ++i)
            EXPECT_EQ(float(i + 1), unconverted.constant->m_DeltaPose.m_TDoFArray[i][0]) << "entry " << i;
    }
}

// Fixed-capacity arrays keep their capacity: surplus stored entries are skipped and the read
// stays in step; entries past a shorter stored count keep their values.
TEST(ClipMuscleConstantStream, FixedCapacityArraysClampToTheirCapacity)
{
    MuscleClipHolder source;
    source.constant = CreateClipMuscleConstant(nullptr, source.allocator);
    for (int i = 0; i < kHumanGoalCount; ++i)
        source.constant->m_DeltaPose.m_GoalArray[i].m_WeightT = float(i + 1);
    source.constant->m_DeltaPose.m_LeftHandPose.m_Grab = 0.25f;
    source.constant->m_HeightFromFeet = true;
    WrittenHolder written = WriteHolder(source);
    // 150 stored binding indices.
    WriteInt(written.bytes, kIndexCountAt, 150);
    EraseBytes(written.bytes, kIndexCountAt + 4 + 150 * 4, kIndexCountAt + 4 + 200 * 4);
    for (int i = 0; i < 150; ++i)
        WriteInt(written.bytes, kIndexCountAt + 4 + 4 * i, -1);
    // Six stored goals.
    WriteInt(written.bytes, kGoalCountAt, 6);
    InsertBytes(written.bytes, kGoalsEnd, 2 * 64, 0x40);

    MuscleClipHolder converted;
    ASSERT_TRUE(ReadConvertingBytes(converted, written.bytes, written.tree));
    MuscleClipHolder binary;
    ASSERT_TRUE(ReadBinaryBytes(binary, written.bytes));
    for (MuscleClipHolder* read : { &converted, &binary })
    {
        const ClipMuscleConstant& constant = *read->constant;
        EXPECT_EQ(4.0f, constant.m_DeltaPose.m_GoalArray[3].m_WeightT);
        EXPECT_EQ(0.25f, constant.m_DeltaPose.m_LeftHandPose.m_Grab);
        EXPECT_EQ(-1, constant.m_IndexArray[149]);
        EXPECT_EQ(-1, constant.m_IndexArray[150]);
        EXPECT_EQ(-1, constant.m_IndexArray[199]);
        EXPECT_TRUE(constant.m_HeightFromFeet);
    }
}

TEST(ClipMuscleConstantStream, BadDataLoadsAnEmptyConstantWithAnError)
{
    struct Case
    {
        const char* name;
        size_t at;        // where the edit goes, from the start of the holder's bytes
        int32_t value;
        bool error;
    };
    const Case cases[] = {
        { "a delta count that cannot fit", kIndexCountAt + 804, 0x7FFFFFF0, true },
        { "a binding index with no curve behind it", kIndexCountAt + 4, 3, true },
        { "a recorded size out of proportion to the data", 0, 0x7FFFFFF0, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        MuscleClipHolder source;
        source.constant = CreateClipMuscleConstant(nullptr, source.allocator);
        source.constant->m_CycleOffset = 0.5f;
        WrittenHolder written = WriteHolder(source);
        WriteInt(written.bytes, test.at, test.value);
        for (int converting = 0; converting < 2; ++converting)
        {
            LogRecorder log;
            MuscleClipHolder read;
            if (converting != 0)
                ReadConvertingBytes(read, written.bytes, written.tree);
            else
                ReadBinaryBytes(read, written.bytes);
            ASSERT_NE(nullptr, read.constant);
            EXPECT_EQ(test.error, !log.OfType(kLogTypeError).empty());
            EXPECT_EQ(test.error ? 0.0f : 0.5f, read.constant->m_CycleOffset);
            EXPECT_EQ(-1, read.constant->m_IndexArray[0]);
            EXPECT_LT(read.allocator.GetFirstBlock()->capacity, 1u << 20);
        }
    }
}
