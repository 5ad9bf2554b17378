#include <gtest/gtest.h>

#include <tuple>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Testing/SerializationTestUtilities.h"

namespace
{
Animator* MakeAnimator()
{
    return static_cast<Animator*>(Object::Produce(&Animator::s_TypeRecord, &Animator::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
}

void SetNodeName(TypeTree& tree, const char* name, const char* newName)
{
    const TypeTreeIterator node = FindTypeTreeNode(tree, name);
    ASSERT_FALSE(node.IsNull()) << name;
    tree.SetName(node, newName);
}

std::tuple<int32_t, int32_t, bool, bool, bool, bool, bool> Fields(const Animator& a)
{
    return { a.m_CullingMode, a.m_UpdateMode, a.m_ApplyRootMotion, a.m_LinearVelocityBlending, a.m_HasTransformHierarchy, a.m_AllowConstantClipSamplingOptimization,
        a.m_KeepAnimatorControllerStateOnDisable };
}
}

TEST(AnimatorStream, BinaryRoundTripWritesFortyBytesAfterTheBehaviourAndRestoresEveryField)
{
    Animator* source = MakeAnimator();
    Animator* plain = MakeAnimator();
    const size_t behaviourBytes = WriteBinaryBytes(*plain).size() - 40;
    source->m_Avatar = 1234;
    source->m_Controller = -88;
    source->m_CullingMode = 2;
    source->m_UpdateMode = 1;
    source->m_ApplyRootMotion = true;
    source->m_LinearVelocityBlending = true;
    source->m_HasTransformHierarchy = false;
    source->m_AllowConstantClipSamplingOptimization = false;
    source->m_KeepAnimatorControllerStateOnDisable = true;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source);
    ASSERT_EQ(behaviourBytes + 40, bytes.size());
    EXPECT_EQ(0, bytes[behaviourBytes + 34]);   // padding after the first two flags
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
        int32_t updateMode;
        bool hierarchy, constantSampling, keepState;
    };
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
        tree.GetNode(tree.Root()).m_Version = test.storedVersion;
        if (test.renamed != nullptr)
            SetNodeName(tree, test.renamed, test.newName);

        Animator* read = MakeAnimator();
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
