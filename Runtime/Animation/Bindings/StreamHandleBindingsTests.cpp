/*
 * Checks that StreamHandleBindings turns animation handles into value slots and scene accessors.
 * The fixture builds a two-node skeleton, a slot table and an empty binding set, and points an
 * evaluation context at them. Tests that resolve stream entries add them, call
 * ResolveStreamHandles, then compare the value indices and, where names fail, the logged messages.
 * The scene test also goes through real objects: it reads a property, writes it back and destroys
 * its target. Resolving has to come before reading or writing, because it gives the entries their
 * indices and bound accessors.
 */
#include "Runtime/Animation/Bindings/StreamHandleBindings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/LiveBlockAllocator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationClipTestFixture.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
constexpr int32_t kTransformTypeID = 4;

// The CRC-32 runs over the characters without the terminator. Skeleton ids and binding paths both
// come from here, so equal names give equal ids.
uint32_t Hash(const char* text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text)));
}

GenericBinding TransformBinding(const char* path, uint32_t channel)
{
    GenericBinding binding;
    binding.path = Hash(path);
    binding.attribute = channel;
    binding.typeID = kTransformTypeID;
    return binding;
}

// A context over an avatar skeleton of a root and child "A" whose channels sit in slots 3, 4, 5.
class StreamHandleBindingsTest : public AnimationClipOwningTest
{
protected:
    // Builds from the bottom up: the skeleton must exist before the avatar that is created from
    // it, and the context is filled last with pointers to the other members.
    void SetUp() override
    {
        AnimationClipOwningTest::SetUp();
        m_Skeleton = CreateSkeleton(2, 0, m_Allocator);
        m_Skeleton->m_ID[1] = Hash("A");
        m_Skeleton->m_Node[1].m_ParentId = 0;
        m_Avatar = CreateAvatarConstant(m_Skeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), m_Allocator);
        // Node 1 is "A"; position takes slot 3, rotation slot 4 and scale slot 5. Slot entry 0,
        // the root's, stays at its default.
        m_Slots[1] = SkeletonValueIndex { 3, 4, 5 };
        m_Context.m_Avatar = m_Avatar;
        m_Context.m_TransformSlots = m_Slots;
        m_Context.m_TransformSlotCount = 2;
        // The context holds the address of m_Set, so a test may fill in the tables after SetUp and
        // the resolve still sees them.
        m_Context.m_BindingSet = &m_Set;
        m_Bindings.Init();
    }

    // Releases in the reverse order of SetUp, so the avatar goes before the skeleton it was
    // created from.
    void TearDown() override
    {
        m_Bindings.Teardown();
        DestroyAvatarConstant(m_Avatar, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        AnimationClipOwningTest::TearDown();
    }

    LiveBlockAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    AvatarConstant* m_Avatar = nullptr;
    SkeletonValueIndex m_Slots[2];
    ControllerBindingSet m_Set;
    EvaluationContext m_Context;
    StreamHandleBindings m_Bindings;
};
}

TEST_F(StreamHandleBindingsTest, TransformEntriesResolveToTheirNodesSlot)
{
    EXPECT_EQ(nullptr, m_Bindings.GetBindingClip()) << "no entries, no clip";
    // Channel 4 shares slot 4 with channel 2, since both describe the rotation, while channel 7
    // matches none of the three slots and stays at -1.
    const struct
    {
        uint32_t channel;
        int32_t index;
    } cases[] = {{1, 3}, {2, 4}, {3, 5}, {4, 4}, {7, -1}};
    // Entries are added in case order, so entry i belongs to cases[i]. The "B" entry that follows
    // has index 5 and is checked only through its log message.
    for (const auto& c : cases)
        m_Bindings.AddStreamEntry(TransformBinding("A", c.channel), "A", "m_Channel", 0);
    m_Bindings.AddStreamEntry(TransformBinding("B", 1), "B", "m_LocalPosition", 0);
    LogRecorder log;
    m_Bindings.ResolveStreamHandles(m_Context);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(cases[i].index, m_Bindings.GetStreamEntries()[i].valueIndex) << cases[i].channel;
        // Holds for channel 7 as well: the node is found by path even where the channel has no
        // slot, which is why its message differs from that of "B".
        EXPECT_EQ(1, m_Bindings.GetStreamEntries()[i].skeletonNode);
    }
    EXPECT_EQ(1u, log.WithPrefix("Could not resolve 'A' for property m_Channel").size());
    EXPECT_EQ(1u, log.WithPrefix("Could not resolve 'B' because it is not a child Transform in the Animator hierarchy.").size());

    // Rotation (2) claims a curve, Euler (4) none.
    AnimationClip* clip = m_Bindings.GetBindingClip();
    ASSERT_NE(nullptr, clip);
    // Two position curves, for channel 1 of both "A" and "B": an entry that failed to resolve
    // still claims its curve.
    EXPECT_EQ(2u, clip->m_PositionCurves.size());
    EXPECT_EQ(1u, clip->m_RotationCurves.size());
    EXPECT_EQ(1u, clip->m_ScaleCurves.size());
    EXPECT_EQ(clip, m_Bindings.GetBindingClip()) << "kept while not marked";
}

