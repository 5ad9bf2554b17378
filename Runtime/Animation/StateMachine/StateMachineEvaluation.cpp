/*
 * Advances one state machine by a frame: it moves the current state's time, decides whether a play
 * request or a passing transition starts, and blends the next state in until the transition ends.
 * EvaluateStateMachine sets the order; its helpers hand results on through the StateMachineMemory,
 * which lasts between frames, the output, and the mixer and blend-tree playables. A slot, current
 * or next, selects both the memory fields and the mixer input. When a transition ends, the next
 * slot's fields move to the current slot at once, while the mixers follow at the start of the next
 * frame.
 */
#include "Runtime/Animation/StateMachine/StateMachineEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/BlendTreeWeights.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Director/AnimationBlendTreePlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/StateMachine/ControllerWorkspace.h"
#include "Runtime/Animation/StateMachine/TransitionSelection.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// The memory fields of one slot.
struct SlotFields
{
    // References, so that a write through this struct lands in the memory or, for the event, in
    // the output.
    uint32_t& stateIndex;
    float& previousTime;
    float& duration;
    float& speedModifier;
    uint32_t& event;
};

SlotFields Slot(StateMachineMemory& memory, StateMachineOutput& output, StateMachineSlot slot)
{
    if (slot == kCurrentStateSlot)
        return {memory.m_CurrentStateIndex, memory.m_CurrentStatePreviousTime, memory.m_CurrentStateDuration, memory.m_CurrentStateSpeedModifier, output.m_CurrentStateEvent};
    return {memory.m_NextStateIndex, memory.m_NextStatePreviousTime, memory.m_NextStateDuration, memory.m_NextStateSpeedModifier, output.m_NextStateEvent};
}

const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    // An index out of range answers null, and the callers then skip the state.
    return index < machine.m_StateConstantCount ? machine.m_StateConstantArray[index].Get() : nullptr;
}

AnimationStateMachineMixerPlayable* MixerAt(const StateMachineOutput& output, uint32_t motionSet)
{
    return motionSet < output.m_MixerCount && output.m_Mixers != nullptr ? output.m_Mixers[motionSet] : nullptr;
}

AnimationBlendTreePlayable* SlotTree(const AnimationStateMachineMixerPlayable* mixer, StateMachineSlot slot)
{
    if (mixer == nullptr)
        return nullptr;
    return AnimationPlayableAs<AnimationBlendTreePlayable>(GetStateInput(*mixer, slot == kCurrentStateSlot));
}

float TimingWeight(const StateMachineInput& input, uint32_t motionSet)
{
    // The index is not checked: it must stay below the workspace's motion-set count, for which
    // CreateControllerWorkspace sizes the weights.
    if (input.m_MotionSetTimingWeights != nullptr)
        return input.m_MotionSetTimingWeights[motionSet];
    return motionSet == 0 ? 1.0f : 0.0f;
}

// A parameter of the kind asked for; false leaves the state's constant in force.
bool ReadTypedParameter(const StateMachineWorkspace& workspace, const StateMachineInput& input, uint32_t id, uint32_t wantedType, float& value)
{
    if (id == 0)
        return false;
    // Reads into locals first, so that value keeps what the caller preset when the id is unknown
    // or the type differs.
    uint32_t type = kLastType;
    float read = 0.0f;
    if (!ReadValue(workspace.m_Parameters, input.m_Values, id, type, read) || type != wantedType)
        return false;
    value = read;
    return true;
}

// The speed factor the state's speed parameter gives (1 without one).
float SpeedParameter(const StateConstant& state, const StateMachineWorkspace& workspace, const StateMachineInput& input)
{
    float factor = 1.0f;
    ReadTypedParameter(workspace, input, state.m_SpeedParamID, kFloatType, factor);
    return factor;
}

