/*
 * Decides which transition of a state machine starts and records it. TryTransitions walks one
 * source's list in order, asks EvaluateTransition about exit time and conditions, and commits to
 * the first that passes: its triggers are flagged, its destination is followed through any
 * selectors to a real state, and the memory, goto request and output are filled in. The constants
 * are only read; results travel in the memory and the workspace's reset flags. The remaining
 * functions find the running transition again from the stored indices, rank the sources of an
 * interruption and look up states by id.
 */
#include "Runtime/Animation/StateMachine/TransitionSelection.h"

#include <cmath>
#include <limits>

#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/StateMachine/ControllerWorkspace.h"

namespace
{
// An empty list holds. Exit-time and selector transitions rely on that to work without conditions;
// EvaluateTransition rules it out itself where there is no exit time.
bool AllConditionsHold(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* parameters, const ValueArray* values)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!EvaluateCondition(*conditions[i], parameters, values))
            return false;
    return true;
}

// Whether a looped state crossed its exit time e in (p, t] (forward) or [t, p) (backward), with
// times taken relative to the loop they are in; offset is how far past e the state ran.
bool PassedLoopedExitTime(float e, float p, float t, bool forward, float& offset)
{
    // A step can wrap, so it is tested in the loop it began in and the one it ended in. From 1.8
    // to 2.1 with e = 0.9, loop 1 gives 0.8 to 1.1: crossed, offset 0.2. From 0.9 to 1.1 with e =
    // 0.05, loop 0 fails but loop 1 gives -0.1 to 0.1: crossed, offset 0.05.
    const float ip = std::trunc(p);
    const float ic = std::trunc(t);
    for (float i : {ip, ic})
    {
        const float from = p - i;
        const float to = t - i;
        // Open at the start and closed at the end, so a time that lands exactly on e counts in
        // that step and not again in the next. A step of zero length crosses nothing.
        const bool crossed = forward ? from < e && e <= to : from > e && e >= to;
        if (crossed)
        {
            offset = to - e;
            return true;
        }
        if (ic == ip)
            break;
    }
    return false;
}

// A negative source stands for the any-state list. An index beyond the states yields null with a
// count of 0, so callers must check the count before they index.
const OffsetPtr<TransitionConstant>* StateTransitions(const StateMachineConstant& machine, int32_t source, uint32_t& count)
{
    if (source < 0)
    {
        count = machine.m_AnyStateTransitionConstantCount;
        return machine.m_AnyStateTransitionConstantArray.Get();
    }
    if (uint32_t(source) >= machine.m_StateConstantCount)
    {
        count = 0;
        return nullptr;
    }
    const StateConstant& state = *machine.m_StateConstantArray[source];
    count = state.m_TransitionConstantCount;
    return state.m_TransitionConstantArray.Get();
}
}

// A parameter that cannot be read fails the condition in every mode, kConditionIfNot included.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters, const ValueArray* values)
{
    uint32_t type = kLastType;
    float value = 0.0f;
    if (!ReadValue(parameters, values, condition.m_EventID, type, value))
        return false;
    const float threshold = condition.m_EventThreshold;
    const bool isBool = type == kBoolType || type == kTriggerType;
    switch (condition.m_ConditionMode)
    {
    case kConditionIf:
        return isBool && value != 0.0f;
    case kConditionIfNot:
        // Triggers are left out: they can be tested for being set, but not for being unset.
        return type == kBoolType && value == 0.0f;
    case kConditionGreater:
        return !isBool && value > threshold;
    case kConditionLess:
        return !isBool && value < threshold;
    case kConditionEquals:
        // Equality is for ints alone. An int of 3 equals a threshold of 3, while a float of 3
        // fails both this mode and kConditionNotEqual.
        return type == kIntType && value == threshold;
    case kConditionNotEqual:
        return type == kIntType && value != threshold;
    default:
        return false;
    }
}

