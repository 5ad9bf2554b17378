/*
 * Writes animators to bytes and reads them back through the plain binary reader, the converting
 * reader and a serialized file, checking the stored layout and the upgrade of older data. Older
 * data is made by writing a current animator and editing the type tree that describes it, so the
 * bytes keep the current layout while the tree gives another version, name or flag. Sources mostly
 * hold values away from the defaults, so that a field skipped on reading shows up as a difference.
 * Each test destroys the animators it makes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// The caller owns the result and hands it to Object::DestroySingleObject.
Animator* MakeAnimator()
{
    return static_cast<Animator*>(Object::Produce(&Animator::s_TypeRecord, &Animator::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
}

// Every stored field away from its default.
Animator* MakeAnimatorAwayFromDefaults()
{
    Animator* animator = MakeAnimator();
    // The two ids are only compared as numbers after a read; the negative one also shows that the
    // sign survives.
    animator->m_Avatar = 1234;
    animator->m_Controller = -88;
    animator->m_CullingMode = 2;
    animator->m_UpdateMode = 1;
    animator->m_ApplyRootMotion = true;
    animator->m_LinearVelocityBlending = true;
    animator->m_HasTransformHierarchy = false;
    animator->m_AllowConstantClipSamplingOptimization = false;
    animator->m_KeepAnimatorControllerStateOnDisable = true;
    return animator;
}

// Only the name changes, so the node still describes the same bytes. The function returns void
// because ASSERT_FALSE needs that, and a failure there leaves this helper but not the calling
// test.
void SetNodeName(TypeTree& tree, const char* name, const char* newName)
{
    const TypeTreeIterator node = FindTypeTreeNode(tree, name);
    ASSERT_FALSE(node.IsNull()) << name;
    tree.SetName(node, newName);
}

// The tree as files stored it while the reference fields' file and path ids had no flags of
// their own: each takes its field's flags.
void UnflagReferenceMembers(TypeTree& tree)
{
    // m_GameObject needs no change, since its ids already carry the same flags as the field
    // itself.
    for (const char* field : { "m_Avatar", "m_Controller" })
    {
        const TypeTreeIterator reference = FindTypeTreeNode(tree, field);
        for (TypeTreeIterator member = reference.Children(); !member.IsNull(); member = member.Next())
            tree.Nodes()[member.m_NodeIndex].m_MetaFlag = reference.GetNode().m_MetaFlag;
    }
}

// Packs the plain fields so that two animators compare in one expression; the avatar and
// controller ids are left out and checked separately. A new stored field has to be added here and
// in MakeAnimatorAwayFromDefaults, or the round trip will not cover it.
std::tuple<int32_t, int32_t, bool, bool, bool, bool, bool> Fields(const Animator& a)
{
    return { a.m_CullingMode, a.m_UpdateMode, a.m_ApplyRootMotion, a.m_LinearVelocityBlending, a.m_HasTransformHierarchy, a.m_AllowConstantClipSamplingOptimization,
        a.m_KeepAnimatorControllerStateOnDisable };
}
}

TEST(AnimatorStream, BinaryRoundTripWritesFortyBytesAfterTheBehaviourAndRestoresEveryField)
{
    Animator* source = MakeAnimatorAwayFromDefaults();
    Animator* plain = MakeAnimator();
    // The animator's own part is 40 bytes: two references of 12, two 4-byte modes, two flags with
    // two bytes of padding, then three flags with one. Subtracting it from a default animator's
    // size gives the offset where that part starts, whatever the behaviour before it stores.
    const size_t behaviourBytes = WriteBinaryBytes(*plain).size() - 40;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    ASSERT_EQ(behaviourBytes + 40, bytes.size());
    EXPECT_EQ(0, bytes[behaviourBytes + 34]);   // padding after the first two flags
    // The last three flags sit at offsets 36 to 38, and only
    // m_KeepAnimatorControllerStateOnDisable is true in the source, so it is the 1 at 38.
    EXPECT_EQ(1, bytes[behaviourBytes + 38]);

    Animator* read = MakeAnimator();
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_EQ(1234, read->m_Avatar);
    EXPECT_EQ(-88, read->m_Controller);
    EXPECT_TRUE(Fields(*source) == Fields(*read));

    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    const TypeTreeIterator velocity = FindTypeTreeNode(tree, "m_LinearVelocityBlending");
    // The align flag on this second bool is what pads offsets 34 and 35, so that the next flag
    // starts at 36.
    EXPECT_EQ(0x800000 | kTransferMetaFlagAlignBytes, velocity.GetNode().m_MetaFlag);
    EXPECT_STREQ("bool", velocity.Type());
    EXPECT_STREQ("PPtr<Avatar>", FindTypeTreeNode(tree, "m_Avatar").Type());
    for (Animator* animator : { source, plain, read })
        Object::DestroySingleObject(animator);
}

// Older data, made by editing the tree a current animator was written with.
TEST(AnimatorStream, ConvertingReadUpgradesOlderData)
{
    struct Case
    {
        const char* name;
        int32_t storedVersion;
        const char* renamed;    // a stored field given another name, or null
        const char* newName;
        // The values expected after the read.
        int32_t updateMode;
        bool hierarchy, constantSampling, keepState;
    };
    // The source stores update mode 2, both middle flags false and the keep-state flag true, so a
    // row differs from that only where the upgrade acts. Version 2 takes the update mode from
    // m_AnimatePhysics, 1 when it is set and 0 when it is absent, and ignores the stored 2. A
    // missing hierarchy or sampling flag reads as true, a missing keep-state flag as false.
    // Renaming m_ApplyRootMotion works because its stored bool, which is true, then serves as
    // m_AnimatePhysics.
    const Case cases[] = {
        { "version 2 with m_AnimatePhysics set", 2, "m_ApplyRootMotion", "m_AnimatePhysics", 1, false, false, true },
        { "version 2 without m_AnimatePhysics", 2, nullptr, nullptr, 0, false, false, true },
        { "version 3 ignores m_AnimatePhysics", 3, "m_ApplyRootMotion", "m_AnimatePhysics", 2, false, false, true },
        { "no m_HasTransformHierarchy", 3, "m_HasTransformHierarchy", "m_Gone", 2, true, false, true },
        { "no m_AllowConstantClipSamplingOptimization", 3, "m_AllowConstantClipSamplingOptimization", "m_Gone", 2, false, true, true },
        { "no m_KeepAnimatorControllerStateOnDisable", 3, "m_KeepAnimatorControllerStateOnDisable", "m_Gone", 2, false, false, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Animator* source = MakeAnimator();
        source->m_UpdateMode = 2;
        source->m_ApplyRootMotion = true;
        source->m_HasTransformHierarchy = false;
        source->m_AllowConstantClipSamplingOptimization = false;
        source->m_KeepAnimatorControllerStateOnDisable = true;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
        TypeTree tree;
        BuildTypeTree(*source, tree);
        // The version is changed in the tree alone; the bytes were written before and stay as they
        // are.
        tree.GetNode(tree.Root()).m_Version = test.storedVersion;
        if (test.renamed != nullptr)
            SetNodeName(tree, test.renamed, test.newName);

        Animator* read = MakeAnimator();
        // Starting from false, a true result can only have come from the stored data.
        read->m_KeepAnimatorControllerStateOnDisable = false;
        ASSERT_TRUE(ReadConvertingBytes(*read, bytes, tree));
        EXPECT_EQ(test.updateMode, read->m_UpdateMode);
        EXPECT_EQ(test.hierarchy, read->m_HasTransformHierarchy);
        EXPECT_EQ(test.constantSampling, read->m_AllowConstantClipSamplingOptimization);
        EXPECT_EQ(test.keepState, read->m_KeepAnimatorControllerStateOnDisable);
        Object::DestroySingleObject(source);
        Object::DestroySingleObject(read);
    }
}

TEST(AnimatorStream, TypeTreeFlagsTheAvatarAndControllerIdsButNotTheGameObjectReference)
{
    Animator* animator = MakeAnimator();
    TypeTree tree;
    BuildTypeTree(*animator, tree);
    const struct
    {
        const char* field;
        const char* type;
        uint32_t fieldFlags, memberFlags;
    } cases[] = {
        { "m_GameObject", "PPtr<GameObject>", 0x41, 0x41 },
        { "m_Avatar", "PPtr<Avatar>", 0, 0x800001 },
        { "m_Controller", "PPtr<RuntimeAnimatorController>", 0, 0x800001 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.field);
        const TypeTreeIterator reference = FindTypeTreeNode(tree, c.field);
        ASSERT_FALSE(reference.IsNull());
        EXPECT_STREQ(c.type, reference.Type());
        EXPECT_EQ(c.fieldFlags, reference.GetNode().m_MetaFlag);
        // The 12 bytes are the 4-byte file id followed directly by the 8-byte path id; the checks
        // below also make sure that no third member follows.
        EXPECT_EQ(12, reference.GetNode().m_ByteSize);
        const TypeTreeIterator fileID = reference.Children();
        const TypeTreeIterator pathID = fileID.Next();
        ASSERT_FALSE(pathID.IsNull());
        EXPECT_STREQ("m_FileID", fileID.Name());
        EXPECT_STREQ("int", fileID.Type());
        EXPECT_EQ(4, fileID.GetNode().m_ByteSize);
        EXPECT_STREQ("m_PathID", pathID.Name());
        EXPECT_STREQ("SInt64", pathID.Type());
        EXPECT_EQ(8, pathID.GetNode().m_ByteSize);
        EXPECT_EQ(c.memberFlags, fileID.GetNode().m_MetaFlag);
        EXPECT_EQ(c.memberFlags, pathID.GetNode().m_MetaFlag);
        EXPECT_TRUE(pathID.Next().IsNull());
    }
    Object::DestroySingleObject(animator);
}

// Files written while the reference ids carried no flags of their own read as before: through a
// serialized file's fast path, and through the converting reader with raw instance ids.
TEST(AnimatorStream, DataStoredWithUnflaggedReferenceIdsStillReads)
{
    Animator* source = MakeAnimatorAwayFromDefaults();

    TypeTree oldTree;
    BuildTypeTree(*source, oldTree);
    UnflagReferenceMembers(oldTree);
    Animator* converted = MakeAnimator();
    // The edited flags do not alter sizes or padding, so the current bytes still fit the old tree
    // and every field must come back unchanged.
    ASSERT_TRUE(ReadConvertingBytes(*converted, WriteBinaryBytes(*source), oldTree));
    EXPECT_EQ(1234, converted->m_Avatar);
    EXPECT_EQ(-88, converted->m_Controller);
    EXPECT_TRUE(Fields(*source) == Fields(*converted));

    // The file's own tree blob, found by its bytes, gets the old flags.
    SerializedFileWriter writer(true);
    writer.AddObject(1, *source);
    std::vector<uint8_t> file = writer.Build();
    // The search works only while this helper yields exactly the bytes that the writer embeds for
    // the type; the assertion after it stops the test if the two drift apart.
    const std::vector<uint8_t> blob = SerializedTypeTreeBytes(*source);
    const std::vector<uint8_t>::iterator found = std::search(file.begin(), file.end(), blob.begin(), blob.end());
    ASSERT_NE(found, file.end());
    // The node records start 8 bytes into the blob, in the order of Nodes() and
    // sizeof(TypeTreeNode) apart. The flags of node 2 are therefore at nodesAt + 2 *
    // sizeof(TypeTreeNode) plus the field's offset.
    const size_t nodesAt = static_cast<size_t>(found - file.begin()) + 8;
    // Only the flag words are overwritten, so the file's length and its other offsets stay valid.
    // The copy goes through memcpy because a record in the byte vector need not be aligned.
    for (uint32_t i = 0; i < oldTree.Nodes().size(); ++i)
        memcpy(&file[nodesAt + i * sizeof(TypeTreeNode) + offsetof(TypeTreeNode, m_MetaFlag)], &oldTree.Nodes()[i].m_MetaFlag, 4);
    // Shows that the patch really changed the file, since otherwise the read below would prove
    // nothing about old flags. The iterator is still valid because the vector was not resized.
    ASSERT_NE(blob, std::vector<uint8_t>(found, found + blob.size()));

    TemporaryFolder folder;
    const std::string path = folder.WriteFile("old.assets", std::string(file.begin(), file.end()));
    SerializedFile* stored = NewObjectWithLabel<SerializedFile>(kMemSerialization, kMemSerialization);
    ASSERT_EQ(kSerializedFileOpened, stored->Open(path.c_str(), ResourceImageGroup {}, 7168, 0));
    Animator* read = MakeAnimator();
    // Starts as true so that the check below passes only if ReadObject itself reports false,
    // meaning that a difference in flags alone does not force the converting reader.
    bool usedConvertingReader = true;
    stored->ReadObject(1, 0, false, nullptr, &usedConvertingReader, *read);
    EXPECT_FALSE(usedConvertingReader);
    EXPECT_TRUE(Fields(*source) == Fields(*read));
    stored->Release();
    for (Animator* animator : { source, converted, read })
        Object::DestroySingleObject(animator);
}