// Weighs the state's blend tree of each motion set into the slot's tree playables (when the
// output has mixers) and answers the blended duration, 1 when nothing weighs.
float EvaluateStateMotions(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output, StateMachineWorkspace& workspace, StateMachineSlot slot)
{
    bool mirror = state.m_Mirror;
    float mirrorValue = 0.0f;
    if (ReadTypedParameter(workspace, input, state.m_MirrorParamID, kBoolType, mirrorValue))
        mirror = mirrorValue != 0.0f;
    float cycleOffset = state.m_CycleOffset;
    // Only a value from the parameter is clamped; the state's constant offset is used as it
    // stands.
    if (ReadTypedParameter(workspace, input, state.m_CycleOffsetParamID, kFloatType, cycleOffset))
        cycleOffset = std::clamp(cycleOffset, 0.0f, 1.0f);

    const BlendTreeClipTable noClips;
    const BlendTreeClipTable& clips = input.m_ClipConstants != nullptr ? *input.m_ClipConstants : noClips;
    float duration = 0.0f;
    for (uint32_t i = 0; i < workspace.m_MotionSetCount; ++i)
    {
        AnimationBlendTreePlayable* tree = SlotTree(MixerAt(output, i), slot);
        const BlendTreeConstant* blendTree = GetStateBlendTree(state, i);
        if (tree != nullptr)
        {
            // The weighing below clears the active clip inputs itself; only the rest is cleared here.
            const bool weighs = blendTree != nullptr && workspace.m_MotionSets[i].m_BlendTreeOutput != nullptr && workspace.m_MotionSets[i].m_BlendTreeWorkspace != nullptr;
            // With 5 inputs and 2 active children, inputs 2 to 4 are cleared here, or all 5 when
            // nothing will be weighed. The upper bound of count − 1 means the last input is
            // cleared in either case, and the max keeps the clamp's range valid for a tree without
            // inputs.
            const int32_t cleared = weighs ? std::clamp(tree->m_ActiveChildren, 0, std::max(tree->GetInputCount() - 1, 0)) : 0;
            for (int32_t k = cleared; k < tree->GetInputCount(); ++k)
                tree->SetInputWeight(k, 0.0f);
        }
        // Skipping comes after the clearing, so a motion set the state plays nothing in ends up
        // with zero weights rather than the previous ones.
        if (blendTree == nullptr)
            continue;
        StateMachineMotionSet& set = workspace.m_MotionSets[i];
        set.m_BlendTreeMemory.m_Values = input.m_Values;
        // Both branches leave the duration in m_BlendTreeOutput, so a state's time advances the
        // same way without playables.
        if (tree != nullptr)
            ApplyBlendTreeWeights(*tree, *blendTree, BlendTreeScratch {&set.m_BlendTreeMemory, set.m_BlendTreeOutput, set.m_BlendTreeWorkspace, &clips}, mirror, cycleOffset);
        else
            EvaluateBlendTree(*blendTree, set.m_BlendTreeMemory, *set.m_BlendTreeOutput, *set.m_BlendTreeWorkspace, clips);
        // Later motion sets that play something take their timing share first.
        float share = 1.0f;
        // Two sets with timing weights 1 and 0.25 and durations 2 and 4: the first adds 0.75 × 2 ×
        // 1 = 1.5, the second 4 × 0.25 = 1, together 2.5.
        for (uint32_t j = i + 1; j < workspace.m_MotionSetCount; ++j)
            if (GetStateBlendTree(state, j) != nullptr)
                share *= 1.0f - TimingWeight(input, j);
        duration += share * (set.m_BlendTreeOutput->m_Duration * TimingWeight(input, i));
    }
    // AdvanceState divides by this result, so it must not be 0.
    return duration == 0.0f ? 1.0f : duration;
}

// Every mixer's state inputs at (current, next).
void SetMixerWeights(const StateMachineOutput& output, float current, float next)
{
    for (uint32_t i = 0; i < output.m_MixerCount; ++i)
    {
        if (AnimationStateMachineMixerPlayable* mixer = MixerAt(output, i))
        {
            mixer->SetInputWeight(0, current);
            mixer->SetInputWeight(1, next);
        }
    }
}

