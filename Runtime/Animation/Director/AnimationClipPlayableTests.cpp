/*
 * Runs single clips through a playable's passes and event collection and checks the value slots,
 * mask bytes, motion records and event ranges that come out. Most tests build a clip, bind it into
 * the shared context, let Play make a playable at a given time, and run one pass on a new buffer.
 * Binding has to come before Play, because the memory is found through the clip's entry in the
 * context. The event tests instead step the local time twice and read back the last reported
 * range. One test calls the curve binding directly, on arrays it creates itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationClipSampling.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
class AnimationClipPlayableTest : public AnimationPlayableGraphTest
{
protected:
    // The clip is set before SetupMemory because the memory is looked up for that clip in the
    // context. A playable whose clip was left out of Bind still counts as allocated, with null
    // memory pointers.
    AnimationClipPlayable* Play(AnimationClip* clip, double time)
    {
        AnimationClipPlayable* playable = CreateClipPlayable(*graph);
        playable->m_Clip = clip;
        playable->SetupMemory(context);
        playable->SetTime(time);
        return playable;
    }

    // New for each test, since gtest builds a fixture per test, but kept between the rows of one
    // test's loop. A row must therefore set the fields it depends on.
    EvaluationParams params;
};
}

TEST_F(AnimationClipPlayableTest, UnanimatedSlotsFollowWriteDefaults)
{
    AnimationClip* speed = FloatClip("Speed", 0.0f, 1.0f);
    AnimationClip* other = FloatClip("Other", 0.0f, 1.0f);
    Bind({ speed, other });
    const int32_t speedSlot = FloatSlot("Speed"), otherSlot = FloatSlot("Other");
    defaults->m_FloatValues[otherSlot] = 10.0f;
    ValueArray* underlying = NewValues();
    underlying->m_FloatValues[otherSlot] = 3.0f;

    // Write defaults wins over the underlying values and leaves the mask byte 0. With it clear the
    // byte is 1, and the value comes from the underlying 3 or, without an underlying array, from
    // the default 10.
    const struct { bool writeDefaults; const ValueArray* underlying; uint8_t mask; float value; } cases[] = {
        { true, underlying, 0, 10.0f },
        { false, underlying, 1, 3.0f },
        { false, nullptr, 1, 10.0f },
    };
    AnimationClipPlayable* playable = Play(speed, 0.5);
    for (const auto& c : cases)
    {
        EvaluationBuffer* buffer = NewBuffer();
        // A value that no source holds, so a skipped slot would show even in the row whose mask
        // byte stays 0.
        buffer->m_Values->m_FloatValues[otherSlot] = -1.0f;
        playable->m_WriteDefaults = c.writeDefaults;
        params.m_UnderlyingValues = c.underlying;
        EvaluationTarget target { buffer };
        playable->EvaluatePosePass(context, params, target);
        EXPECT_NEAR(0.5f, buffer->m_Values->m_FloatValues[speedSlot], 1e-5f) << "the pose pass samples through a motion pass it ran first";
        EXPECT_EQ(1, buffer->m_Mask->m_FloatValues[speedSlot]);
        EXPECT_EQ(c.mask, buffer->m_Mask->m_FloatValues[otherSlot]);
        EXPECT_EQ(c.value, buffer->m_Values->m_FloatValues[otherSlot]);
    }
}

TEST_F(AnimationClipPlayableTest, LoopCorrectionNeedsLoopBlend)
{
    // Time 1.75 on a one-second looping clip is 0.75 into its second cycle, where the line from 0
    // to 1 gives 0.75. With loop blend the correction is 0.75 * (0 - 1), which brings the value to
    // 0.
    const struct { bool loopBlend; float value; } cases[] = { { false, 0.75f }, { true, 0.0f } };
    for (const auto& c : cases)
    {
        AnimationClip* clip = FloatClip("Speed", 0.0f, 1.0f);
        clip->m_AnimationClipSettings.m_LoopTime = true;
        clip->m_AnimationClipSettings.m_LoopBlend = c.loopBlend;
        Bind({ clip });
        AnimationClipPlayable* playable = Play(clip, 1.75);
        EvaluationTarget target { NewBuffer() };
        playable->EvaluatePosePass(context, params, target);
        // A loop-blended clip closes its end-to-start gap (1) in proportion to the cycle played.
        EXPECT_NEAR(c.value, target.m_Buffer->m_Values->m_FloatValues[FloatSlot("Speed")], 1e-5f) << c.loopBlend;
    }
}

TEST_F(AnimationClipPlayableTest, GravityWeightOfAGenericClipIsOneWithoutARootMotionBone)
{
    AnimationClip* clip = FloatClip("Speed", 0.0f, 1.0f);
    // Only the humanoid row reads this setting, and false gives it weight 0. The generic row has
    // no root-motion bone and gets 1 whatever the setting says.
    clip->m_AnimationClipSettings.m_LoopBlendPositionY = false;
    Bind({ clip });
    const struct { bool humanoid; float gravity; } cases[] = { { false, 1.0f }, { true, 0.0f } };
    for (const auto& c : cases)
    {
        context.m_RootMotion = true;
        context.m_Humanoid = c.humanoid;
        AnimationClipPlayable* playable = Play(clip, 0.25);
        EvaluationTarget target { NewBuffer() };
        playable->EvaluateMotionPass(context, params, target);
        EXPECT_EQ(c.gravity, target.m_Buffer->m_Motion->m_GravityWeight) << c.humanoid;
        // The pose pass takes its motion from this kept record, so the weight has to be in it by
        // the end of the motion pass.
        EXPECT_EQ(c.gravity, playable->m_Memory.m_OwnMotion->m_GravityWeight);
    }
}

TEST_F(AnimationClipPlayableTest, AnUnboundClipWritesNoMotionAndOnlyUnderlyingOrDefaultValues)
{
    AnimationClip* bound = FloatClip("Speed", 0.0f, 1.0f);
    AnimationClip* unbound = FloatClip("Speed", 5.0f, 6.0f);
    // Built on its own and left out of Bind, so the clip has no entry in the context to find
    // memory by.
    unbound->BuildMuscleClip();
    Bind({ bound });
    const int32_t slot = FloatSlot("Speed");
    defaults->m_FloatValues[slot] = 10.0f;
    ValueArray* underlying = NewValues();
    underlying->m_FloatValues[slot] = 3.0f;
    context.m_RootMotion = true;
    AnimationClipPlayable* playable = Play(unbound, 0.5);
    playable->m_WriteDefaults = false;
    EXPECT_TRUE(playable->m_MemoryAllocated);
    EXPECT_EQ(nullptr, playable->m_Memory.m_Constant);

    // First the underlying 3, then no underlying array, where the default 10 takes its place. The
    // clip's own curve, between 5 and 6, must show in neither round.
    for (const ValueArray* below : { (const ValueArray*)underlying, (const ValueArray*)nullptr })
    {
        params.m_UnderlyingValues = below;
        params.m_ExtraValues = true;
        EvaluationTarget target { NewBuffer() };
        target.m_Buffer->m_Values->m_FloatValues[slot] = -1.0f;
        playable->EvaluatePosePass(context, params, target);
        EXPECT_EQ(0, target.m_Buffer->m_MotionValid);
        EXPECT_EQ(1, target.m_Buffer->m_Mask->m_FloatValues[slot]);
        EXPECT_EQ(below != nullptr ? 3.0f : 10.0f, target.m_Buffer->m_Values->m_FloatValues[slot]);
    }
}

// Calls the binder on hand-made arrays: one rotation slot and three int slots fed from the same
// seven curves.
TEST(ClipValueBinding, ZeroQuaternionsAreTheIdentityAndDiscreteIntsStayInsideTheirTable)
{
    anvora::memory::HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* layout = CreateValueArrayConstant(kQuaternionType, 1, heap);
    ValueArrayConstant* intLayout = CreateValueArrayConstant(kIntType, 3, heap);
    ValueArray* values = CreateValueArray(layout, heap);
    ValueArrayMask* mask = CreateValueArrayMask(layout, heap);
    ValueArray* ints = CreateValueArray(intLayout, heap);
    ValueArrayMask* intMask = CreateValueArrayMask(intLayout, heap);

    // Object-reference curves carry the table index in their bits.
    float curves[] = { 0, 0, 0, 0, 0, 0, 2.9f };
    const uint32_t indices[] = { 1, 7 };
    // The bits are copied, not converted: the numbers 1.0f and 7.0f have other bit patterns and
    // would read back as huge indices.
    std::memcpy(&curves[4], indices, sizeof(indices));
    // The rotation slot takes curves 0 to 3, the int slots one curve each from 4 on.
    int16_t rotationMap[] = { 0 };
    int16_t intMap[] = { 4, 5, 6 };
    // The first two int slots look up the object table, the third is a plain number.
    int16_t discrete[] = { 1, 1, 0 };
    dynamic_array<PPtr<Object> > table(kMemAnimation);
    table.push_back(PPtr<Object>(InstanceID(12)));
    table.push_back(PPtr<Object>(InstanceID(14)));
    ClipBindingIndices binding;
    binding.rotationMap = rotationMap;
    binding.intMap = intMap;
    binding.pptrFlags = discrete;
    binding.pptrObjects = &table;

    // Not the identity, so an identity found afterwards must have been written.
    values->m_QuaternionValues[0] = Float4{ 1, 0, 0, 0 };
    // The target serves as its own defaults. The slot has a curve, so the result checked below
    // comes from the curves and not from that fallback.
    BindClipValues(*values, curves, 7, binding, 4, *values, *mask, 0, nullptr);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(lane == 3 ? 1.0f : 0.0f, values->m_QuaternionValues[0][lane]);
    EXPECT_EQ(1, mask->m_QuaternionValues[0]);

    // Index 1 at stride 4 is byte 4 of the table, where the second id starts. Index 7 is refused
    // because the table has two entries.
    BindClipValues(*ints, curves, 7, binding, 4, *ints, *intMask, 0, nullptr);
    EXPECT_EQ(14, ints->m_IntValues[0]) << "entry 1 of the table";
    EXPECT_EQ(0, ints->m_IntValues[1]) << "an index past the table reads nothing";
    EXPECT_EQ(2, ints->m_IntValues[2]) << "a plain int curve truncates";

    // These were created straight from the local heap and no fixture owns them, so the test gives
    // each one back itself.
    for (ValueArray* array : { values, ints })
        DestroyValueArray(array, heap);
    for (ValueArrayMask* array : { mask, intMask })
        DestroyValueArrayMask(array, heap);
    for (ValueArrayConstant* constant : { layout, intLayout })
        DestroyValueArrayConstant(constant, heap);
}

namespace
{
class ClipEventTest : public AnimationClipPlayableTest
{
protected:
    // The length becomes the stop time, so 0 makes a clip without length. The one event sits at
    // time 0, a boundary that a range starting just after 0 would miss.
    AnimationClipPlayable* EventClip(bool looping, float length)
    {
        AnimationClip* clip = MakeClip();
        AddFloat(*clip, "Speed", 0.0f, 1.0f);
        clip->m_AnimationClipSettings.m_LoopTime = looping;
        clip->m_AnimationClipSettings.m_StopTime = length;
        AnimationEvent event;
        event.time = 0.0f;
        event.functionName = "Step";
        clip->m_Events.push_back(event);
        Bind({ clip });
        return Play(clip, 0.0);
    }

    // Moves the playable from previous to current local time and collects at weight.
    const AnimationClipEventInfo* Collect(AnimationClipPlayable& playable, double previous, double current, float weight)
    {
        // The first call only prepares the second, which turns the first time into the previous
        // one.
        playable.SetTime(previous);
        playable.SetTime(current);
        events.clear();
        playable.CollectEvents(events, weight);
        // Points into the shared list, so a result is valid only until the next Collect clears it.
        return events.empty() ? nullptr : &events.back();
    }

    AnimationClipEventList events { kMemTempJobAlloc };
};
}

TEST_F(ClipEventTest, LoopsCarryTheCurrentTimeOneLengthOnAndEntryReachesTheStart)
{
    AnimationClipPlayable* playable = EventClip(true, 1.0f);
    ASSERT_NE(nullptr, playable->m_Memory.m_Constant);
    // The stored event weight is still 0 from construction, so this is the clip's entry. The
    // previous time 0 is reported slightly below 0, which puts the event at 0 inside the range.
    const AnimationClipEventInfo* entered = Collect(*playable, 0.0, 0.1, 0.5f);
    ASSERT_NE(nullptr, entered);
    EXPECT_NEAR(-0.000001f, entered->m_PreviousTime, 1e-9f) << "an event exactly at the start fires";
    EXPECT_EQ(0.5f, entered->m_Weight);

    // 1.1 is 0.1 into the second cycle but is reported as 1.1, so the range from 0.9 stays
    // ascending across the wrap.
    const AnimationClipEventInfo* wrapped = Collect(*playable, 0.9, 1.1, 0.5f);
    ASSERT_NE(nullptr, wrapped);
    EXPECT_NEAR(0.9f, wrapped->m_PreviousTime, 1e-5f);
    EXPECT_NEAR(1.1f, wrapped->m_CurrentTime, 1e-5f);
    EXPECT_TRUE(wrapped->m_EndInclusive);
    EXPECT_EQ(1.0f, wrapped->m_EffectiveSpeed);
}

TEST_F(ClipEventTest, FadingOutClampsAtTheStatesEndAndStayingOutReportsNothing)
{
    AnimationClipPlayable* playable = EventClip(true, 1.0f);
    // The default record ends the state after one clip length with no offset, which is local time
    // 1 for this clip.
    ClipStatePlayback state;
    playable->m_StateRecord = &state;
    playable->m_State.m_SpeedMultiplier = 1.0f;
    // Leaves a weight above 0 behind, so that the next call at weight 0 is a fade-out and still
    // reports a last range.
    ASSERT_NE(nullptr, Collect(*playable, 0.6, 0.8, 0.3f));

    const AnimationClipEventInfo* last = Collect(*playable, 0.8, 1.2, 0.0f);
    ASSERT_NE(nullptr, last);
    EXPECT_NEAR(1.0f, last->m_CurrentTime, 1e-6f) << "clamped at the end of one cycle";
    EXPECT_NEAR(0.8f, last->m_PreviousTime, 1e-5f);
    EXPECT_FALSE(last->m_EndInclusive) << "an end on a whole cycle excludes its events";
    // The stored weight and the new one are both 0 by now, so there is no range to report.
    EXPECT_EQ(nullptr, Collect(*playable, 1.2, 1.3, 0.0f));
}

TEST_F(ClipEventTest, AClipWithoutLengthReportsFiniteTimes)
{
    AnimationClipPlayable* playable = EventClip(false, 0.0f);
    ASSERT_NE(nullptr, playable->m_Memory.m_Constant);
    // Length 1 stands in for 0, so that a time divided by it stays finite.
    EXPECT_EQ(1.0f, playable->ClipLength());
    const AnimationClipEventInfo* info = Collect(*playable, 0.25, 0.5, 1.0f);
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(std::isfinite(info->m_CurrentTime) && std::isfinite(info->m_PreviousTime));
}

TEST_F(AnimationClipPlayableTest, TheMotionPassWritesTheRootSlotsWithAdditiveAndLoopCorrections)
{
    AnimationCurveVec3 slide;
    for (KeyframeVec3 key : { KeyframeVec3(0.0f, Vector3f(1, 0, 0)), KeyframeVec3(1.0f, Vector3f(3, 0, 0)) })
    {
        // A slope of 2 is the rise from 1 to 3 over one second, so the curve is a straight line
        // and is 2 at half time.
        key.inSlope = key.outSlope = Vector3f(2, 0, 0);
        slide.m_Curve.push_back(key);
    }
    // Additive subtracts the start value: 2 - 1 = 1. Loop blend adds half of the gap from stop to
    // start: 2 + 0.5 * (1 - 3) = 1. The two corrections reach the same number by different routes.
    const struct { bool additive; bool loopBlend; float x; const char* what; } cases[] = {
        { false, false, 2.0f, "the curve at half time" },
        { true, false, 1.0f, "relative to the start, the clip's reference" },
        { false, true, 1.0f, "the end-to-start gap closed by half" },
    };
    for (const auto& c : cases)
    {
        AnimationClip* clip = MakeClip();
        clip->AddPositionCurve(slide, "Root");
        clip->m_AnimationClipSettings.m_LoopTime = true;
        clip->m_AnimationClipSettings.m_LoopBlend = c.loopBlend;
        Bind({ clip });
        ASSERT_EQ(1u, m_Set->table->positionCount);
        // Slot 0 is made the root by hand. The motion pass touches the root slots only while the
        // root is bound or extra values are asked for.
        context.m_RootPositionSlot = 0;
        context.m_RootBound = true;
        params.m_Additive = c.additive;
        AnimationClipPlayable* playable = Play(clip, 0.5);
        EvaluationTarget target { NewBuffer() };
        playable->EvaluateMotionPass(context, params, target);
        EXPECT_NEAR(c.x, target.m_Buffer->m_Values->m_PositionValues[0][0], 1e-5f) << c.what;
        EXPECT_EQ(1, target.m_Buffer->m_Mask->m_PositionValues[0]) << c.what;
        EXPECT_TRUE(playable->m_MotionPassDone);
    }
}

TEST_F(AnimationClipPlayableTest, ObjectReferenceCurvesWriteTheReferencedInstanceIds)
{
    AnimationClip* clip = MakeClip();
    clip->m_SampleRate = 30.0f;
    AddSpriteSwap(*clip, InstanceID(12), InstanceID(14));
    Bind({ clip });
    ASSERT_EQ(1u, m_Set->table->intCount);
    // The swap lies between the two sample times, so one time on each side shows the reference
    // stepping from one id to the other.
    for (const auto& [time, id] : { std::pair{ 0.25, 12 }, std::pair{ 0.75, 14 } })
    {
        AnimationClipPlayable* playable = Play(clip, time);
        EvaluationTarget target { NewBuffer() };
        playable->EvaluatePosePass(context, params, target);
        EXPECT_EQ(id, target.m_Buffer->m_Values->m_IntValues[0]) << time;
        EXPECT_EQ(1, target.m_Buffer->m_Mask->m_IntValues[0]);
    }
}

TEST_F(AnimationClipPlayableTest, TheRootNodeReferenceIsTheMotionAtTheReferenceTimeRelativeToTheCurrentMotion)
{
    AnimationClip* clip = MakeClip();
    AddFloat(*clip, "MotionT.x", 0.0f, 1.0f);
    Bind({ clip });
    context.m_RootMotion = true;
    AnimatorPassSettings settings;
    // A node other than -1 turns the reference on. 0 lies outside the human nodes 1 to 5, so the
    // plain motion transform is used.
    settings.m_RootMotionNodeIndex = 0;
    settings.m_KeepMotionScaled = true;
    EvaluationParams withSettings;
    withSettings.m_Settings = &settings;
    // The curve equals its time, so the current motion is at 0.75. A reference at 0.75 is 0 away
    // from it, and one at 0.25 gives 0.25 - 0.75 = -0.5.
    const struct { float referenceTime; float x; } cases[] = { { 0.75f, 0.0f }, { 0.25f, -0.5f } };
    for (const auto& c : cases)
    {
        settings.m_ReferenceNormalizedTime = c.referenceTime;
        AnimationClipPlayable* playable = Play(clip, 0.75);
        EvaluationTarget target { NewBuffer() };
        playable->EvaluateMotionPass(context, withSettings, target);
        const ClipMotionResult& motion = *target.m_Buffer->m_Motion;
        EXPECT_NEAR(0.75f, motion.m_MotionX.t[0], 1e-5f);
        EXPECT_NEAR(c.x, motion.m_AuxiliaryX.t[0], 1e-5f) << c.referenceTime;
        EXPECT_NEAR(1.0f, motion.m_AuxiliaryX.q[3], 1e-5f);
    }
}

TEST_F(AnimationClipPlayableTest, TheRootMotionBoneIsPlacedAgainstTheCurrentMotion)
{
    AnimationClip* clip = MakeClip();
    AnimationCurveVec3 slide;
    for (KeyframeVec3 key : { KeyframeVec3(0.0f, Vector3f(2, 0, 0)), KeyframeVec3(1.0f, Vector3f(4, 0, 0)) })
    {
        // A straight line from 2 to 4, so the bone is at 3 at half time, while the motion curve is
        // at 0.5.
        key.inSlope = key.outSlope = Vector3f(2, 0, 0);
        slide.m_Curve.push_back(key);
    }
    clip->AddPositionCurve(slide, "Bone");
    AddFloat(*clip, "MotionT.x", 0.0f, 1.0f);
    Bind({ clip });
    ASSERT_EQ(1u, m_Set->table->positionCount);
    context.m_RootMotion = true;

    // A generic avatar: a root and the root-motion bone under it.
    Skeleton* skeleton = CreateSkeleton(2, 0, m_Heap);
    skeleton->m_Node[1].m_ParentId = 0;
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, m_Heap);
    // The root-motion skeleton and the avatar skeleton are the same object here, so each node maps
    // to its own number.
    int32_t avatarNodes[2] = { 0, 1 };
    AvatarConstant avatar;
    avatar.m_AvatarSkeleton.Set(skeleton);
    avatar.m_AvatarSkeletonPose.Set(pose);
    avatar.m_RootMotionSkeleton.Set(skeleton);
    avatar.m_RootMotionSkeletonIndexCount = 2;
    avatar.m_RootMotionSkeletonIndexArray.Set(avatarNodes);
    avatar.m_RootMotionBoneIndex = 1;
    SkeletonValueIndex slots[2];
    // Only the bone gets a value slot; the root's entry keeps its default.
    slots[1].m_Position = 0;
    context.m_TransformSlots = slots;
    context.m_TransformSlotCount = 2;

    // Without an avatar there is no bone to place and the sampled 3 is kept. With it the bone is
    // expressed relative to the motion, which leaves 2.5.
    for (const AvatarConstant* withAvatar : { (const AvatarConstant*)nullptr, (const AvatarConstant*)&avatar })
    {
        context.m_Avatar = withAvatar;
        AnimationClipPlayable* playable = Play(clip, 0.5);
        EvaluationTarget target { NewBuffer() };
        playable->EvaluatePosePass(context, params, target);
        EXPECT_NEAR(withAvatar != nullptr ? 3.0f - 0.5f : 3.0f, target.m_Buffer->m_Values->m_PositionValues[0][0], 1e-5f);
    }
    // The avatar only points at these two, so they are freed after the last pass that reads them.
    DestroySkeletonPose(pose, m_Heap);
    DestroySkeleton(skeleton, m_Heap);
}

TEST_F(AnimationClipPlayableTest, TheHumanPosePassReportsIKOnFeetAndCopiesTheFirstPoseIntoTheSecond)
{
    AnimationClip* clip = FloatClip("Speed", 0.0f, 1.0f);
    Bind({ clip });
    context.m_Humanoid = true;
    for (bool ikOnFeet : { true, false })
    {
        AnimationClipPlayable* playable = Play(clip, 0.5);
        playable->m_IKOnFeet = ikOnFeet;
        EvaluationTarget target { NewBuffer() };
        ASSERT_NE(nullptr, target.m_Buffer->m_SecondHumanPose);
        // Makes the second pose differ beforehand, so that equality afterwards shows the copy took
        // place.
        target.m_Buffer->m_SecondHumanPose->m_DoFArray[3] = 5.0f;
        playable->EvaluatePosePass(context, params, target);
        EXPECT_EQ(ikOnFeet ? 1 : 0, target.m_Flags);
        EXPECT_EQ(0, target.m_Buffer->m_HumanValid) << "a clip without muscle curves";
        EXPECT_EQ(target.m_Buffer->m_HumanPose->m_DoFArray[3], target.m_Buffer->m_SecondHumanPose->m_DoFArray[3]);
    }
}