// Changes no state, so candidates can be tested freely; triggers are consumed only once
// TryTransitions has chosen one.
TransitionResult EvaluateTransition(const TransitionConstant& transition, const TransitionStateInfo& info, const ValueArrayConstant* parameters)
{
    TransitionResult result;
    const OffsetPtr<ConditionConstant>* conditions = transition.m_ConditionConstantArray.Get();
    const uint32_t count = transition.m_ConditionConstantCount;
    if (!transition.m_HasExitTime)
    {
        // The count check keeps a transition with nothing to wait for from starting at once.
        result.m_Pass = count != 0 && AllConditionsHold(conditions, count, parameters, info.m_Values);
        return result;
    }

    const float e = transition.m_ExitTime;
    const float p = info.m_PreviousTime;
    const float t = info.m_Time;
    const bool forward = info.m_Speed >= 0.0f;
    float offset = 0.0f;
    bool exitPassed;
    // Up to 1 the exit time recurs in later loops. Above 1 it is a single point in total time:
    // with e = 2.5, a step from 2.4 to 2.6 passes with offset 0.1, and later forward steps do not.
    // Playing backward makes the offset negative.
    if (e <= 1.0f)
        exitPassed = PassedLoopedExitTime(e, p, t, forward, offset);
    else
    {
        exitPassed = forward ? p < e && e <= t : p > e && e >= t;
        offset = t - e;
    }
    if (!exitPassed || !AllConditionsHold(conditions, count, parameters, info.m_Values))
        return result;
    result.m_Pass = true;
    result.m_Offset = offset;
    return result;
}

bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant* parameters, const ValueArray* values)
{
    return AllConditionsHold(transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount, parameters, values);
}

// Marks triggers for a later reset and leaves their values untouched. Only kConditionIf matters,
// the one mode a trigger can satisfy. Flags are indexed by the slot in the bool array, not the
// place in the parameter list: after a float and a bool, a trigger at place 2 has flag 1.
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* parameters, uint8_t* resetFlags)
{
    if (resetFlags == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& condition = *conditions[i];
        if (condition.m_ConditionMode != kConditionIf)
            continue;
        const int32_t index = FindValueIndex(parameters, condition.m_EventID);
        if (index >= 0 && parameters->m_ValueArray[index].m_Type == kTriggerType)
            resetFlags[parameters->m_ValueArray[index].m_Index] = 1;
    }
}