void SetAutoWeightsFromCurrentMotions(const StateMachineOutput& output, StateMachineMemory& memory)
{
    // Gives 1 to a layer whose current state plays something and 0 to the others, including layers
    // without a mixer. WeighTransition replaces these values later in the frame when a transition
    // is running.
    float* weights = memory.m_SynchronizedLayerAutoWeightArray.Get();
    for (uint32_t i = 0; i < memory.m_SynchronizedLayerCount; ++i)
        weights[i] = CountActiveMotions(MixerAt(output, i), kCurrentStateSlot, memory) > 0 ? 1.0f : 0.0f;
}

// A play request naming a known state starts a transition to it; false leaves it pending.
bool TakePlayRequest(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory)
{
    const GotoStateRequest* request = input.m_GotoStateRequest;
    // An active flag with state id 0 is no play request: it marks a transition started from the
    // lists, and AdvanceState consumes it.
    if (!memory.m_ActiveGotoState || request == nullptr || request->m_StateID == 0)
        return false;
    const int32_t state = FindStateIndex(machine, request->m_StateID);
    if (state < 0)
        return false;
    memory.m_ActiveGotoState = false;
    // Has to read m_InTransition before the next line sets it.
    output.m_Interrupted = memory.m_InTransition;
    memory.m_InTransition = true;
    memory.m_InDynamicTransition = true;
    memory.m_NextStateIndex = uint32_t(state);
    // The transition comes from no list, so it has neither an index nor a source state.
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionDuration = request->m_TransitionDuration;
    memory.m_TransitionOffset = request->m_NormalizedTime;
    // AdvanceState's jump branch takes this as the start time, to which it adds the offset in
    // seconds.
    memory.m_NextStatePreviousTime = request->m_NormalizedTime;
    memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
    memory.m_TransitionTime = request->m_TransitionTime;
    memory.m_FixedTransition = request->m_FixedDuration;
    output.m_NextStateEvent = kStateEventEnter;
    return true;
}

enum SearchList
{
    kAnyStateList,
    kSourceList,        // the current state's
    kDestinationList,   // the next state's
};

