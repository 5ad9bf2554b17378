/*
 * Plays one animation clip inside a playable graph. Allocation looks the clip up in the evaluation
 * context and creates the sampling memory; until then the clip length falls back to 1 and no
 * events are collected. Evaluation runs a motion pass and then a pose pass, with a flag between
 * them so that the motion work is done once. Setting or advancing the time keeps the previous
 * time, and event collection turns the two into the interval the clip has just played.
 */
#include "Runtime/Animation/Director/AnimationClipPlayable.h"

#include <cmath>

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipSampling.h"
#include "Runtime/Animation/Pose/ClipEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
// The entry of the context that binds clip, when the clip can be evaluated.
const ClipBindingIndices* FindClipEntry(const EvaluationContext& context, const AnimationClip* clip)
{
    // A clip without muscle data, or a context without entries, counts as not bound. The caller
    // then creates no sampling memory.
    if (clip == nullptr || clip->GetMuscleClip() == nullptr || clip->GetMuscleClip()->m_Clip.IsNull() || context.m_ClipEntries == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < context.m_ClipEntryCount; ++i)
        if (context.m_ClipEntries[i].clip == clip)
            return &context.m_ClipEntries[i];
    return nullptr;
}

// Where a state that plays a looping clip ends, in clip seconds.
float StatePlaybackEnd(const ClipStatePlayback& state, const ClipMuscleConstant& constant, float length, float cycleOffset, float speed)
{
    float normalized = 0.0f, loops = 0.0f;
    // The stored end goes through the same mapping as the playing time, so the two can be compared
    // in CollectEvents. Looping is forced on, as the caller asks only for looping clips.
    const float end = NormalizedClipTime(true, normalized, loops, state.m_NormalizedEnd < 0.0f, state.m_NormalizedEnd, constant.m_StartTime, constant.m_StopTime,
        cycleOffset, speed);
    const float offset = state.m_EndOffsetInSeconds ? state.m_EndOffset : state.m_EndOffset * length;
    // An end mapped to 0 after a loop means the end of a cycle, not its start: for a clip of 2
    // seconds it becomes 2. An offset of 0.25 not given in seconds then adds 0.5.
    float result = end + (loops != 0.0f && end == 0.0f ? length : 0.0f) + offset;
    // Snaps away rounding error, so that an end meant to be the stop time compares equal to it.
    if (std::fabs(result - constant.m_StopTime) <= 0.000001f)
        result = constant.m_StopTime;
    return result;
}
}

AnimationClipPlayable* CreateClipPlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimationClipPlayable>(outputKind);
}

ScriptingClassPtr AnimationClipPlayable::GetManagedClass() const
{
    return AnimationManagedClass(kAnimationClipPlayableSlot);
}

bool AnimationClipPlayable::IsOfType(ScriptingClassPtr klass) const
{
    // The null test matters because the managed class could itself be null, and two nulls must not
    // count as a match.
    return (klass != nullptr && klass == GetManagedClass()) || AnimationPlayable::IsOfType(klass);
}

void AnimationClipPlayable::SetTime(double time)
{
    // Has to read the old time before the base class replaces it. Callers that need another
    // previous time write it after this call.
    m_PreviousTime = float(GetTime());
    AnimationPlayable::SetTime(time);
}

void AnimationClipPlayable::AdvanceTime(double delta)
{
    // After an explicit SetTime the previous time is already stored; taking it again here would
    // replace it with the new time and lose the jump.
    if (!HasFlag(kPlayableTimeSet))
        m_PreviousTime = float(GetTime());
    AnimationPlayable::AdvanceTime(delta);
}

float AnimationClipPlayable::ClipLength() const
{
    const ClipMuscleConstant* constant = m_Memory.m_Constant;
    const float length = constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
    // Never returns 0, since callers divide by the length. A clip with equal start and stop times,
    // or one without memory, counts as 1 second long.
    return length != 0.0f ? length : 1.0f;
}

