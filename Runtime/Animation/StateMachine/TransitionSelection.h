#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/OffsetPtr.h"

struct ConditionConstant;
struct SelectorTransitionConstant;
struct StateMachineConstant;
struct StateMachineInput;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;
struct TransitionConstant;
struct ValueArray;
struct ValueArrayConstant;

// How a state machine leaves a state: conditions on the controller's parameters, exit times,
// selector states on the way to the destination, and the triggers a started transition uses up.

enum ConditionMode : uint32_t
{
    kConditionIf = 1,         // a bool or trigger is set
    kConditionIfNot = 2,      // a bool is clear
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,     // ints only
    kConditionNotEqual = 7,   // ints only
};

// The state a list of transitions is tried from, as the evaluation sees it this frame.
struct TransitionStateInfo
{
    const ValueArray* m_Values = nullptr;   // the parameters
    float m_Time = 0.0f;                    // normalized time now
    float m_PreviousTime = 0.0f;            // normalized time at the previous frame
    float m_Speed = 1.0f;                   // the slot's speed modifier; its sign gives the direction
};

struct TransitionResult
{
    bool m_Pass = false;
    float m_Offset = 0.0f;   // how far past its exit time the state ran, in normalized time; 0 unless passed
};

// False for an unknown mode or a parameter id the layout does not hold.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters, const ValueArray* values);
// A transition with neither conditions nor an exit time never passes.
TransitionResult EvaluateTransition(const TransitionConstant& transition, const TransitionStateInfo& info, const ValueArrayConstant* parameters);
// True when every condition holds (none means true).
bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant* parameters, const ValueArray* values);
// Sets the reset flag (by bool index) of every trigger that a mode-1 condition tests; the
// controller clears flagged triggers after all its state machines ran. Null flags do nothing.
void ConsumeTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* parameters, uint8_t* resetFlags);

// The state a destination leads to through selector states (ORing their kinds into
// m_TransitionType and telling the behaviours); state 0 when a selector lets nothing pass, for a
// destination of none, or when a behaviour stopped the evaluation.
uint32_t ResolveDestinationState(const StateMachineConstant& machine, uint32_t destination, const StateMachineInput& input, StateMachineMemory& memory, StateMachineWorkspace& workspace);

// Tries transitions [0, count) of a list in order and starts the first that passes, unless it
// leads back to the current state without leave to (and no transition runs). result keeps the
// last transition evaluated. sourceIndex is the list's state, -1 for the any-state list. True when
// a transition was started and the evaluation may go on.
bool TryTransitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, const TransitionStateInfo& info, TransitionResult& result, const StateMachineConstant& machine,
    const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace, int32_t sourceIndex);

// The running transition, null when none runs (or its index is out of range).
const TransitionConstant* GetActiveTransition(const StateMachineConstant& machine, const StateMachineMemory& memory);

enum TransitionSourceKind : int32_t
{
    kTransitionFromAnyState = 0,
    kTransitionFromCurrentState = 1,
    kTransitionFromOtherState = 2,
};
// The search pass in which a running transition's own list is tried, -1 when it is not searched.
int32_t InterruptionSourceOrder(int32_t interruptionSource, TransitionSourceKind kind);

// The first state whose full path, path or name id is id; -1 when none.
int32_t FindStateIndex(const StateMachineConstant& machine, uint32_t id);