// Tries the lists a running transition T (or none) lets interrupt it, in order, and starts the
// first passing transition. False when a behaviour stopped the evaluation.
bool SearchTransitions(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
    float currentPreviousTime, TransitionResult& result, bool& started)
{
    // A transition that is running but not found among the constants has no interruption settings,
    // so nothing is searched and started keeps its value.
    const TransitionConstant* running = memory.m_InTransition ? GetActiveTransition(machine, memory) : nullptr;
    if (memory.m_InTransition && running == nullptr)
        return true;

    SearchList lists[3] = {kAnyStateList, kSourceList, kDestinationList};
    int32_t listCount = 2;
    int32_t ownPass = -1;
    TransitionSourceKind kind = kTransitionFromAnyState;
    if (running != nullptr)
    {
        // The any-state list comes first in every case that searches. 1 adds the current state's
        // list, 2 the next state's, 3 both in that order, 4 both in reverse; any other value
        // searches nothing, so the transition runs to its end.
        switch (running->m_InterruptionSource)
        {
        case 1: listCount = 2; break;
        case 2: listCount = 2; lists[1] = kDestinationList; break;
        case 3: listCount = 3; break;
        case 4: listCount = 3; lists[1] = kDestinationList; lists[2] = kSourceList; break;
        default: listCount = 0; break;
        }
        const int32_t source = memory.m_TransitionSourceStateIndex;
        // The source index tells which list the running transition came from: negative for the
        // any-state list, the current state's index for its own list, anything else for a state
        // that is no longer current.
        kind = source < 0 ? kTransitionFromAnyState : uint32_t(source) == memory.m_CurrentStateIndex ? kTransitionFromCurrentState : kTransitionFromOtherState;
        ownPass = InterruptionSourceOrder(running->m_InterruptionSource, kind);
    }
    // Order limits the search only when the transition's own list is among those searched.
    const bool ordered = running != nullptr && running->m_OrderedInterruption && ownPass >= 0;

    for (int32_t pass = 0; pass < listCount; ++pass)
    {
        // Lists after the transition's own rank below it. With own pass 1 and transition index 2,
        // pass 0 is searched in full, pass 1 only over entries 0 and 1, and pass 2 not at all.
        if (ordered && pass > ownPass)
            break;
        TransitionStateInfo info;
        info.m_Values = input.m_Values;
        const OffsetPtr<TransitionConstant>* transitions = nullptr;
        uint32_t count = 0;
        int32_t source = -1;
        if (lists[pass] == kDestinationList)
        {
            const StateConstant* next = StateAt(machine, memory.m_NextStateIndex);
            if (next == nullptr)
                continue;
            transitions = next->m_TransitionConstantArray.Get();
            count = next->m_TransitionConstantCount;
            source = int32_t(memory.m_NextStateIndex);
            const float duration = memory.m_NextStateDuration;
            // The next state has not been advanced yet this frame, so its window ends at its last
            // time and begins one step earlier. Delta 0.1 at speed 1 over duration 2 is a step of
            // 0.05: time 0.5 gives 0.45 to 0.5. A zero or infinite duration gives an empty window.
            const float step = duration > 0.0f && !std::isinf(duration) ? input.m_DeltaTime * input.m_Speed / duration : 0.0f;
            info.m_Time = memory.m_NextStatePreviousTime;
            info.m_PreviousTime = info.m_Time - step;
            info.m_Speed = memory.m_NextStateSpeedModifier;
        }
        else
        {
            if (lists[pass] == kAnyStateList)
            {
                transitions = machine.m_AnyStateTransitionConstantArray.Get();
                count = machine.m_AnyStateTransitionConstantCount;
            }
            else if (const StateConstant* current = StateAt(machine, memory.m_CurrentStateIndex))
            {
                transitions = current->m_TransitionConstantArray.Get();
                count = current->m_TransitionConstantCount;
                source = int32_t(memory.m_CurrentStateIndex);
            }
            // Despite its name the memory field already holds this frame's time, because
            // AdvanceState has run for the current slot; the time before that step comes in as
            // currentPreviousTime. In an interrupted transition the slot is not advanced, so the
            // two are equal.
            info.m_Time = memory.m_CurrentStatePreviousTime;
            info.m_PreviousTime = currentPreviousTime;
            info.m_Speed = memory.m_CurrentStateSpeedModifier;
        }
        // An ordered transition is interrupted in its own list only by those listed before it.
        if (ordered && pass == ownPass && kind != kTransitionFromOtherState)
            count = std::min(count, uint32_t(memory.m_TransitionIndex));
        // An empty list (a state without transitions, no any-state ones) starts nothing.
        started = count != 0 && TryTransitions(transitions, count, info, result, machine, input, output, memory, workspace, source);
        // A behaviour called during the attempt may have unbound the controller, so this is asked
        // before anything else is done with the result.
        if (StateMachineShouldStop(input))
            return false;
        if (started)
            break;
    }
    return true;
}

void BeginInterruptedTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    output.m_TransitionEvent = kStateEventExit;
    output.m_Interrupted = true;
    // Only the first interruption switches the mixers over. A further one, before
    // CleanAfterTransition has cleared the flag, finds them already holding a pose.
    if (!memory.m_InInterruptedTransition)
    {
        for (uint32_t i = 0; i < output.m_MixerCount; ++i)
            if (AnimationStateMachineMixerPlayable* mixer = MixerAt(output, i))
                BeginInterruption(*mixer, output.m_IKOnFeet ? 1 : 0, false);
        memory.m_InInterruptedTransition = true;
    }
    // Runs on every interruption, so the held pose is marked for a new capture each time.
    for (uint32_t i = 0; i < output.m_MixerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = MixerAt(output, i))
            if (AnimationPosePlayable* pose = AnimationPlayableAs<AnimationPosePlayable>(GetPoseInput(*mixer)))
                pose->m_CapturePending = true;
}

