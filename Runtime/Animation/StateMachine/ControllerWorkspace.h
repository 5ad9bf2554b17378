#pragma once

#include <cstdint>

#include "Runtime/Animation/BlendTreeWeights.h"

class AnimationStateMachineMixerPlayable;
class RuntimeBaseAllocator;
struct AnimationClipTable;
struct ControllerConstant;
struct StateMachineConstant;
struct ValueArray;
struct ValueArrayConstant;

// The per-instance records a controller's state machines are evaluated with, besides the memory:
// the play requests and speed a controller is driven by, the per-frame outputs, and the scratch
// sized once per motion set so that a frame of evaluation allocates nothing.

// Event codes of a state in a StateMachineOutput: masks of the behaviour message bits (enter 1,
// exit 2, update 4, move 8, IK 16), or none.
enum StateMachineEventCode : uint32_t
{
    kStateEventEnter = 25,     // enter + move + IK
    kStateEventExit = 26,      // exit + move + IK
    kStateEventUpdate = 28,    // update + move + IK
    kStateEventNone = 128,
};

// State-machine messages the evaluation sends itself, when it passes a selector state.
enum StateMachineSelectorMessage : uint32_t
{
    kStateMachineEnterMessage = 32,
    kStateMachineExitMessage = 64,
};

// m_TransitionType bits of a StateMachineMemory.
enum StateMachineTransitionType : uint32_t
{
    kTransitionTypeStarted = 1,
    kTransitionTypeEntrySelector = 2,
    kTransitionTypeExitSelector = 4,
};

// A play or cross-fade asked of one layer; written by the controller's play calls, read and
// partly consumed by the evaluation (which also uses it to hand a new transition its start time).
struct GotoStateRequest
{
    uint32_t m_StateID = 0;            // a state's full path, path or name id; 0 = none
    float m_NormalizedTime = 0.0f;
    float m_TimeOffset = 0.0f;         // seconds
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    bool m_FixedDuration = false;
};

struct ControllerInput
{
    float m_Speed = 1.0f;
    uint32_t m_LayerCount = 0;
    GotoStateRequest* m_GotoStateRequests = nullptr;   // one per layer
};

// What the evaluation reports behaviours through: the controller playable's behaviour player.
// It also tells whether evaluation may go on after a behaviour callback changed the graph.
class StateMachineBehaviourPlayer
{
public:
    // False once a behaviour callback unbound the controller: the evaluation returns at once.
    virtual bool CanContinue() const = 0;
    // True when behaviours exist and their messages are not suppressed.
    virtual bool WantsStateMachineMessages() const = 0;
    // message: kStateMachineEnterMessage or kStateMachineExitMessage.
    virtual void SendStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message) = 0;

protected:
    ~StateMachineBehaviourPlayer() = default;
};

// One state machine's frame, built by its caller on the stack.
struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const AnimationClipTable* m_Clips = nullptr;           // the controller's clips, for the clip playables
    const BlendTreeClipTable* m_ClipConstants = nullptr;   // the same clips' constants, for durations
    float m_Speed = 1.0f;
    const ValueArray* m_Values = nullptr;                  // the parameters
    const float* m_MotionSetTimingWeights = nullptr;       // one per motion set; null: 1 for set 0, else 0
    GotoStateRequest* m_GotoStateRequest = nullptr;        // the layer's
    int32_t m_FirstEval = 0;                               // the controller memory's m_FirstEval
    StateMachineBehaviourPlayer* m_BehaviourPlayer = nullptr;
    int32_t m_LayerIndex = 0;                              // the layer behaviour messages name
};

// What one frame of a state machine produced.
struct StateMachineOutput
{
    uint32_t m_CurrentStateEvent = kStateEventNone;
    uint32_t m_NextStateEvent = kStateEventNone;
    uint32_t m_TransitionEvent = kStateEventNone;       // 26 when a transition was interrupted
    AnimationStateMachineMixerPlayable* const* m_Mixers = nullptr;   // one per motion set, set by the controller
    uint32_t m_MixerCount = 0;
    bool m_IKOnFeet = false;
    bool m_Interrupted = false;                         // this frame
    bool m_TransitionEnded = false;                     // this frame
    bool m_PoseHeld = false;
};

// The blend-tree scratch of one motion set; capacities are the largest node count of any blend
// tree of the state machine.
struct StateMachineMotionSet
{
    BlendTreeMemory m_BlendTreeMemory;
    BlendTreeOutput* m_BlendTreeOutput = nullptr;
    BlendTreeWorkspace* m_BlendTreeWorkspace = nullptr;
    uint32_t* m_LeafClips = nullptr;   // a state's leaf clip indices while its clips are bound
};

struct StateMachineWorkspace
{
    uint32_t m_MotionSetCount = 0;
    StateMachineMotionSet* m_MotionSets = nullptr;
    uint32_t m_NodeCapacity = 0;
    const ValueArrayConstant* m_Parameters = nullptr;   // the controller's parameter layout
    uint8_t* m_TriggerResetFlags = nullptr;             // the controller workspace's, by bool index
};

struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    uint32_t m_TriggerResetFlagCount = 0;   // one per bool or trigger parameter
    uint8_t* m_TriggerResetFlags = nullptr;  // null when there are none
    uint32_t m_MotionSetCount = 0;           // the largest motion-set count of the state machines
    float* m_MotionSetTimingWeights = nullptr;
};

// Create and destroy pairs; each create answers null (having freed what it made) when the
// allocator runs out, each destroy frees children first and accepts null.
ControllerInput* CreateControllerInput(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator);
StateMachineOutput* CreateStateMachineOutput(RuntimeBaseAllocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeBaseAllocator& allocator);
// The parameter layout and trigger flags are stored in the workspace (both may be null).
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, const ValueArrayConstant* parameters, uint8_t* triggerResetFlags, RuntimeBaseAllocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeBaseAllocator& allocator);
// Per state machine an output and a workspace wired to the shared trigger flags.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator);

// The largest node count of any blend tree of the state machine.
uint32_t GetMaxBlendTreeNodeCount(const StateMachineConstant& constant);

// Clears the consumed-trigger flags; the controller calls it before its state machines run.
void ClearTriggerResetFlags(ControllerWorkspace& workspace);
// Sets every bool or trigger whose reset flag is set to 0; the controller calls it after all its
// state machines ran, so that a trigger a transition consumed reads false from the next frame on.
void ResetConsumedTriggers(const ControllerWorkspace& workspace, ValueArray& values);
