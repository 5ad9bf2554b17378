/*
 * Checks the layer mixer by building a small graph of clip playables, evaluating it, and reading
 * back the result buffer, the baked masks or the layer records. AddLayers connects the inputs and
 * allocates memory, a test then changes weights, masks or inputs, and Pose evaluates. Masks are
 * baked into the evaluation memory, so a changed mask shows only after another memory traversal,
 * which Pose runs itself and the mask tests run by hand. The clips are sampled at time 0.5, so
 * expected values can be worked out on paper.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/Skeleton.h"

namespace
{
// A clip on "Speed" (0 to 1), the position of "Bone" and a sprite swap on the animated object,
// so every layer test has a float, a transform and an int slot; "Speed" defaults to 10.
class AnimationLayerMixerPlayableTest : public AnimationPlayableGraphTest
{
protected:
    void SetUp() override
    {
        AnimationPlayableGraphTest::SetUp();
        clip = FloatClip("Speed", 0.0f, 1.0f);
        AnimationCurveVec3 slide;
        for (KeyframeVec3 key : { KeyframeVec3(0.0f, Vector3f(2, 0, 0)), KeyframeVec3(1.0f, Vector3f(4, 0, 0)) })
        {
            // Slope 2 matches the rise from x = 2 to x = 4 between times 0 and 1, which makes the
            // curve a straight line.
            key.inSlope = key.outSlope = Vector3f(2, 0, 0);
            slide.m_Curve.push_back(key);
        }
        clip->AddPositionCurve(slide, "Bone");
        AddSpriteSwap(*clip, InstanceID(12), InstanceID(14));
        Bind({ clip });
        speed = FloatSlot("Speed");
        // Far outside the clip's range, so an unwanted blend toward the default stands out: at
        // weight 0.3 it would give 10 + 0.3 * (0.5 - 10) = 7.15 instead of 0.5.
        defaults->m_FloatValues[speed] = 10.0f;
        mixer = CreateLayerMixerPlayable(*graph);
    }

    // layers clip playables at time 0.5, each at port weight 1.
    void AddLayers(int32_t layers)
    {
        // The ports have to exist before Connect and SetInputWeight can use them.
        mixer->SetInputCount(layers);
        for (int32_t i = 0; i < layers; ++i)
        {
            AnimationClipPlayable* input = CreateClipPlayable(*graph);
            input->m_Clip = clip;
            input->SetTime(0.5);
            PlayableGraph::Connect(input, 0, mixer, i);
            mixer->SetInputWeight(i, 1.0f);
        }
        TraverseAnimationMemory(*mixer, context, kAllocateAnimationMemory);
    }

    // Brings the memory up to date first, so masks set since the last traversal count, then runs
    // only the pose pass into a new buffer.
    EvaluationBuffer& Pose()
    {
        TraverseAnimationMemory(*mixer, context, kUpdateAnimationMemory);
        EvaluationTarget target { NewBuffer() };
        mixer->EvaluatePosePass(context, params, target);
        return *target.m_Buffer;
    }

    // The mixer keeps its own copy, so the local mask is destroyed at once, through the allocator
    // that made it. The human mask stays full, leaving the skeleton mask as the only variable.
    void SetMask(int32_t layer, std::vector<SkeletonMaskElement> elements)
    {
        anvora::memory::HeapAllocator allocator(kMemAnimation);
        SkeletonMask* mask = CreateSkeletonMask(uint32_t(elements.size()), elements.data(), allocator);
        mixer->SetLayerMasks(layer, FullHumanPoseMask(), mask);
        DestroySkeletonMask(mask, allocator);
    }

    AnimationClip* clip = nullptr;
    AnimationLayerMixerPlayable* mixer = nullptr;
    int32_t speed = -1;
    EvaluationParams params;
};
}

TEST_F(AnimationLayerMixerPlayableTest, ALoneOverrideLayerCountsAtFullWeightWithItsMaskApplied)
{
    AddLayers(1);
    mixer->SetInputWeight(0, 0.3f);
    // No element names "Bone", so its position slot drops out, while the weight on "Other" keeps
    // the mask from being all zero.
    SetMask(0, { { Crc32Of("Other"), 1.0f } });
    EvaluationBuffer& result = Pose();
    EXPECT_NEAR(0.5f, result.m_Values->m_FloatValues[speed], 1e-5f) << "not blended toward the default by 0.3";
    EXPECT_EQ(1, result.m_Mask->m_FloatValues[speed]);
    EXPECT_EQ(0, result.m_Mask->m_PositionValues[0]) << "the mask leaves the bone out";
    EXPECT_EQ(1, result.m_Mask->m_IntValues[0]) << "the animated object's own bindings stay while any element weighs";
}

TEST_F(AnimationLayerMixerPlayableTest, ALoneAdditiveLayerTakesTheGeneralPathAndAddsToTheDefaults)
{
    AddLayers(1);
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetLayerAdditive(0, true);
    // Expects 10.25. An override would give 5.25 if blended halfway to the default, or 0.5 at full
    // weight, so the three outcomes can't be confused.
    EvaluationBuffer& result = Pose();
    // The clip's delta against its start (0.5 - 0) at half weight over the default.
    EXPECT_NEAR(10.0f + 0.5f * 0.5f, result.m_Values->m_FloatValues[speed], 1e-5f);
    EXPECT_EQ(1, result.m_Mask->m_FloatValues[speed]);
}

TEST_F(AnimationLayerMixerPlayableTest, LayersBlendOverTheResultBelowAndEmptyLayersAreSkipped)
{
    AddLayers(3);
    PlayableGraph::Disconnect(mixer, 1);
    // Set after disconnecting, so the layer is skipped for its empty port and not for a zero
    // weight.
    mixer->SetInputWeight(1, 1.0f);
    AnimationClip* fast = FloatClip("Speed", 2.0f, 4.0f);
    static_cast<AnimationClipPlayable*>(ResolveAnimationInput(mixer, 2))->m_Clip = fast;
    Bind({ clip, fast });
    // Written again because the slots were bound anew for both clips.
    defaults->m_FloatValues[speed] = 10.0f;
    TraverseAnimationMemory(*mixer, context, kReallocateAnimationMemory);
    mixer->SetInputWeight(2, 0.25f);
    EvaluationBuffer& result = Pose();
    // 0.5 + 0.25 * 2.5 = 1.125: the top layer moves a quarter of the way from the bottom layer's
    // 0.5 to its own 3, and the default of 10 plays no part.
    EXPECT_NEAR(0.5f + 0.25f * (3.0f - 0.5f), result.m_Values->m_FloatValues[speed], 1e-5f);
}

TEST_F(AnimationLayerMixerPlayableTest, AnAllZeroSkeletonMaskExcludesTransformsAndIntsButNotFloats)
{
    AddLayers(2);
    // Unlike a mask that leaves out the bone but weighs something else, this one has no weight at
    // all, so the int slot goes too.
    SetMask(1, { { Crc32Of("Bone"), 0.0f }, { 0u, 0.0f } });
    TraverseAnimationMemory(*mixer, context, kUpdateAnimationMemory);
    // Layer 0 has no mask and serves as the control.
    const struct { uint32_t layer; uint8_t expected; } cases[] = { { 0, 1 }, { 1, 0 } };
    for (const auto& c : cases)
    {
        const ValueArrayMask& mask = *mixer->m_LayerValueMasks[c.layer];
        EXPECT_EQ(c.expected, mask.m_PositionValues[0]) << c.layer;
        EXPECT_EQ(c.expected, mask.m_IntValues[0]) << c.layer;
        EXPECT_EQ(1, mask.m_FloatValues[speed]) << c.layer;
    }
}

TEST_F(AnimationLayerMixerPlayableTest, OnlyLayersWhoseMaskWeighsTheRootMotionBoneMoveTheRoot)
{
    const uint32_t bone = Crc32Of("Bone");
    Skeleton* skeleton = CreateSkeleton(2, 0, m_Heap);
    skeleton->m_Node[1].m_ParentId = 0;
    // Ties node 1 to the hash used in the masks, so the root-motion bone and the "Bone" element
    // are the same.
    skeleton->m_ID[1] = bone;
    AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(skeleton);
    avatar.m_RootMotionBoneIndex = 1;
    context.m_Avatar = &avatar;

    AddLayers(4);
    // The same mask as layer 2 gets, yet layer 0 is still expected to move the root.
    SetMask(0, { { Crc32Of("Other"), 1.0f } });
    SetMask(2, { { Crc32Of("Other"), 1.0f } });
    SetMask(3, { { bone, 1.0f } });
    mixer->SetLayerWeight(2, 1.0f);
    TraverseAnimationMemory(*mixer, context, kUpdateAnimationMemory);
    const uint8_t expected[] = { 1, 1, 0, 1 };   // layer 0 always; layer 1 has no mask
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], mixer->m_LayerRootFlags[i]) << i;

    // The flags are made with the memory, so the changed context shows only after reallocating.
    // This also drops the pointer to the local avatar.
    context.m_Avatar = nullptr;
    TraverseAnimationMemory(*mixer, context, kReallocateAnimationMemory);
    EXPECT_EQ(0, mixer->m_LayerRootFlags[3]) << "no avatar, no root-motion bone";
    DestroySkeleton(skeleton, m_Heap);
}

TEST_F(AnimationLayerMixerPlayableTest, LayerSettersPastTheLayersDoNothingAndMasksMarkTheMemoryStale)
{
    AddLayers(2);
    ASSERT_FALSE(mixer->m_MemoryStale);
    // Index 2 is the first one past two layers, the nearest miss.
    SetMask(2, { { 0u, 1.0f } });
    EXPECT_FALSE(mixer->m_MemoryStale);
    EXPECT_EQ(2u, mixer->GetLayerCount());
    mixer->SetLayerWeight(5, 1.0f);
    EXPECT_EQ(0.0f, mixer->GetLayerWeight(5));
    SetMask(1, { { 0u, 1.0f } });
    EXPECT_TRUE(mixer->m_MemoryStale);
    // SetMask has already destroyed its source, so this reads the mixer's own copy.
    ASSERT_NE(nullptr, mixer->GetLayer(1).m_SkeletonMask);
    EXPECT_EQ(1u, mixer->GetLayer(1).m_SkeletonMask->m_Count);
    mixer->SetInputCount(1);
    EXPECT_EQ(1u, mixer->GetLayerCount()) << "the records follow the inputs";
}