void AdvanceTransitionTime(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineMemory& memory, bool passedThisFrame, float offset)
{
    // m_TransitionTime is a fraction that completes at 1. Adding 1 finishes a transition of no
    // length in this frame and avoids the division by its duration.
    if (memory.m_TransitionDuration == 0.0f)
    {
        memory.m_TransitionTime += 1.0f;
        return;
    }
    const TransitionConstant* running = GetActiveTransition(machine, memory);
    const bool fixed = memory.m_FixedTransition || (running != nullptr && running->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    // A fixed duration is in seconds, any other in lengths of the current state. With duration
    // 0.5, delta 0.1 and speed 1, a fixed transition gains 0.2 a frame; over a current state of 2
    // seconds an unfixed one gains 0.05 / 0.5 = 0.1.
    const float unit = fixed || currentDuration == 0.0f ? 1.0f : currentDuration;
    // A transition that passed this frame gets no full step, only the part by which the source
    // overran its exit time.
    const float step = passedThisFrame ? 0.0f : input.m_DeltaTime * input.m_Speed / unit;
    // The offset is in state lengths and a fixed transition needs seconds: offset 0.05 in a state
    // of 2 seconds is 0.1 s, or 0.2 of a 0.5 s transition. An infinite duration is left out
    // because 0 times infinity is not a number.
    const float scale = fixed && !std::isinf(currentDuration) ? currentDuration : 1.0f;
    memory.m_TransitionTime += (step + offset * scale) / memory.m_TransitionDuration;
}

void WeighTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    // The time can pass 1 in the last step, so it is limited before it serves as a weight.
    const float q = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    float* autoWeights = memory.m_SynchronizedLayerAutoWeightArray.Get();
    for (uint32_t i = 0; i < output.m_MixerCount; ++i)
    {
        AnimationStateMachineMixerPlayable* mixer = MixerAt(output, i);
        if (mixer == nullptr)
            continue;
        const bool currentActive = CountActiveMotions(mixer, kCurrentStateSlot, memory) > 0 && !mixer->m_Interrupted;
        const bool nextActive = CountActiveMotions(mixer, kNextStateSlot, memory) > 0;
        float current = 1.0f - q;
        float next = q;
        float autoWeight = 0.0f;
        // With q = 0.25, two playing states blend at 0.75 and 0.25 while the layer keeps its auto
        // weight. If only the next plays, it gets full weight in the mixer and the layer fades in
        // at 0.25; if only the current plays, the layer fades out at 0.75. If neither plays, the
        // auto weight is 0.
        if (currentActive && nextActive)
            autoWeight = i < memory.m_SynchronizedLayerCount ? autoWeights[i] : 0.0f;
        else if (nextActive)
        {
            current = 0.0f;
            next = 1.0f;
            autoWeight = q;
        }
        else if (currentActive)
        {
            current = 1.0f;
            next = 0.0f;
            autoWeight = 1.0f - q;
        }
        mixer->SetInputWeight(0, current);
        mixer->SetInputWeight(1, next);
        if (i < memory.m_SynchronizedLayerCount)
            autoWeights[i] = autoWeight;
    }
}

void EndTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    output.m_TransitionEnded = true;
    // The leaving state is copied to the exit fields first, because the current fields are
    // overwritten with the next state's below.
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    memory.m_ExitStatePreviousTime = memory.m_CurrentStatePreviousTime;
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
    // This event now belongs to the state in the exit fields, although the current index is about
    // to name the new state.
    output.m_CurrentStateEvent = kStateEventExit;
    memory.m_InTransition = false;
    memory.m_InDynamicTransition = false;
    memory.m_TransitionTime = 0.0f;
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionOffset = 0.0f;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
    // The mixers rotate at the start of the next frame, after this frame's pose was taken.
    memory.m_CleanAfterTransition = true;
}
}

const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexCount)
        return nullptr;
    // The lookup goes in two steps, from motion set to tree index to tree, and a negative or too
    // large index means the state plays nothing in that set.
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || uint32_t(index) >= state.m_BlendTreeCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[index].Get();
}

