#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/OffsetPtr.h"
#include "Runtime/Animation/Pose/HumanPose.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Math/Vector2f.h"

class RuntimeBaseAllocator;
struct ValueArray;
struct ValueArrayConstant;
namespace anvora::memory { class ChainedAllocator; }

// The compiled animator controller as blob records: layers, the state machines they run, states
// with transitions and blend trees, and the description and defaults of the parameters. Arrays
// are a count and an offset pointer; arrays of records hold offset pointers to them.

enum : uint32_t
{
    kControllerNoIndex = 0xFFFFFFFF,
    kSelectorStateDestination = 30000,   // destinations from here on name selector states
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = 1;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;
};
static_assert(sizeof(ConditionConstant) == 16);

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant> > m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;   // a state, kSelectorStateDestination + a selector state, or kControllerNoIndex
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = 0;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;
};
static_assert(sizeof(TransitionConstant) == 56);

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant> > m_ConditionConstantArray;
};
static_assert(sizeof(SelectorTransitionConstant) == 16);

struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant> > m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;
};
static_assert(sizeof(SelectorStateConstant) == 24);

struct Blend1dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;
};

struct MotionNeighborList
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_NeighborArray;
};

struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};
static_assert(sizeof(Blend2dDataConstant) == 80);

struct BlendDirectDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray;
    bool m_NormalizedBlendValues = false;
};
static_assert(sizeof(BlendDirectDataConstant) == 24);

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = 0;   // 0 one-dimensional, 1-3 two-dimensional kinds, 4 direct
    uint32_t m_BlendEventID = kControllerNoIndex;
    uint32_t m_BlendEventYID = kControllerNoIndex;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;   // positions in the tree's node array
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kControllerNoIndex;   // a clip index, or none
    float m_Duration = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;
};
static_assert(sizeof(BlendTreeNodeConstant) == 64);

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant> > m_NodeArray;
};

// How older controllers numbered the clips of a state's blend trees; kept only while reading.
struct LeafInfoConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_TransitionConstantArray;
    uint32_t m_BlendTreeConstantIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;   // positions in m_BlendTreeConstantArray
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant> > m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    uint32_t m_TimeParamID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};
static_assert(sizeof(StateConstant) == 96);

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant> > m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateConstantCount = 0;
    OffsetPtr<OffsetPtr<SelectorStateConstant> > m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_SynchronizedLayerCount = 0;
};
static_assert(sizeof(StateMachineConstant) == 56);

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;   // position in the controller's m_StateMachineArray
    uint32_t m_StateMachineSynchronizedLayerIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;   // 1 additive
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;
};
static_assert(sizeof(LayerConstant) == 48);

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant> > m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant> > m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    // The stored form, for the stream serializers; every missing record is made in the
    // serializer's blob allocator (its user data), by the writer too.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(ControllerConstant) == 48);

// True when every index the state-machine and blend-tree evaluation follows stays in range:
// layers' state machines, default states, transition and selector destinations, blend-tree
// indices, child indices and the blend data they weight.
bool IsControllerConstantValid(const ControllerConstant& constant);

// A controller's "m_ControllerSize" (the constant's blob size) and "m_Controller". A controller
// without a constant is first given an empty one (on read and on write), made after reserving the
// recorded size in one block; a read that finds corrupt data or a constant that is not valid
// leaves an empty constant, with an error.
template<class TransferFunction>
void TransferControllerConstant(TransferFunction& transfer, uint32_t& size, ControllerConstant*& constant, anvora::memory::ChainedAllocator& allocator);

// Teardown of constant records made one by one through allocator at run time (a loaded blob is
// freed only as a whole). Each frees what it lists before the record itself; null does nothing.
// A node: its child indices, its 1D, 2D and direct data with their arrays and neighbour lists.
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, RuntimeBaseAllocator& allocator);
// Every node, the node array, the record.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator);
// The transition, blend-tree index and blend-tree arrays (not the records they point to).
void DestroyStateConstant(StateConstant* state, RuntimeBaseAllocator& allocator);
// The state, any-state transition and selector arrays (not the records they point to).
void DestroyStateMachineConstant(StateMachineConstant* machine, RuntimeBaseAllocator& allocator);
// The layer and state-machine arrays.
void DestroyControllerConstantShell(ControllerConstant* constant, RuntimeBaseAllocator& allocator);
// The one-layer constant an animator builds to play a single motion: the blend tree of state 0
// of state machine 0, that state, that state machine, layer 0, the default values, the value
// description, then the shell. Missing pieces are skipped.
void DestroyRuntimeControllerConstant(ControllerConstant* constant, RuntimeBaseAllocator& allocator);
