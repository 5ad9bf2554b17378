#pragma once

#include <cstdint>

class AnimationStateMachineMixerPlayable;
struct BlendTreeConstant;
struct StateConstant;
struct StateMachineConstant;
struct StateMachineInput;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;

// One frame of a controller state machine: which state plays, transitions started, advanced,
// interrupted and ended, state times stepped, and the weights of the state-machine mixers in the
// output (one per motion set; the evaluation also runs without them, on the memory alone).
//
// The controller playable drives it once per frame and state machine:
//   ClearTriggerResetFlags; per state machine build a StateMachineInput (its layer's play request,
//   timing weights, parameters, behaviour player), give the output its mixers, EvaluateStateMachine,
//   stop when StateMachineShouldStop; then ResetConsumedTriggers (ControllerWorkspace.h).
// Records come from ControllerWorkspace.h and CreateControllerMemory; nothing here allocates.

// The whole step. Without a behaviour player only the current state advances and play requests
// start; transitions are searched, advanced and ended only with one.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);

// The reduced step used while the graph is built: binds and advances the current state only and
// sets the auto weights from its motions.
void EvaluateStateMachineCurrentState(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);

// True when a behaviour callback unbound the controller; the controller then stops its pass.
bool StateMachineShouldStop(const StateMachineInput& input);

enum StateMachineSlot : int32_t
{
    kNextStateSlot = 0,
    kCurrentStateSlot = 1,
};

// Steps one slot's state: its motions weighted, speed, duration and time; jump starts the next
// state at its stored time plus the play request's offset.
void AdvanceState(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
    StateMachineSlot slot, bool jump);
// Hands the slot's state's clips to that slot's blend tree of every mixer.
void SetupStateMotions(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
    StateMachineSlot slot);
// Inputs of non-zero weight of the slot's blend tree; the current slot of an interrupted
// transition (a held pose) counts as 1.
int32_t CountActiveMotions(const AnimationStateMachineMixerPlayable* mixer, StateMachineSlot slot, const StateMachineMemory& memory);
// Runs the transition completion on every mixer that the previous frame's ended transition left.
void CleanAfterTransition(StateMachineOutput& output, StateMachineMemory& memory);

// The blend tree a state plays for a motion set; null when it has none there.
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet);
// Clip inputs a blend-tree playable needs to play every state of the machine for a motion set:
// the largest leaf count of those trees.
uint32_t GetMaxMotionSetLeafCount(const StateMachineConstant& machine, uint32_t motionSet);