uint32_t GetMaxMotionSetLeafCount(const StateMachineConstant& machine, uint32_t motionSet)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
    {
        const BlendTreeConstant* tree = GetStateBlendTree(*machine.m_StateConstantArray[s], motionSet);
        if (tree == nullptr)
            continue;
        uint32_t leaves = 0;
        // Counts only nodes that name a clip, per state: states with 2, 4 and 3 such nodes give 4.
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
            leaves += tree->m_NodeArray[n]->m_ClipID != kControllerNoIndex ? 1 : 0;
        largest = std::max(largest, leaves);
    }
    return largest;
}

bool StateMachineShouldStop(const StateMachineInput& input)
{
    // Without a behaviour player there are no callbacks to stop for.
    return input.m_BehaviourPlayer != nullptr && !input.m_BehaviourPlayer->CanContinue();
}

int32_t CountActiveMotions(const AnimationStateMachineMixerPlayable* mixer, StateMachineSlot slot, const StateMachineMemory& memory)
{
    if (mixer == nullptr)
        return 0;
    // During an interrupted transition the current slot stands for a held pose instead of weighted
    // clips, so it counts as one active motion.
    if (slot == kCurrentStateSlot && memory.m_InInterruptedTransition)
        return 1;
    const AnimationPlayable* tree = GetStateInput(*mixer, slot == kCurrentStateSlot);
    if (tree == nullptr)
        return 0;
    int32_t active = 0;
    for (int32_t i = 0; i < tree->GetInputCount(); ++i)
        active += tree->GetInput(i).weight != 0.0f ? 1 : 0;
    return active;
}

void CleanAfterTransition(StateMachineOutput& output, StateMachineMemory& memory)
{
    // Runs before the current slot is used in the new frame, so that the mixers' inputs match the
    // state fields EndTransition already moved.
    for (uint32_t i = 0; i < output.m_MixerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = MixerAt(output, i))
            CompleteTransition(*mixer);
    memory.m_CleanAfterTransition = false;
    memory.m_InInterruptedTransition = false;
}

void SetupStateMotions(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
    StateMachineSlot slot)
{
    const StateConstant* state = StateAt(machine, Slot(memory, output, slot).stateIndex);
    if (state == nullptr)
        return;
    const AnimationClipTable noClips;
    const AnimationClipTable& clips = input.m_Clips != nullptr ? *input.m_Clips : noClips;
    for (uint32_t i = 0; i < workspace.m_MotionSetCount; ++i)
    {
        AnimationBlendTreePlayable* tree = SlotTree(MixerAt(output, i), slot);
        if (tree == nullptr)
            continue;
        // A motion set the state plays nothing in binds an empty leaf list: its old clips go.
        StateMachineMotionSet& set = workspace.m_MotionSets[i];
        BlendTreeLeafClips leaves {set.m_LeafClips, 0};
        if (const BlendTreeConstant* blendTree = GetStateBlendTree(*state, i))
        {
            uint32_t count = 0;
            // m_LeafClips has room for m_NodeCapacity entries, so the count is held to that.
            for (uint32_t n = 0; n < blendTree->m_NodeCount && count < workspace.m_NodeCapacity; ++n)
            {
                const BlendTreeNodeConstant& node = *blendTree->m_NodeArray[n];
                // A childless node without a clip is listed too, with kControllerNoIndex in place
                // of a clip index.
                if (node.m_ClipID != kControllerNoIndex || node.m_ChildCount == 0)
                    set.m_LeafClips[count++] = node.m_ClipID;
            }
            leaves.m_Count = count;
        }
        BindBlendTreeClips(*tree, &leaves, state, clips);
    }
}