TEST_F(StreamHandleBindingsTest, WithoutAvatarSkeletonTransformEntriesWarnThatTheAvatarIsInvalid)
{
    // Only the context forgets the avatar; m_Avatar keeps its pointer, so TearDown still releases
    // it.
    m_Context.m_Avatar = nullptr;
    m_Bindings.AddStreamEntry(TransformBinding("A", 1), "A", "m_LocalPosition", 0);
    LogRecorder log;
    m_Bindings.ResolveStreamHandles(m_Context);
    EXPECT_EQ(-1, m_Bindings.GetStreamEntries()[0].valueIndex);
    const auto warnings = log.WithPrefix("Could not resolve 'A' because the avatar is invalid. Please assign a valid Avatar or create one with AvatarBuilder.");
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(kLogTypeWarning, warnings[0].type);
}

TEST_F(StreamHandleBindingsTest, GenericEntriesTakeTheFirstTableEntryOfTheirPathAndAttribute)
{
    GenericBinding floats[3];
    floats[0].path = Hash("B");
    floats[0].attribute = Hash("m_X");
    floats[1] = floats[0];
    floats[1].path = Hash("A");
    floats[2] = floats[1];
    // Entries 1 and 2 differ only in typeID. The wanted binding is a copy of entry 2, yet index 1
    // is expected, so the search compares path and attribute, not typeID, and stops at the first
    // match.
    floats[2].typeID = 999;
    m_Set.floatBindings = floats;
    m_Set.floatBindingCount = 3;
    GenericBinding wanted = floats[2];
    // One binding under three bound types: the bound type selects which table is searched, and
    // only the float table has entries.
    m_Bindings.AddStreamEntry(wanted, "A", "m_X", kBoundFloat);
    m_Bindings.AddStreamEntry(wanted, "A", "m_X", kBoundScriptEnumInt);
    m_Bindings.AddStreamEntry(wanted, "A", "m_X", 8);
    m_Bindings.ResolveStreamHandles(m_Context);
    EXPECT_EQ(1, m_Bindings.GetStreamEntries()[0].valueIndex);
    EXPECT_EQ(-1, m_Bindings.GetStreamEntries()[1].valueIndex) << "the int table is empty";
    EXPECT_EQ(-1, m_Bindings.GetStreamEntries()[2].valueIndex) << "bound type 8 searches nothing";
}

TEST_F(StreamHandleBindingsTest, SceneHandlesReadBeforeAndWriteBackOnceAfter)
{
    // Remembers whether a registry was already there, so that the end of the test destroys only
    // one that this test brought in.
    const bool ownsRegistry = GetAnimationBindingRegistry() == nullptr;
    CreateAnimationBindingRegistry();
    GameObject* root = CreateGameObject("Root", "Transform", nullptr);
    GameObject* child = CreateGameObject("A", "Transform", nullptr);
    Transform& rootTransform = *static_cast<Transform*>(root->QueryComponentByType(&Transform::s_TypeRecord));
    Transform& childTransform = *static_cast<Transform*>(child->QueryComponentByType(&Transform::s_TypeRecord));
    childTransform.SetParent(&rootTransform, false);

    GenericBinding active;
    // The path "A" names the child, and the attribute is its GameObject's active flag, which is
    // read and written as a float: 1 for active, 0 for inactive.
    CreateGenericBinding(core::string("A"), &GameObject::s_TypeRecord, 0, core::string("m_IsActive"), false, active);
    m_Bindings.AddSceneProperty(active, childTransform);
    m_Bindings.AddSceneTransform(childTransform);
    m_Bindings.ResolveStreamHandles(m_Context);
    ScenePropertyEntry& entry = m_Bindings.GetSceneProperties()[0];
    EXPECT_EQ(kBoundGameObjectActive, entry.bound.boundType);
    m_Bindings.ReadSceneProperties();
    EXPECT_EQ(1.0f, entry.cachedValue);

    entry.cachedValue = 0.0f;
    // The write acts on pending entries and clears the mark, so setting cachedValue alone would
    // change nothing.
    entry.pending = true;
    m_Bindings.WriteSceneHandles();
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_FALSE(entry.pending);
    // Switched back on from outside while cachedValue is still 0. A write that ignored the mark
    // would turn the child off again.
    child->SetActive(true);
    m_Bindings.WriteSceneHandles();
    EXPECT_TRUE(child->IsSelfActive()) << "nothing pending, nothing written";

    // Destroying the transform clears its handles; a rebinding keeps the bound value.
    DestroyObjectImmediate(child);
    EXPECT_EQ(nullptr, m_Bindings.GetSceneTransforms()[0].transform);
    EXPECT_EQ(nullptr, entry.targetTransform);
    EXPECT_EQ(kUnbound, entry.bound.boundType);
    // The entries now have no target. No expectation follows; the two calls only have to get
    // through with cleared handles.
    m_Bindings.ResolveStreamHandles(m_Context);
    m_Bindings.WriteSceneHandles();
    DestroyObjectImmediate(root);
    if (ownsRegistry)
        DestroyAnimationBindingRegistry();
}