void AnimationClipPlayable::AllocateMemory(const EvaluationContext& context)
{
    // Cleared even when the memory already exists, so the next pose pass does not rely on an older
    // motion pass.
    m_MotionPassDone = false;
    if (m_MemoryAllocated)
        return;
    if (const ClipBindingIndices* entry = FindClipEntry(context, m_Clip))
    {
        const ClipMuscleConstant* constant = m_Clip->GetMuscleClip();
        const Clip& clip = *constant->m_Clip;
        m_Memory.m_Constant = constant;
        // Starting from 0 makes the first positive weight after allocation count as the clip
        // becoming active.
        m_EventWeight = 0.0f;
        // These flags are only ever raised here; a clip without such curves does not clear what
        // was set before.
        m_HasRootCurves = m_HasRootCurves || ClipHasMotionCurves(*constant) || ClipHasRootCurves(*constant);
        m_HasMuscleCurves = m_HasMuscleCurves || ClipHasHumanCurves(*constant);
        m_Memory.m_Binding = entry;
        // Samples just the curves the binding needs when the context carries counts per entry,
        // otherwise all curves of the clip.
        const uint32_t curveCount = context.m_EntryCurveCounts ? entry->curvesToSample : ClipCurveCount(*constant);
        m_Memory.m_ClipMemory = CreateStreamedClipCache(clip, curveCount, m_Allocator);
        m_Memory.m_ClipOutput = CreateClipOutput(clip, m_Allocator);
        // Humanoid evaluation needs the motion result even without root motion; the root node
        // reference below is for root motion only.
        if (context.m_RootMotion || context.m_Humanoid)
        {
            m_Memory.m_OwnMotion = NewRuntimeRecord<ClipMotionResult>(m_Allocator, 16);
            if (m_Memory.m_OwnMotion != nullptr)
                ClipMotionResultInit(*m_Memory.m_OwnMotion);
        }
        if (context.m_RootMotion)
            m_Memory.m_RootNodeX = NewRuntimeRecord<ClipMotionReference>(m_Allocator, 16);
    }
    AnimationPlayable::AllocateMemory(context);
}

void AnimationClipPlayable::FreeMemory()
{
    if (!m_MemoryAllocated)
        return;
    DestroyStreamedClipCache(m_Memory.m_ClipMemory, m_Allocator);
    DestroyClipOutput(m_Memory.m_ClipOutput, m_Allocator);
    if (m_Memory.m_OwnMotion != nullptr)
        m_Allocator.Deallocate(m_Memory.m_OwnMotion);
    if (m_Memory.m_RootNodeX != nullptr)
        m_Allocator.Deallocate(m_Memory.m_RootNodeX);
    // The constant belongs to the clip, so it is only forgotten, not freed. ClipLength returns 1
    // again and CollectEvents stops early until the next allocation.
    m_Memory.m_Constant = nullptr;
    m_Memory.m_Binding = nullptr;
    m_Memory.m_ClipMemory = nullptr;
    m_Memory.m_ClipOutput = nullptr;
    m_Memory.m_OwnMotion = nullptr;
    m_Memory.m_RootNodeX = nullptr;
    AnimationPlayable::FreeMemory();
}

void AnimationClipPlayable::EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    EvaluateClipMotion(*this, context, params, target);
    EvaluateRootNodeReference(*this, context, params, target);
    m_MotionPassDone = true;
}

void AnimationClipPlayable::EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    // Covers a pose pass that had no motion pass before it. The flag is cleared at the end, so
    // each pose pass uses up one motion pass.
    if (!m_MotionPassDone)
        EvaluateMotionPass(context, params, target);
    EvaluateClipFullPose(*this, context, params, target);
    if (context.m_Humanoid)
        EvaluateClipHumanPose(*this, context, params, target);
    m_MotionPassDone = false;
}

void AnimationClipPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    // Adds itself even without a clip, unlike CollectClips.
    playables.push_back(this);
    AnimationPlayable::CollectClipPlayables(playables);
}