void AdvanceState(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
    StateMachineSlot slot, bool jump)
{
    SlotFields fields = Slot(memory, output, slot);
    const StateConstant* state = StateAt(machine, fields.stateIndex);
    if (state == nullptr)
        return;

    // Comes first because it sets the clip weights and yields the duration from which every time
    // below is worked out.
    const float baseDuration = EvaluateStateMotions(*state, input, output, workspace, slot);
    if (slot == kNextStateSlot)
        memory.m_NextStateBaseDuration = baseDuration;
    const float speedParameter = SpeedParameter(*state, workspace, input);
    // Only the state's own speed loses its sign; a negative input speed or speed parameter still
    // runs the state backwards.
    const float speed = input.m_Speed * speedParameter * std::fabs(state->m_Speed);
    fields.speedModifier = speedParameter;
    // Base duration 2 with a speed of −0.5 gives a duration of 4, and delta 0.1 gives a step of
    // −0.025. At speed 0 the step is 0 and the duration infinite, so that offsets divided by it
    // vanish.
    const float duration = speed == 0.0f ? kInfinity : baseDuration / std::fabs(speed);
    const float step = speed * input.m_DeltaTime / baseDuration;

    GotoStateRequest* request = input.m_GotoStateRequest;
    float time;
    float previousTime;
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // A transition started this frame: the state begins at its offset, plus however far the
        // source ran past its exit time.
        time = request->m_NormalizedTime + (speed < 0.0f ? -request->m_TimeOffset : request->m_TimeOffset) / duration;
        // Placing the previous time one step back gives the first frame a window of normal length
        // that ends at the start time.
        previousTime = time - step;
        // Flag and offset are consumed together; left set, they would restart the state on the
        // next frame.
        memory.m_ActiveGotoState = false;
        request->m_TimeOffset = 0.0f;
    }
    else if (jump)
    {
        // Here the start time comes from TakePlayRequest: a normalized time of 0.25 and an offset
        // of 0.5 s in a state of duration 4 start at 0.375.
        time = memory.m_NextStatePreviousTime + (request != nullptr ? request->m_TimeOffset : 0.0f) / duration;
        previousTime = time - step;
        if (request != nullptr)
            request->m_TimeOffset = 0.0f;
    }
    else
    {
        previousTime = fields.previousTime;
        time = previousTime + step;
    }
    fields.duration = duration;

    float timeParameter = 0.0f;
    // A time parameter replaces only the time the clips are sampled at. The state's running time
    // still advances, is passed alongside it and is what gets stored.
    const bool hasTimeParameter = ReadTypedParameter(workspace, input, state->m_TimeParamID, kFloatType, timeParameter);
    for (uint32_t i = 0; i < workspace.m_MotionSetCount; ++i)
    {
        AnimationBlendTreePlayable* tree = SlotTree(MixerAt(output, i), slot);
        if (tree == nullptr)
            continue;
        const bool weighted = SetupChildTimes(*tree, &fields.duration, &fields.speedModifier, hasTimeParameter, hasTimeParameter ? timeParameter : time, time, previousTime);
        // The pose is held when the state does not write default values and SetupChildTimes
        // reports nothing weighted.
        const bool hold = !state->m_WriteDefaultValues && !weighted;
        SetPoseHold(*tree, hold);
        output.m_PoseHeld = hold;
    }
    // An event already set this frame, such as the enter event of a play request, is kept.
    if (fields.event == kStateEventNone)
        fields.event = input.m_FirstEval == 1 ? kStateEventEnter : kStateEventUpdate;
    // Stored last: from here on the field holds this frame's time, which serves as the starting
    // point of the next.
    fields.previousTime = time;
    output.m_IKOnFeet = output.m_IKOnFeet || state->m_IKOnFeet;
}

