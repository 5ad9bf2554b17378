#pragma once

#include <cstdint>

#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/Xform.h"

class RuntimeBaseAllocator;
struct ControllerConstant;
struct StateMachineConstant;

// Per-instance evaluation state of an animator, kept as position-independent records so that a
// copy of one is a single block: the avatar's root and feet, and per controller its state
// machines, layer weights and values. The copies live only in process memory.

struct AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    Float4 m_Pivot = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
    bool m_ForceEvaluate = false;   // the animator evaluates once although culled; not stored

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_AvatarX, "m_AvatarX");
        TransferBlobField(transfer, m_LeftFootX, "m_LeftFootX");
        TransferBlobField(transfer, m_RightFootX, "m_RightFootX");
        TransferBlobField(transfer, m_Pivot, "m_Pivot");
        TransferBlobField(transfer, m_PivotWeight, "m_PivotWeight");
        TransferBlobField(transfer, m_FirstEval, "m_FirstEval");
        TransferBlobField(transfer, m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
    }
};
static_assert(sizeof(AvatarMemory) == 176 && alignof(AvatarMemory) == 16);

struct StateMachineMemory
{
    uint32_t m_SynchronizedLayerCount = 0;
    OffsetPtr<float> m_SynchronizedLayerAutoWeightArray;   // null when the count is 0
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    uint32_t m_InterruptedStateIndex = 0;
    int32_t m_TransitionIndex = 0;
    int32_t m_TransitionSourceStateIndex = 0;
    uint32_t m_TransitionType = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_InterruptedStatePreviousTime = 0.0f;
    float m_ExitStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_NextStateBaseDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_InterruptedStateDuration = 0.0f;
    float m_CurrentStateSpeedModifier = 0.0f;
    float m_NextStateSpeedModifier = 0.0f;
    float m_ExitStateSpeedModifier = 0.0f;
    float m_InterruptedStateSpeedModifier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    bool m_CleanAfterTransition = false;
    bool m_ResetPlayableGraph = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(StateMachineMemory) == 120);

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory> > m_StateMachineMemory;   // one memory per state machine
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    int32_t m_FirstEval = 0;
    bool m_InPlayback = false;   // restored from a recorded frame

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBlobField(transfer, m_StateMachineCount, "m_StateMachineCount");
        TransferBlobArrayField(transfer, m_StateMachineCount, m_StateMachineMemory, "m_StateMachineMemory");
        TransferBlobField(transfer, m_LayerCount, "m_LayerCount");
        TransferBlobArrayField(transfer, m_LayerCount, m_LayerWeights, "m_LayerWeights");
        TransferOffsetPtrField(transfer, m_Values, "m_Values");
        TransferBlobField(transfer, m_FirstEval, "m_FirstEval");
        TransferBlobField(transfer, m_InPlayback, "m_InPlayback");
    }
};
static_assert(sizeof(ControllerMemory) == 48);

// A copy of source and everything it points to as one block of size bytes (alignment 16) from
// destination; null when destination cannot hold it. size is set either way, so a caller can
// retry with a block of that size, or restore in place into one it already has.
ControllerMemory* CloneControllerMemory(const ControllerMemory& source, RuntimeBaseAllocator& destination, uint64_t& size);
AvatarMemory* CloneAvatarMemory(const AvatarMemory& source, RuntimeBaseAllocator& destination, uint64_t& size);
// The same copy written straight into the caller's block of blockSize bytes (aligned to 16),
// allocating nothing: the block itself when the copy fits, else null with the block's bytes
// undefined. size is set either way. source must not lie in the block.
ControllerMemory* CloneControllerMemoryInto(const ControllerMemory& source, void* block, uint64_t blockSize, uint64_t& size);

// The per-instance memory of a controller, made record by record from allocator: a memory per
// state machine, the layers' default weights and the parameters' default values. Null when the
// allocator runs out (nothing is left allocated then). Destroy frees what create made (not a
// one-block clone, which is freed as one block) and accepts null.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator);
// Idle in the machine's default state, no transition, with a zeroed auto weight per motion set.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator);

template<class TransferFunction>
void StateMachineMemory::Transfer(TransferFunction& transfer)
{
    TransferBlobField(transfer, m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
    TransferBlobArrayField(transfer, m_SynchronizedLayerCount, m_SynchronizedLayerAutoWeightArray, "m_SynchronizedLayerAutoWeightArray");
    TransferBlobField(transfer, m_CurrentStateIndex, "m_CurrentStateIndex");
    TransferBlobField(transfer, m_NextStateIndex, "m_NextStateIndex");
    TransferBlobField(transfer, m_ExitStateIndex, "m_ExitStateIndex");
    TransferBlobField(transfer, m_InterruptedStateIndex, "m_InterruptedStateIndex");
    TransferBlobField(transfer, m_TransitionIndex, "m_TransitionIndex");
    TransferBlobField(transfer, m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
    TransferBlobField(transfer, m_TransitionType, "m_TransitionType");
    TransferBlobField(transfer, m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
    TransferBlobField(transfer, m_NextStatePreviousTime, "m_NextStatePreviousTime");
    TransferBlobField(transfer, m_InterruptedStatePreviousTime, "m_InterruptedStatePreviousTime");
    TransferBlobField(transfer, m_ExitStatePreviousTime, "m_ExitStatePreviousTime");
    TransferBlobField(transfer, m_CurrentStateDuration, "m_CurrentStateDuration");
    TransferBlobField(transfer, m_NextStateDuration, "m_NextStateDuration");
    TransferBlobField(transfer, m_NextStateBaseDuration, "m_NextStateBaseDuration");
    TransferBlobField(transfer, m_ExitStateDuration, "m_ExitStateDuration");
    TransferBlobField(transfer, m_InterruptedStateDuration, "m_InterruptedStateDuration");
    TransferBlobField(transfer, m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
    TransferBlobField(transfer, m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
    TransferBlobField(transfer, m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
    TransferBlobField(transfer, m_InterruptedStateSpeedModifier, "m_InterruptedStateSpeedModifier");
    TransferBlobField(transfer, m_TransitionStartTime, "m_TransitionStartTime");
    TransferBlobField(transfer, m_TransitionTime, "m_TransitionTime");
    TransferBlobField(transfer, m_TransitionDuration, "m_TransitionDuration");
    TransferBlobField(transfer, m_TransitionOffset, "m_TransitionOffset");
    TransferBlobField(transfer, m_InInterruptedTransition, "m_InInterruptedTransition");
    TransferBlobField(transfer, m_InTransition, "m_InTransition");
    TransferBlobField(transfer, m_InDynamicTransition, "m_InDynamicTransition");
    TransferBlobField(transfer, m_ActiveGotoState, "m_ActiveGotoState");
    TransferBlobField(transfer, m_FixedTransition, "m_FixedTransition");
    TransferBlobField(transfer, m_CleanAfterTransition, "m_CleanAfterTransition");
    TransferBlobField(transfer, m_ResetPlayableGraph, "m_ResetPlayableGraph");
}