// Follows selectors until a state is reached. An unknown selector, one with no transition that
// holds, a stop by the player and kControllerNoIndex all lead to state 0.
uint32_t ResolveDestinationState(const StateMachineConstant& machine, uint32_t destination, const StateMachineInput& input, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    StateMachineBehaviourPlayer* player = input.m_BehaviourPlayer;
    // The no-index value is tested separately so that it is never taken for a selector number.
    while (destination != kControllerNoIndex && destination >= kSelectorStateDestination)
    {
        const uint32_t selectorIndex = destination - kSelectorStateDestination;
        if (selectorIndex >= machine.m_SelectorStateConstantCount)
            return 0;
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[selectorIndex];
        // Bits are added for each selector passed, so the caller must set the base type
        // beforehand.
        memory.m_TransitionType |= selector.m_IsEntry ? kTransitionTypeEntrySelector : kTransitionTypeExitSelector;
        if (player != nullptr && player->WantsStateMachineMessages())
        {
            player->SendStateMachineMessage(selector.m_FullPathID, input.m_LayerIndex, selector.m_IsEntry ? kStateMachineEnterMessage : kStateMachineExitMessage);
            if (!player->CanContinue())
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        for (uint32_t i = 0; i < selector.m_TransitionConstantCount && taken == nullptr; ++i)
        {
            const SelectorTransitionConstant& candidate = *selector.m_TransitionConstantArray[i];
            if (EvaluateSelectorTransition(candidate, workspace.m_Parameters, input.m_Values))
                taken = &candidate;
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray.Get(), taken->m_ConditionConstantCount, workspace.m_Parameters, workspace.m_TriggerResetFlags);
        destination = taken->m_Destination;
    }
    return destination == kControllerNoIndex ? 0 : destination;
}

// Returns true once a transition has started. Rely on that rather than on result, which holds the
// last candidate evaluated and may say it passed although it was then skipped as a transition to
// self.
bool TryTransitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, const TransitionStateInfo& info, TransitionResult& result, const StateMachineConstant& machine,
    const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace, int32_t sourceIndex)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The running transition never interrupts itself: it would restart every frame its
        // conditions hold and never complete.
        if (memory.m_InTransition && sourceIndex == memory.m_TransitionSourceStateIndex && int32_t(i) == memory.m_TransitionIndex)
            continue;
        const TransitionConstant& transition = *transitions[i];
        result = EvaluateTransition(transition, info, workspace.m_Parameters);
        if (!result.m_Pass)
            continue;
        // Compares the destination as written, before selectors are resolved, so one that reaches
        // the current state through a selector is not held back here.
        if (transition.m_DestinationState == memory.m_CurrentStateIndex && !transition.m_CanTransitionToSelf && !memory.m_InTransition)
            continue;

        ConsumeTriggers(transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount, workspace.m_Parameters, workspace.m_TriggerResetFlags);
        memory.m_InTransition = true;
        // Assigned before the destination is resolved, because that call adds its selector bits to
        // this value; the other way round they would be lost.
        memory.m_TransitionType = kTransitionTypeStarted;
        memory.m_NextStateIndex = ResolveDestinationState(machine, transition.m_DestinationState, input, memory, workspace);
        // Asked again because a destination of 0 may mean either a stop or the first state.
        if (input.m_BehaviourPlayer != nullptr && !input.m_BehaviourPlayer->CanContinue())
            return false;

        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        // An exit-time transition starts at its exit time even when the step ran past it: with
        // 0.75 crossed at 0.8, this is 0.75 and the 0.05 goes into the request's time offset.
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : info.m_Time;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition.m_HasFixedDuration;
        if (GotoStateRequest* request = input.m_GotoStateRequest)
        {
            *request = GotoStateRequest();
            request->m_NormalizedTime = transition.m_TransitionOffset;
            // Converts the normalized overshoot with the state's duration: 0.05 of a state lasting
            // 2 gives 0.1. An infinite duration is excluded, since multiplying it by an offset of
            // 0 would give NaN.
            request->m_TimeOffset = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.m_Offset * memory.m_CurrentStateDuration;
        }
        output.m_NextStateEvent = kStateEventEnter;
        return true;
    }
    return false;
}

// The stored index only has meaning together with its source: source -1 with index 2 is the third
// any-state transition. Returns null if none is recorded or the index does not fit the list.
const TransitionConstant* GetActiveTransition(const StateMachineConstant& machine, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    uint32_t count = 0;
    const OffsetPtr<TransitionConstant>* transitions = StateTransitions(machine, memory.m_TransitionSourceStateIndex, count);
    if (uint32_t(memory.m_TransitionIndex) >= count)
        return nullptr;
    return transitions[memory.m_TransitionIndex].Get();
}

// Ranks a kind of source, with -1 for one that may not interrupt. Any state is 0 whatever the
// setting. Setting 3 puts the current state at 1 and the next at 2, setting 4 swaps them, and 1
// and 2 admit just one of them.
int32_t InterruptionSourceOrder(int32_t interruptionSource, TransitionSourceKind kind)
{
    if (kind == kTransitionFromAnyState)
        return 0;
    const bool fromCurrent = kind == kTransitionFromCurrentState;
    switch (interruptionSource)
    {
    case 1: return fromCurrent ? 1 : -1;
    case 2: return fromCurrent ? -1 : 1;
    case 3: return fromCurrent ? 1 : 2;
    case 4: return fromCurrent ? 2 : 1;
    default: return -1;
    }
}

// Accepts any of a state's three ids and returns the first state that matches, or -1. All three
// are tested before moving on, so an earlier state's name id wins over a later state's full path
// id.
int32_t FindStateIndex(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine.m_StateConstantCount; ++i)
    {
        const StateConstant& state = *machine.m_StateConstantArray[i];
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return int32_t(i);
    }
    return -1;
}