void EvaluateStateMachineCurrentState(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    // Binds and advances just the current state; play requests and transitions are not looked at.
    if (machine.m_StateConstantCount != 0)
    {
        SetupStateMotions(machine, input, output, memory, workspace, kCurrentStateSlot);
        AdvanceState(machine, input, output, memory, workspace, kCurrentStateSlot, false);
    }
    SetAutoWeightsFromCurrentMotions(output, memory);
}

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    output.m_Interrupted = false;
    if (machine.m_StateConstantCount == 0)
    {
        // A machine without states plays nothing, so its layers get weight 0.
        std::fill_n(memory.m_SynchronizedLayerAutoWeightArray.Get(), memory.m_SynchronizedLayerCount, 0.0f);
        return;
    }
    output.m_TransitionEnded = false;
    output.m_CurrentStateEvent = kStateEventNone;
    output.m_NextStateEvent = kStateEventNone;
    output.m_TransitionEvent = kStateEventNone;

    // The mixers have to rotate before anything reads the current slot, or the new state would be
    // advanced on the old state's tree.
    if (memory.m_CleanAfterTransition)
        CleanAfterTransition(output, memory);
    // Clips are bound again only when the first mixer has nothing active or the graph was reset. A
    // held pose is left alone in both cases, as it counts as active and is excluded from the
    // reset.
    if (CountActiveMotions(MixerAt(output, 0), kCurrentStateSlot, memory) == 0 || (memory.m_ResetPlayableGraph && !memory.m_InInterruptedTransition))
        SetupStateMotions(machine, input, output, memory, workspace, kCurrentStateSlot);
    // Gives the current state full weight for now; WeighTransition overrides it if a transition is
    // running.
    SetMixerWeights(output, 1.0f, 0.0f);

    // Saved before AdvanceState overwrites it, as SearchTransitions needs both ends of this
    // frame's step.
    const float currentPreviousTime = memory.m_CurrentStatePreviousTime;
    if (!memory.m_InInterruptedTransition)
        AdvanceState(machine, input, output, memory, workspace, kCurrentStateSlot, false);
    else if (const StateConstant* current = StateAt(machine, memory.m_CurrentStateIndex))
    {
        // The current slot holds a pose: only its duration follows the speed.
        const float speed = std::fabs(input.m_Speed * SpeedParameter(*current, workspace, input) * std::fabs(current->m_Speed));
        // The base duration is the one AdvanceState last stored for the next slot.
        memory.m_CurrentStateDuration = speed == 0.0f ? kInfinity : memory.m_NextStateBaseDuration / speed;
        output.m_CurrentStateEvent = kStateEventUpdate;
    }

    if (memory.m_InTransition)
    {
        // Keeps the running transition's target before a new start can overwrite the next-state
        // fields.
        memory.m_InterruptedStateIndex = memory.m_NextStateIndex;
        memory.m_InterruptedStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_InterruptedStateDuration = memory.m_NextStateDuration;
        memory.m_InterruptedStateSpeedModifier = memory.m_NextStateSpeedModifier;
    }
    // Must follow AdvanceState, since it counts the input weights set there.
    SetAutoWeightsFromCurrentMotions(output, memory);

    // Read before TakePlayRequest and the search can set m_InTransition; otherwise each start
    // would look like an interruption.
    const bool wasInTransition = memory.m_InTransition;
    const bool playRequestTaken = TakePlayRequest(machine, input, output, memory);
    if (input.m_BehaviourPlayer == nullptr)
        return;

    TransitionResult result;
    bool transitionStarted = false;
    // A transition begun by a play request is not interrupted from the lists, only by another play
    // request.
    if (!playRequestTaken && !memory.m_InDynamicTransition)
    {
        if (!SearchTransitions(machine, input, output, memory, workspace, currentPreviousTime, result, transitionStarted))
            return;
    }
    const bool started = playRequestTaken || transitionStarted;
    if (started && wasInTransition)
        BeginInterruptedTransition(output, memory);

    if (!memory.m_InTransition)
        return;
    // The next slot's clips stay bound for the length of the transition, so they are set up only
    // at its start or after a graph reset.
    if (started || memory.m_ResetPlayableGraph)
        SetupStateMotions(machine, input, output, memory, workspace, kNextStateSlot);
    // Only a transition from the lists skips its first step; one begun by a play request advances
    // by a full step at once.
    AdvanceTransitionTime(machine, input, memory, transitionStarted, result.m_Offset);
    AdvanceState(machine, input, output, memory, workspace, kNextStateSlot, started && memory.m_InDynamicTransition);
    if (const StateConstant* next = StateAt(machine, memory.m_NextStateIndex))
        output.m_IKOnFeet = output.m_IKOnFeet || next->m_IKOnFeet;
    // Needs the next slot's input weights, which AdvanceState has just set, to tell whether that
    // state plays anything.
    WeighTransition(output, memory);
    // A transition of zero duration starts and ends within the same frame here.
    if (memory.m_TransitionTime >= 1.0f)
        EndTransition(output, memory);
}