Object* AnimationClipPlayable::GetSourceAsset()
{
    return m_Clip;
}

void AnimationClipPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    const ClipMuscleConstant* constant = m_Memory.m_Constant;
    if (m_Clip == nullptr || constant == nullptr || m_Clip->m_Events.empty())
        return;
    // Both edges compare with the weight of the last collection, so they must be worked out before
    // it is overwritten. Going from 0 to 0.4 is an activation, and from 0.4 to 0 a deactivation.
    const bool becameActive = weight > 0.0f && m_EventWeight == 0.0f;
    const bool becameInactive = weight == 0.0f && m_EventWeight > 0.0f;
    m_EventWeight = weight;

    // A clip that has just lost its weight still reports once, with weight 0, so that its last
    // stretch of time is not dropped.
    if (weight > 0.0f || becameInactive)
    {
        AnimationClipEventInfo info;
        info.m_Clip = m_Clip;
        info.m_Weight = weight;
        info.m_ClipInstanceID = m_Clip->GetInstanceID();
        info.m_State = m_State;
        const float multiplier = m_StateRecord != nullptr ? m_State.m_SpeedMultiplier : 1.0f;
        const float effectiveSpeed = multiplier * m_Speed;
        info.m_EffectiveSpeed = effectiveSpeed;

        const float length = ClipLength();
        const float localTime = float(GetTime());
        float current = localTime / length, previous = m_PreviousTime / length;
        // A state driven by a time parameter supplies its own pair of normalised times, which
        // replaces the clip's.
        if (m_EventTimes[0] >= 0.0f)
            current = m_EventTimes[1], previous = m_EventTimes[0];
        const float cycleOffset = constant->m_CycleOffset + m_CycleOffset;
        const bool reverse = localTime < 0.0f;
        float normalized = 0.0f, currentLoops = 0.0f, previousLoops = 0.0f;
        current = NormalizedClipTime(constant->m_LoopTime, normalized, currentLoops, reverse, current, constant->m_StartTime, constant->m_StopTime, cycleOffset, m_Speed);
        previous = NormalizedClipTime(constant->m_LoopTime, normalized, previousLoops, reverse, previous, constant->m_StartTime, constant->m_StopTime, cycleOffset, m_Speed);
        // Unwraps a loop so the interval runs in the playing direction. With a length of 2, going
        // from 1.8 to 0.2 one loop later gives 1.8 to 2.2; playing backwards from 0.2 to 1.8 gives
        // 0.2 to -0.2.
        if (currentLoops > previousLoops && effectiveSpeed > 0.0f)
            current += length * (currentLoops - previousLoops);
        else if (currentLoops < previousLoops && effectiveSpeed < 0.0f)
            current -= length * (previousLoops - currentLoops);
        // Moves the start slightly against the playing direction. Starting at 0 with positive
        // speed gives -0.000001, so an event exactly at 0 lies inside the interval.
        if (becameActive)
            previous -= std::copysign(0.000001f, effectiveSpeed);
        if (becameInactive && constant->m_LoopTime && m_StateRecord != nullptr)
        {
            // A looping clip may have run past the point where its state ended, so the last
            // interval is cut there.
            const float end = StatePlaybackEnd(*m_StateRecord, *constant, length, cycleOffset, m_Speed);
            if (current >= end)
            {
                current = end;
                float whole;
                // When the end is a whole number of lengths, it is also the start of the next
                // cycle. With an end of 2 and a length of 2 the fraction is 0, so the end point is
                // left out.
                if (std::modf(end / length, &whole) == 0.0f)
                    info.m_EndInclusive = false;
                // Cutting the end may put it before the start; the interval then shrinks to a
                // single point and does not turn round.
                if (previous > current)
                    previous = current;
            }
        }
        info.m_CurrentTime = current;
        info.m_PreviousTime = previous;
        events.push_back(info);
    }
    AnimationPlayable::CollectEvents(events, weight);
}
