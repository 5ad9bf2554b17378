/*
 * Checks how an AvatarConstant is written, read back, upgraded from older layouts and validated.
 * AvatarConstantHolder stands in for the owning avatar: it lends its allocator to the serializer
 * and makes a default constant when it has none. The stream tests write a constant to bytes, and
 * some then edit the bytes or the type tree by hand so that the result looks like older or
 * oversized data before it is read into a fresh holder. Those edits rely on fixed byte offsets
 * into the stream of a default constant, so a change to the stored layout must be carried into the
 * offsets too. The last test damages one index at a time in a valid constant and expects a
 * refusal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using anvora::memory::ChainedAllocator;

namespace
{
// Holds an avatar constant and the blob allocator its readers allocate from, as an avatar does.
struct AvatarConstantHolder
{
    ChainedAllocator allocator { 4096, kMemAnimation };
    AvatarConstant* constant = nullptr;

    static const char* GetTypeString() { return "AvatarConstantHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The allocator has to be in place before the constant is transferred, because the records
        // behind its offset pointers are made in the serializer's user data.
        transfer.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
        // A holder without a constant gets a default one on writing as well as on reading, so a
        // test can write an untouched holder.
        if (constant == nullptr)
            constant = NewRuntimeRecord<AvatarConstant>(allocator, 16);
        transfer.Transfer(*constant, "m_Constant");
    }
};

// The stream of a default constant: empty skeletons and poses, a default human.
const size_t kDefaultStreamSize = 524;
// Byte offsets into the default stream. They hold only while the arrays stored ahead of the human
// are empty; a constant with skeleton nodes moves everything after them.
const size_t kHumanAt = 24;
const size_t kLeftHandCountAt = kHumanAt + 56;
// The two hands lie between the offsets: each is a 4-byte count and 15 entries of 4 bytes, so 2 *
// 64 = 128 bytes, and 56 + 128 = 184.
const size_t kBoneIndexCountAt = kHumanAt + 184;

// A chain of count nodes with ids 100 + i.
Skeleton* MakeSkeleton(uint32_t count, RuntimeBaseAllocator& allocator)
{
    // The one axes record is used by node 0 alone. Count must be at least 1, since node 0 is
    // written unconditionally.
    Skeleton* skeleton = CreateSkeleton(count, 1, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Node 0 gets parent -1 and node 3 gets parent 2, so parents come before their children as
        // validation demands.
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        skeleton->m_ID[i] = 100 + i;
    }
    skeleton->m_Node[0].m_AxesId = 0;
    // The 9 in the w lane is a marker: it must not come back from a read, which shows that only
    // three lanes are stored.
    skeleton->m_AxesArray[0].m_Sgn = Float4{-1, 1, -1, 9};
    skeleton->m_AxesArray[0].m_Length = 2.0f;
    return skeleton;
}

int32_t* MakeIndices(std::initializer_list<int32_t> values, RuntimeBaseAllocator& allocator)
{
    int32_t* indices = NewRuntimeArray(allocator, static_cast<uint32_t>(values.size()), 4, int32_t(0));
    std::copy(values.begin(), values.end(), indices);
    return indices;
}

// An avatar of avatarNodes nodes whose human uses humanNodes of them.
AvatarConstant* MakeConstant(AvatarConstantHolder& holder, uint32_t avatarNodes, uint32_t humanNodes)
{
    // Everything is made in the holder's own allocator, so the constant must not be used after the
    // holder is gone.
    RuntimeBaseAllocator& allocator = holder.allocator;
    AvatarConstant* constant = NewRuntimeRecord<AvatarConstant>(allocator, 16);
    constant->m_AvatarSkeleton.Set(MakeSkeleton(avatarNodes, allocator));
    SkeletonPose* pose = CreateSkeletonPose(*constant->m_AvatarSkeleton, allocator);
    // The x lane carries the node number, which lets a test tell which node a transform came from;
    // the 9 in w is again a marker that must not be stored.
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        pose->m_X[i].t = Float4{float(i), 1, 2, 9};
    constant->m_AvatarSkeletonPose.Set(pose);
    Human* human = NewRuntimeRecord<Human>(allocator, 16);
    human->m_Skeleton.Set(MakeSkeleton(humanNodes, allocator));
    human->m_HumanBoneIndex[0] = 0;
    // Both values differ from the defaults of 0.5 and false, so a read that skipped these fields
    // would show.
    human->m_ArmTwist = 0.25f;
    human->m_HasTDoF = true;
    constant->m_Human.Set(human);
    // With the constant set, the holder's Transfer writes this one and makes no default.
    holder.constant = constant;
    return constant;
}

// Gives a reference into the tree, so a test can change the stored version and have a converting
// read take the data as older.
TypeTreeNode& StoredNode(TypeTree& tree, const char* name)
{
    return tree.GetNode(FindTypeTreeNode(tree, name));
}

// Overwrites four bytes in place, in native byte order; memcpy is used because the offset need not
// be aligned for an int32_t. The stream does not grow, so at + 4 must lie within it.
void WriteInt(dynamic_array<uint8_t>& bytes, size_t at, int32_t value)
{
    memcpy(bytes.data() + at, &value, 4);
}

// Copies into a vector so that one comparison covers both the length and the entries.
std::vector<int32_t> Entries(const int32_t* values, uint32_t count)
{
    return std::vector<int32_t>(values, values + count);
}
}

TEST(AvatarConstantStream, ADefaultConstantWritesDefaultRecordsAndReadsBackEqual)
{
    AvatarConstantHolder source;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    ASSERT_EQ(kDefaultStreamSize, bytes.size());
    // The holder began without any constant, so the write itself must have filled in the human and
    // the root-motion pose.
    ASSERT_FALSE(source.constant->m_Human.IsNull());
    ASSERT_FALSE(source.constant->m_RootMotionSkeletonPose.IsNull());
    int32_t handCount = 0, handEntry = 0, boneCount = 0;
    memcpy(&handCount, bytes.data() + kLeftHandCountAt, 4);
    // The count takes 4 bytes and 14 entries take 56, so offset 60 from the count is the last
    // entry, index 14.
    memcpy(&handEntry, bytes.data() + kLeftHandCountAt + 4 * 15, 4);
    memcpy(&boneCount, bytes.data() + kBoneIndexCountAt, 4);
    EXPECT_EQ(15, handCount);
    EXPECT_EQ(-1, handEntry);
    EXPECT_EQ(25, boneCount);
    float tail[8] = {};
    // Skips the bone count, 25 indices, the mass count and 25 masses to reach m_Scale. The eight
    // floats run from there to m_FeetSpacing in declaration order.
    memcpy(tail, bytes.data() + kBoneIndexCountAt + 4 + 100 + 4 + 100, sizeof(tail));
    const float expectedTail[8] = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.0f};
    EXPECT_EQ(0, memcmp(expectedTail, tail, sizeof(tail)));
    float hips = 0.0f;
    memcpy(&hips, bytes.data() + kBoneIndexCountAt + 4 + 100 + 4, 4);
    // Masses are stored normalised: the first is 12 of a total of 82.5, about 0.145.
    EXPECT_FLOAT_EQ(12.0f / 82.5f, hips);

    AvatarConstantHolder read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(-1, read.constant->m_RootMotionBoneIndex);
    ASSERT_FALSE(read.constant->m_Human.IsNull());
    EXPECT_EQ(0, memcmp(source.constant->m_Human->m_HumanBoneMass, read.constant->m_Human->m_HumanBoneMass, sizeof(float) * kHumanBoneCount));
    EXPECT_EQ(-1, read.constant->m_Human->m_LeftHand->m_HandBoneIndex[14]);
    EXPECT_EQ(0u, read.constant->m_AvatarSkeleton->m_Count);
    // Empty skeletons are valid as long as no index points into them.
    EXPECT_TRUE(IsAvatarConstantValid(*read.constant));

    TypeTree tree;
    BuildTypeTree(source, tree);
    EXPECT_EQ(3, StoredNode(tree, "m_Constant").m_Version);
    const TypeTreeIterator human = FindTypeTreeNode(tree, "m_Human");
    EXPECT_STREQ("OffsetPtr", human.Type());
    // The pointer node has the pointed-to type as its first child, and the human's version sits on
    // that child. The upgrade test below edits the version there.
    EXPECT_STREQ("Human", human.Children().Type());
    EXPECT_EQ(2, human.Children().GetNode().m_Version);
    EXPECT_STREQ("staticvector", FindTypeTreeNode(tree, "m_HumanBoneIndex").Type());
    EXPECT_STREQ("float3", FindTypeTreeNode(tree, "m_Sgn").Type());
}

TEST(AvatarConstantStream, ConstantsTravelThroughEverySerializerWithoutTheirWLanes)
{
    AvatarConstantHolder source;
    AvatarConstant* constant = MakeConstant(source, 4, 2);
    // The avatar-to-human map stays empty here: at the current version a constant is still valid
    // without it.
    constant->m_HumanSkeletonIndexCount = 2;
    constant->m_HumanSkeletonIndexArray.Set(MakeIndices({1, 3}, source.allocator));
    constant->m_RootMotionBoneIndex = 2;
    constant->m_RootMotionBoneX.t = Float4{1, 2, 3, 9};
    constant->m_RootMotionBoneX.s = Float4{2, 2, 2, 9};
    constant->m_Human->m_RightHand.Set(NewRuntimeRecord<Hand>(source.allocator, 4));
    constant->m_Human->m_RightHand->m_HandBoneIndex[3] = 1;
    CheckThroughEverySerializer(source, [](const AvatarConstantHolder& expected, const AvatarConstantHolder& actual) {
        const AvatarConstant& read = *actual.constant;
        ASSERT_TRUE(IsAvatarConstantValid(read));
        const Skeleton& skeleton = *read.m_AvatarSkeleton;
        ASSERT_EQ(4u, skeleton.m_Count);
        EXPECT_EQ(2, skeleton.m_Node[3].m_ParentId);
        EXPECT_EQ(103u, skeleton.m_ID[3]);
        ASSERT_EQ(1u, skeleton.m_AxesCount);
        EXPECT_EQ(2.0f, skeleton.m_AxesArray[0].m_Length);
        EXPECT_EQ(-1.0f, skeleton.m_AxesArray[0].m_Sgn[2]);
        EXPECT_EQ(1.0f, skeleton.m_AxesArray[0].m_Sgn[3]);   // the w lane is not stored
        EXPECT_EQ(3.0f, read.m_AvatarSkeletonPose->m_X[3].t[0]);
        EXPECT_EQ(2, read.m_RootMotionBoneIndex);
        EXPECT_EQ(3.0f, read.m_RootMotionBoneX.t[2]);
        // Lanes that are not stored come back as fixed values: 0 for a translation and 1 for a
        // scale, in place of the 9 written above.
        EXPECT_EQ(0.0f, read.m_RootMotionBoneX.t[3]);
        EXPECT_EQ(1.0f, read.m_RootMotionBoneX.s[3]);
        EXPECT_EQ(std::vector<int32_t>({1, 3}), Entries(read.m_HumanSkeletonIndexArray.Get(), read.m_HumanSkeletonIndexCount));
        const Human& human = *read.m_Human;
        EXPECT_EQ(0.25f, human.m_ArmTwist);
        EXPECT_TRUE(human.m_HasTDoF);
        EXPECT_EQ(0, human.m_HumanBoneIndex[0]);
        EXPECT_EQ(1, human.m_RightHand->m_HandBoneIndex[3]);
        EXPECT_EQ(2u, human.m_Skeleton->m_Count);
        // The last mass is compared with the source, so a mass array cut short by one entry would
        // be noticed.
        EXPECT_EQ(expected.constant->m_Human->m_HumanBoneMass[24], human.m_HumanBoneMass[24]);
    });
}

// Each case starts from a written current constant and edits it into older data.
TEST(AvatarConstantStream, ConvertingReadUpgradesOlderConstants)
{
    {
        SCOPED_TRACE("a version-1 human with 24 bones gains the upper chest");
        AvatarConstantHolder source;
        source.constant = NewRuntimeRecord<AvatarConstant>(source.allocator, 16);
        Human* human = NewRuntimeRecord<Human>(source.allocator, 16);
        // Each index names its own slot, 100 for bone 0 up to 124 for bone 24, so any shift shows
        // in the value.
        for (int i = 0; i < kHumanBoneCount; ++i)
            human->m_HumanBoneIndex[i] = 100 + i;
        source.constant->m_Human.Set(human);
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
        TypeTree tree;
        BuildTypeTree(source, tree);
        tree.GetNode(FindTypeTreeNode(tree, "m_Human").Children()).m_Version = 1;
        AvatarConstantHolder unchanged;
        ASSERT_TRUE(ReadConvertingBytes(unchanged, bytes, tree));
        // Version 1 alone does not trigger the insertion: with 25 stored entries the data already
        // has an upper chest, and bone 9 keeps 109.
        EXPECT_EQ(109, unchanged.constant->m_Human->m_HumanBoneIndex[9]);

        WriteInt(bytes, kBoneIndexCountAt, 24);
        // Points just past the 24 entries that stay. The four bytes there, entry 124, are cut out
        // by moving the rest of the stream down, which leaves 100 to 123.
        const size_t removed = kBoneIndexCountAt + 4 + 24 * 4;
        memmove(bytes.data() + removed, bytes.data() + removed + 4, bytes.size() - removed - 4);
        bytes.resize_uninitialized(bytes.size() - 4);
        AvatarConstantHolder upgraded;
        ASSERT_TRUE(ReadConvertingBytes(upgraded, bytes, tree));
        const int32_t* bones = upgraded.constant->m_Human->m_HumanBoneIndex;
        EXPECT_EQ(108, bones[8]);
        // The new bone has no node, so it gets -1, and the old entries 9 to 23 move up one place:
        // 109 lands in slot 10 and 123 in slot 24.
        EXPECT_EQ(-1, bones[9]);
        EXPECT_EQ(109, bones[10]);
        EXPECT_EQ(123, bones[24]);
        // This field is stored after the bone arrays, so its default value shows that the shorter
        // array did not put the read out of step.
        EXPECT_EQ(0.05f, upgraded.constant->m_Human->m_ArmStretch);
    }
    {
        SCOPED_TRACE("version 2 rebuilds the avatar-to-human map");
        AvatarConstantHolder source;
        AvatarConstant* constant = MakeConstant(source, 5, 3);
        constant->m_HumanSkeletonIndexCount = 3;
        constant->m_HumanSkeletonIndexArray.Set(MakeIndices({3, -1, 0}, source.allocator));
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
        TypeTree tree;
        BuildTypeTree(source, tree);
        StoredNode(tree, "m_Constant").m_Version = 2;
        // Older data also stored the avatar skeleton and its pose under their former names.
        tree.SetName(FindTypeTreeNode(tree, "m_AvatarSkeleton"), "m_Skeleton");
        tree.SetName(FindTypeTreeNode(tree, "m_AvatarSkeletonPose"), "m_SkeletonPose");
        AvatarConstantHolder upgraded;
        ASSERT_TRUE(ReadConvertingBytes(upgraded, bytes, tree));
        const AvatarConstant& read = *upgraded.constant;
        // The rebuilt map inverts {3, -1, 0}: human node 0 sits on avatar node 3 and human node 2
        // on avatar node 0, while human node 1 has none. Avatar nodes without a human node get -1,
        // and the map has one entry for each of the five avatar nodes.
        EXPECT_EQ(std::vector<int32_t>({2, -1, -1, 0, -1}), Entries(read.m_HumanSkeletonReverseIndexArray.Get(), read.m_HumanSkeletonReverseIndexCount));
        EXPECT_EQ(104u, read.m_AvatarSkeleton->m_ID[4]);
        EXPECT_EQ(4.0f, read.m_AvatarSkeletonPose->m_X[4].t[0]);
        EXPECT_TRUE(read.m_RootMotionSkeleton->m_Count == 0);
    }
    // Version-1 data gets its root-motion skeleton during the read, and only when a root-motion
    // bone is set. Both cases start from the same six-node avatar.
    for (int32_t rootBone : { -1, 4 })
    {
        SCOPED_TRACE(rootBone == -1 ? "version 1 without a root-motion bone" : "version 1 with root-motion bone 4");
        AvatarConstantHolder source;
        AvatarConstant* constant = MakeConstant(source, 6, 1);
        constant->m_RootMotionBoneIndex = rootBone;
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
        TypeTree tree;
        BuildTypeTree(source, tree);
        StoredNode(tree, "m_Constant").m_Version = 1;
        AvatarConstantHolder upgraded;
        ASSERT_TRUE(ReadConvertingBytes(upgraded, bytes, tree));
        const AvatarConstant& read = *upgraded.constant;
        if (rootBone == -1)
        {
            EXPECT_EQ(0u, read.m_RootMotionSkeleton->m_Count);
            EXPECT_EQ(0u, read.m_RootMotionSkeletonIndexCount);
            continue;
        }
        // All six nodes are copied, not just the chain down to bone 4.
        ASSERT_EQ(6u, read.m_RootMotionSkeleton->m_Count);
        // The copy must be a record of its own, not a second pointer to the avatar skeleton.
        EXPECT_NE(read.m_RootMotionSkeleton.Get(), read.m_AvatarSkeleton.Get());
        EXPECT_EQ(105u, read.m_RootMotionSkeleton->m_ID[5]);
        EXPECT_EQ(4, read.m_RootMotionSkeleton->m_Node[5].m_ParentId);
        EXPECT_EQ(2.0f, read.m_RootMotionSkeleton->m_AxesArray[0].m_Length);
        ASSERT_EQ(6u, read.m_RootMotionSkeletonPose->m_Count);
        EXPECT_EQ(5.0f, read.m_RootMotionSkeletonPose->m_X[5].t[0]);
        // Since the whole skeleton is copied, each root-motion node maps to the avatar node of the
        // same number.
        EXPECT_EQ(std::vector<int32_t>({0, 1, 2, 3, 4, 5}), Entries(read.m_RootMotionSkeletonIndexArray.Get(), read.m_RootMotionSkeletonIndexCount));
    }
}

// A hand stored with more entries than it holds keeps 15, and the read stays in step.
TEST(AvatarConstantStream, AHandStoredWithTwentyEntriesKeepsFifteen)
{
    AvatarConstantHolder source;
    source.constant = NewRuntimeRecord<AvatarConstant>(source.allocator, 16);
    // This first write is there for its side effect: it creates the default human and hands that
    // are changed below. Its bytes are replaced by the second write.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
    AvatarConstant* constant = source.constant;
    Hand& left = *constant->m_Human->m_LeftHand;
    for (int i = 0; i < kHandBoneCount; ++i)
        left.m_HandBoneIndex[i] = i;
    constant->m_Human->m_RightHand->m_HandBoneIndex[0] = 7;
    bytes = WriteBinaryBytes(source);
    TypeTree tree;
    BuildTypeTree(source, tree);
    WriteInt(bytes, kLeftHandCountAt, 20);
    // The extra entries go after the 15 real ones: 5 entries of 4 bytes make the 20 bytes inserted
    // here.
    const size_t insertAt = kLeftHandCountAt + 4 + 15 * 4;
    const size_t oldSize = bytes.size();
    // The array has to grow before the tail is moved up, and memmove is needed because source and
    // destination overlap.
    bytes.resize_uninitialized(oldSize + 20);
    memmove(bytes.data() + insertAt + 20, bytes.data() + insertAt, oldSize - insertAt);
    // The filler is far from any expected value, so an extra entry that leaked into a hand or a
    // later field would be seen.
    memset(bytes.data() + insertAt, 0x7F, 20);

    AvatarConstantHolder binary, converted;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    // The plain reader and the converting one must treat the surplus alike. The right hand, the
    // stretch and the root-motion bone all follow the longer array, so they check that its extra
    // entries were skipped.
    for (AvatarConstantHolder* read : { &binary, &converted })
    {
        const Human& human = *read->constant->m_Human;
        EXPECT_EQ(14, human.m_LeftHand->m_HandBoneIndex[14]);
        EXPECT_EQ(7, human.m_RightHand->m_HandBoneIndex[0]);
        EXPECT_EQ(0.05f, human.m_LegStretch);
        EXPECT_EQ(-1, read->constant->m_RootMotionBoneIndex);
    }
}

// Every index the evaluators follow is checked once after load.
TEST(AvatarConstantValidation, ConstantsWithIndicesOutOfRangeAreRefused)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the allocator is
        // passed for cases that have to add a record or an array.
        void (*breakIt)(AvatarConstant&, RuntimeBaseAllocator&);
    };
    // The cases assume 3 avatar nodes, 2 human nodes and 1 axes record. Most use the first value
    // out of range, such as bone 3 for the avatar or axes id 1, so an off-by-one in a bound is
    // caught.
    const Case cases[] = {
        { "a child before its parent", [](AvatarConstant& c, RuntimeBaseAllocator&) { c.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; } },
        { "an axes id past the axes", [](AvatarConstant& c, RuntimeBaseAllocator&) { c.m_AvatarSkeleton->m_Node[2].m_AxesId = 1; } },
        { "a human bone past the human skeleton", [](AvatarConstant& c, RuntimeBaseAllocator&) { c.m_Human->m_HumanBoneIndex[24] = 2; } },
        { "a hand bone past the human skeleton", [](AvatarConstant& c, RuntimeBaseAllocator& a) {
              c.m_Human->m_LeftHand.Set(NewRuntimeRecord<Hand>(a, 4));
              c.m_Human->m_LeftHand->m_HandBoneIndex[0] = 5;
          } },
        { "a human node mapped past the avatar", [](AvatarConstant& c, RuntimeBaseAllocator& a) {
              c.m_HumanSkeletonIndexCount = 2;
              c.m_HumanSkeletonIndexArray.Set(MakeIndices({0, 3}, a));
          } },
        { "an avatar node mapped past the human", [](AvatarConstant& c, RuntimeBaseAllocator& a) {
              c.m_HumanSkeletonReverseIndexCount = 3;
              c.m_HumanSkeletonReverseIndexArray.Set(MakeIndices({-1, 2, -1}, a));
          } },
        { "a root-motion bone past the avatar", [](AvatarConstant& c, RuntimeBaseAllocator&) { c.m_RootMotionBoneIndex = 3; } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        AvatarConstantHolder holder;
        AvatarConstant* constant = MakeConstant(holder, 3, 2);
        // The constant must pass before it is damaged; otherwise the refusal below could have some
        // other cause.
        EXPECT_TRUE(IsAvatarConstantValid(*constant));
        test.breakIt(*constant, holder.allocator);
        EXPECT_FALSE(IsAvatarConstantValid(*constant));
    }
}
