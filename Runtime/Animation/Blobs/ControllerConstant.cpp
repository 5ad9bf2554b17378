#include "Runtime/Animation/Blobs/ControllerConstant.h"

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// Every stored record takes at least one 4-byte value.
const uint64_t kMinimumStoredRecordSize = 4;

// An array of offset pointers to records of type R, each stored inline as "data" "OffsetPtr" of
// typeName and transferred by body; missing records are made with R's defaults.
template<class R, class TransferFunction, class Body>
void TransferRecordArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<OffsetPtr<R> >& array, const char* name, const char* typeName, int32_t version, Body&& body)
{
    TransferStreamArray(transfer, count, array, name, kMinimumStoredRecordSize, 8, [](OffsetPtr<R>&) {}, [&](OffsetPtr<R>& slot) {
        TransferStreamOffsetPtr(transfer, slot, "data", typeName, version, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<R>(allocator, alignof(R)); }, body);
    });
}

template<class R, class TransferFunction, class Body>
void TransferRecordField(TransferFunction& transfer, OffsetPtr<R>& pointer, const char* name, const char* typeName, Body&& body)
{
    TransferStreamOffsetPtr(transfer, pointer, name, typeName, 1, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<R>(allocator, alignof(R)); }, body);
}

template<class TransferFunction>
void TransferConditions(TransferFunction& transfer, uint32_t& count, OffsetPtr<OffsetPtr<ConditionConstant> >& conditions)
{
    TransferRecordArray(transfer, count, conditions, "m_ConditionConstantArray", "ConditionConstant", 1, [&](ConditionConstant& condition) {
        transfer.Transfer(condition.m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(condition.m_EventID, "m_EventID");
        transfer.Transfer(condition.m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(condition.m_ExitTime, "m_ExitTime");
    });
}

template<class TransferFunction>
void TransferTransitions(TransferFunction& transfer, uint32_t& count, OffsetPtr<OffsetPtr<TransitionConstant> >& transitions, const char* name)
{
    TransferRecordArray(transfer, count, transitions, name, "TransitionConstant", 1, [&](TransitionConstant& transition) {
        TransferConditions(transfer, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
        transfer.Transfer(transition.m_DestinationState, "m_DestinationState");
        transfer.Transfer(transition.m_FullPathID, "m_FullPathID");
        transfer.Transfer(transition.m_ID, "m_ID");
        transfer.Transfer(transition.m_UserID, "m_UserID");
        transfer.Transfer(transition.m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(transition.m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(transition.m_ExitTime, "m_ExitTime");
        transfer.Transfer(transition.m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(transition.m_HasFixedDuration, "m_HasFixedDuration");
        transfer.Align();
        transfer.Transfer(transition.m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(transition.m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(transition.m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.Align();
    });
}

template<class TransferFunction>
void TransferBlend2dData(TransferFunction& transfer, Blend2dDataConstant& data)
{
    TransferStoredArray<Vector2f>(transfer, data.m_ChildPositionCount, data.m_ChildPositionArray, "m_ChildPositionArray", kStoredVectorMetaFlags, Vector2f(0.0f, 0.0f));
    TransferStoredArray<float>(transfer, data.m_ChildMagnitudeCount, data.m_ChildMagnitudeArray, "m_ChildMagnitudeArray", 0, 0.0f);
    TransferStoredArray<Vector2f>(transfer, data.m_ChildPairVectorCount, data.m_ChildPairVectorArray, "m_ChildPairVectorArray", kStoredVectorMetaFlags, Vector2f(0.0f, 0.0f));
    TransferStoredArray<float>(transfer, data.m_ChildPairAvgMagInvCount, data.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray", 0, 0.0f);
    TransferStreamArray(transfer, data.m_ChildNeighborListCount, data.m_ChildNeighborListArray, "m_ChildNeighborListArray", 4, 8, [](MotionNeighborList&) {},
        [&](MotionNeighborList& list) {
            TransferStreamRecord(transfer, "data", "MotionNeighborList", &list, 1,
                [&] { TransferStoredArray<uint32_t>(transfer, list.m_Count, list.m_NeighborArray, "m_NeighborArray", 0, 0u); });
        });
}

template<class TransferFunction>
void TransferBlendTreeNode(TransferFunction& transfer, BlendTreeNodeConstant& node)
{
    transfer.Transfer(node.m_BlendType, "m_BlendType");
    transfer.Transfer(node.m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(node.m_BlendEventYID, "m_BlendEventYID");
    TransferStoredArray<uint32_t>(transfer, node.m_ChildCount, node.m_ChildIndices, "m_ChildIndices", 0, 0u);
    TransferRecordField(transfer, node.m_Blend1dData, "m_Blend1dData", "Blend1dDataConstant",
        [&](Blend1dDataConstant& data) { TransferStoredArray<float>(transfer, data.m_ChildCount, data.m_ChildThresholdArray, "m_ChildThresholdArray", 0, 0.0f); });
    TransferRecordField(transfer, node.m_Blend2dData, "m_Blend2dData", "Blend2dDataConstant", [&](Blend2dDataConstant& data) { TransferBlend2dData(transfer, data); });
    TransferRecordField(transfer, node.m_BlendDirectData, "m_BlendDirectData", "BlendDirectDataConstant", [&](BlendDirectDataConstant& data) {
        TransferStoredArray<uint32_t>(transfer, data.m_ChildCount, data.m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray", 0, 0u);
        transfer.Transfer(data.m_NormalizedBlendValues, "m_NormalizedBlendValues");
        transfer.Align();
    });
    transfer.Transfer(node.m_ClipID, "m_ClipID");
    transfer.Transfer(node.m_Duration, "m_Duration");
    transfer.Transfer(node.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(node.m_Mirror, "m_Mirror");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Nodes of version 1 kept their thresholds on the node itself.
        if (transfer.IsStoredVersion(1))
        {
            if (node.m_Blend1dData.IsNull())
            {
                if (RuntimeBaseAllocator* allocator = GetStreamBlobAllocator(transfer))
                    node.m_Blend1dData.Set(NewRuntimeRecord<Blend1dDataConstant>(*allocator, 8));
            }
            if (Blend1dDataConstant* data = node.m_Blend1dData.Get())
                TransferStoredArray<float>(transfer, data->m_ChildCount, data->m_ChildThresholdArray, "m_ChildThresholdArray", 0, 0.0f);
        }
    }
}

// Older states numbered their blend-tree clips per leaf-info record: a stored clip id found at
// position b of record k becomes that record's index offset plus b (the last match wins).
void RenumberLeafClips(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount)
{
    for (uint32_t tree = 0; tree < state.m_BlendTreeCount; ++tree)
    {
        BlendTreeConstant* blendTree = state.m_BlendTreeConstantArray[tree].Get();
        for (uint32_t n = 0; blendTree != nullptr && n < blendTree->m_NodeCount; ++n)
        {
            BlendTreeNodeConstant* node = blendTree->m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            const uint32_t oldID = node->m_ClipID;
            for (uint32_t k = 0; k < leafCount; ++k)
            {
                for (uint32_t b = 0; b < leaves[k].m_Count; ++b)
                {
                    if (leaves[k].m_IDArray[b] == oldID)
                        node->m_ClipID = leaves[k].m_IndexOffset + b;
                }
            }
        }
    }
}

template<class TransferFunction>
void TransferState(TransferFunction& transfer, StateConstant& state)
{
    TransferTransitions(transfer, state.m_TransitionConstantCount, state.m_TransitionConstantArray, "m_TransitionConstantArray");
    TransferStoredArray<int32_t>(transfer, state.m_BlendTreeConstantIndexCount, state.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray", 0, int32_t(0));
    TransferRecordArray(transfer, state.m_BlendTreeCount, state.m_BlendTreeConstantArray, "m_BlendTreeConstantArray", "BlendTreeConstant", 1, [&](BlendTreeConstant& tree) {
        TransferRecordArray(transfer, tree.m_NodeCount, tree.m_NodeArray, "m_NodeArray", "BlendTreeNodeConstant", 2,
            [&](BlendTreeNodeConstant& node) { TransferBlendTreeNode(transfer, node); });
    });
    transfer.Transfer(state.m_NameID, "m_NameID");
    transfer.Transfer(state.m_PathID, "m_PathID");
    transfer.Transfer(state.m_FullPathID, "m_FullPathID");
    transfer.Transfer(state.m_TagID, "m_TagID");
    transfer.Transfer(state.m_SpeedParamID, "m_SpeedParamID");
    transfer.Transfer(state.m_MirrorParamID, "m_MirrorParamID");
    transfer.Transfer(state.m_CycleOffsetParamID, "m_CycleOffsetParamID");
    transfer.Transfer(state.m_TimeParamID, "m_TimeParamID");
    transfer.Transfer(state.m_Speed, "m_Speed");
    transfer.Transfer(state.m_CycleOffset, "m_CycleOffset");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
            state.m_CycleOffset = 0.0f;
    }
    transfer.Transfer(state.m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(state.m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(state.m_Loop, "m_Loop");
    transfer.Transfer(state.m_Mirror, "m_Mirror");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(2))
        {
            uint32_t leafCount = 0;
            OffsetPtr<LeafInfoConstant> leaves;
            TransferStreamArray(transfer, leafCount, leaves, "m_LeafInfoArray", 8, 8, [](LeafInfoConstant&) {}, [&](LeafInfoConstant& leaf) {
                TransferStreamRecord(transfer, "data", "LeafInfoConstant", &leaf, 1, [&] {
                    TransferStoredArray<uint32_t>(transfer, leaf.m_Count, leaf.m_IDArray, "m_IDArray", 0, 0u);
                    transfer.Transfer(leaf.m_IndexOffset, "m_IndexOffset");
                });
            });
            if (leafCount != 0)
                RenumberLeafClips(state, leaves.Get(), leafCount);
        }
    }
}

template<class TransferFunction>
void TransferStateMachine(TransferFunction& transfer, StateMachineConstant& machine)
{
    TransferRecordArray(transfer, machine.m_StateConstantCount, machine.m_StateConstantArray, "m_StateConstantArray", "StateConstant", 3,
        [&](StateConstant& state) { TransferState(transfer, state); });
    TransferTransitions(transfer, machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray");
    TransferRecordArray(transfer, machine.m_SelectorStateConstantCount, machine.m_SelectorStateConstantArray, "m_SelectorStateConstantArray", "SelectorStateConstant", 1,
        [&](SelectorStateConstant& selector) {
            TransferRecordArray(transfer, selector.m_TransitionConstantCount, selector.m_TransitionConstantArray, "m_TransitionConstantArray", "SelectorTransitionConstant", 1,
                [&](SelectorTransitionConstant& transition) {
                    transfer.Transfer(transition.m_Destination, "m_Destination");
                    TransferConditions(transfer, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
                });
            transfer.Transfer(selector.m_FullPathID, "m_FullPathID");
            transfer.Transfer(selector.m_IsEntry, "m_IsEntry");
            transfer.Align();
        });
    transfer.Transfer(machine.m_DefaultState, "m_DefaultState");
    transfer.Transfer(machine.m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
}

template<class TransferFunction>
void TransferLayer(TransferFunction& transfer, LayerConstant& layer)
{
    transfer.Transfer(layer.m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(layer.m_StateMachineSynchronizedLayerIndex, "m_StateMachineSynchronizedLayerIndex");
    TransferStreamRecord(transfer, "m_BodyMask", "HumanPoseMask", &layer.m_BodyMask, 1, [&] {
        transfer.Transfer(layer.m_BodyMask.word0, "word0");
        transfer.Transfer(layer.m_BodyMask.word1, "word1");
        transfer.Transfer(layer.m_BodyMask.word2, "word2");
    });
    TransferRecordField(transfer, layer.m_SkeletonMask, "m_SkeletonMask", "SkeletonMask", [&](SkeletonMask& mask) { TransferSkeletonMaskStream(transfer, mask); });
    transfer.Transfer(layer.m_Binding, "m_Binding");
    transfer.Transfer(layer.m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(layer.m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(layer.m_IKPass, "m_IKPass");
    transfer.Transfer(layer.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

bool IsDestinationValid(uint32_t destination, const StateMachineConstant& machine)
{
    if (destination == kControllerNoIndex)
        return true;
    if (destination >= kSelectorStateDestination)
        return destination - kSelectorStateDestination < machine.m_SelectorStateConstantCount;
    return destination < machine.m_StateConstantCount;
}

template<class R>
bool RecordsPresent(uint32_t count, const OffsetPtr<OffsetPtr<R> >& array)
{
    if (count == 0)
        return true;
    if (array.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (array[i].IsNull())
            return false;
    }
    return true;
}

bool AreTransitionsValid(uint32_t count, const OffsetPtr<OffsetPtr<TransitionConstant> >& transitions, const StateMachineConstant& machine)
{
    if (!RecordsPresent(count, transitions))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *transitions[i];
        if (!IsDestinationValid(transition.m_DestinationState, machine) || !RecordsPresent(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray))
            return false;
    }
    return true;
}

// The freeform kinds also read a pair record per ordered pair of children, a neighbour list per
// child (neighbours being children), and, when directional, a magnitude per child.
bool IsFreeformDataValid(const Blend2dDataConstant& data, uint32_t children, bool directional)
{
    const uint64_t pairs = uint64_t(children) * children;
    if (data.m_ChildPairVectorCount < pairs || data.m_ChildPairAvgMagInvCount < pairs || data.m_ChildNeighborListCount < children)
        return false;
    if (directional && data.m_ChildMagnitudeCount < children)
        return false;
    for (uint32_t i = 0; i < children; ++i)
    {
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        if (list.m_Count != 0 && list.m_NeighborArray.IsNull())
            return false;
        for (uint32_t k = 0; k < list.m_Count; ++k)
        {
            if (list.m_NeighborArray[k] >= children)
                return false;
        }
    }
    return true;
}

// Each node's children lie in the tree, and its blend data holds a value per child.
bool IsBlendTreeValid(const BlendTreeConstant& tree)
{
    if (!RecordsPresent(tree.m_NodeCount, tree.m_NodeArray))
        return false;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        if (node.m_ChildCount != 0 && node.m_ChildIndices.IsNull())
            return false;
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
        {
            if (node.m_ChildIndices[c] >= tree.m_NodeCount)
                return false;
        }
        if (node.m_ChildCount == 0)
            continue;
        const Blend1dDataConstant* blend1d = node.m_Blend1dData.Get();
        const Blend2dDataConstant* blend2d = node.m_Blend2dData.Get();
        const BlendDirectDataConstant* direct = node.m_BlendDirectData.Get();
        if (node.m_BlendType == 0 && (blend1d == nullptr || blend1d->m_ChildCount < node.m_ChildCount))
            return false;
        if (node.m_BlendType >= 1 && node.m_BlendType <= 3 && (blend2d == nullptr || blend2d->m_ChildPositionCount < node.m_ChildCount))
            return false;
        if ((node.m_BlendType == 2 || node.m_BlendType == 3) && !IsFreeformDataValid(*blend2d, node.m_ChildCount, node.m_BlendType == 2))
            return false;
        if (node.m_BlendType == 4 && (direct == nullptr || direct->m_ChildCount < node.m_ChildCount))
            return false;
    }
    return true;
}

bool IsStateValid(const StateConstant& state, const StateMachineConstant& machine)
{
    if (!AreTransitionsValid(state.m_TransitionConstantCount, state.m_TransitionConstantArray, machine) || !RecordsPresent(state.m_BlendTreeCount, state.m_BlendTreeConstantArray))
        return false;
    if (state.m_BlendTreeConstantIndexCount != 0 && state.m_BlendTreeConstantIndexArray.IsNull())
        return false;
    for (uint32_t i = 0; i < state.m_BlendTreeConstantIndexCount; ++i)
    {
        const int32_t index = state.m_BlendTreeConstantIndexArray[i];
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state.m_BlendTreeCount))
            return false;
    }
    for (uint32_t i = 0; i < state.m_BlendTreeCount; ++i)
    {
        if (!IsBlendTreeValid(*state.m_BlendTreeConstantArray[i]))
            return false;
    }
    return true;
}

bool IsStateMachineValid(const StateMachineConstant& machine)
{
    if (!RecordsPresent(machine.m_StateConstantCount, machine.m_StateConstantArray) || !RecordsPresent(machine.m_SelectorStateConstantCount, machine.m_SelectorStateConstantArray))
        return false;
    if (machine.m_StateConstantCount != 0 && machine.m_DefaultState >= machine.m_StateConstantCount)
        return false;
    for (uint32_t i = 0; i < machine.m_StateConstantCount; ++i)
    {
        if (!IsStateValid(*machine.m_StateConstantArray[i], machine))
            return false;
    }
    if (!AreTransitionsValid(machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray, machine))
        return false;
    for (uint32_t i = 0; i < machine.m_SelectorStateConstantCount; ++i)
    {
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[i];
        if (!RecordsPresent(selector.m_TransitionConstantCount, selector.m_TransitionConstantArray))
            return false;
        for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (!IsDestinationValid(transition.m_Destination, machine) || !RecordsPresent(transition.m_ConditionConstantCount, transition.m_ConditionConstantArray))
                return false;
        }
    }
    return true;
}
}

bool IsControllerConstantValid(const ControllerConstant& constant)
{
    if (!RecordsPresent(constant.m_LayerCount, constant.m_LayerArray) || !RecordsPresent(constant.m_StateMachineCount, constant.m_StateMachineArray))
        return false;
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        if (constant.m_LayerArray[i]->m_StateMachineIndex >= constant.m_StateMachineCount)
            return false;
    }
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        if (!IsStateMachineValid(*constant.m_StateMachineArray[i]))
            return false;
    }
    return true;
}

namespace
{
template<class T>
void DeallocateArray(OffsetPtr<T>& array, RuntimeBaseAllocator& allocator)
{
    if (!array.IsNull())
        allocator.Deallocate(array.Get());
}

// The record that slot index of a slot array points to, or null.
template<class T>
T* SlotRecord(uint32_t count, const OffsetPtr<OffsetPtr<T> >& slots, uint32_t index)
{
    return index < count && !slots.IsNull() ? slots[index].Get() : nullptr;
}
}

void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, RuntimeBaseAllocator& allocator)
{
    if (node == nullptr)
        return;
    DeallocateArray(node->m_ChildIndices, allocator);
    if (Blend1dDataConstant* blend1d = node->m_Blend1dData.Get())
        DeleteRuntimeArrayRecord(blend1d, &Blend1dDataConstant::m_ChildThresholdArray, allocator);
    if (Blend2dDataConstant* blend2d = node->m_Blend2dData.Get())
    {
        DeallocateArray(blend2d->m_ChildPositionArray, allocator);
        DeallocateArray(blend2d->m_ChildMagnitudeArray, allocator);
        DeallocateArray(blend2d->m_ChildPairVectorArray, allocator);
        DeallocateArray(blend2d->m_ChildPairAvgMagInvArray, allocator);
        for (uint32_t i = 0; i < blend2d->m_ChildNeighborListCount && !blend2d->m_ChildNeighborListArray.IsNull(); ++i)
            DeallocateArray(blend2d->m_ChildNeighborListArray[i].m_NeighborArray, allocator);
        DeallocateArray(blend2d->m_ChildNeighborListArray, allocator);
        allocator.Deallocate(blend2d);
    }
    if (BlendDirectDataConstant* direct = node->m_BlendDirectData.Get())
        DeleteRuntimeArrayRecord(direct, &BlendDirectDataConstant::m_ChildBlendEventIDArray, allocator);
    allocator.Deallocate(node);
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator)
{
    if (tree == nullptr)
        return;
    for (uint32_t i = 0; i < tree->m_NodeCount; ++i)
        DestroyBlendTreeNodeConstant(SlotRecord(tree->m_NodeCount, tree->m_NodeArray, i), allocator);
    DeleteRuntimeArrayRecord(tree, &BlendTreeConstant::m_NodeArray, allocator);
}

void DestroyStateConstant(StateConstant* state, RuntimeBaseAllocator& allocator)
{
    if (state == nullptr)
        return;
    DeallocateArray(state->m_TransitionConstantArray, allocator);
    DeallocateArray(state->m_BlendTreeConstantIndexArray, allocator);
    DeleteRuntimeArrayRecord(state, &StateConstant::m_BlendTreeConstantArray, allocator);
}

void DestroyStateMachineConstant(StateMachineConstant* machine, RuntimeBaseAllocator& allocator)
{
    if (machine == nullptr)
        return;
    DeallocateArray(machine->m_StateConstantArray, allocator);
    DeallocateArray(machine->m_AnyStateTransitionConstantArray, allocator);
    DeleteRuntimeArrayRecord(machine, &StateMachineConstant::m_SelectorStateConstantArray, allocator);
}

void DestroyControllerConstantShell(ControllerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    DeallocateArray(constant->m_LayerArray, allocator);
    DeleteRuntimeArrayRecord(constant, &ControllerConstant::m_StateMachineArray, allocator);
}

void DestroyRuntimeControllerConstant(ControllerConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    StateMachineConstant* machine = SlotRecord(constant->m_StateMachineCount, constant->m_StateMachineArray, 0);
    StateConstant* state = machine != nullptr ? SlotRecord(machine->m_StateConstantCount, machine->m_StateConstantArray, 0) : nullptr;
    if (state != nullptr)
        DestroyBlendTreeConstant(SlotRecord(state->m_BlendTreeCount, state->m_BlendTreeConstantArray, 0), allocator);
    DestroyStateConstant(state, allocator);
    DestroyStateMachineConstant(machine, allocator);
    if (LayerConstant* layer = SlotRecord(constant->m_LayerCount, constant->m_LayerArray, 0))
        allocator.Deallocate(layer);
    DestroyValueArray(constant->m_DefaultValues.Get(), allocator);
    DestroyValueArrayConstant(constant->m_Values.Get(), allocator);
    DestroyControllerConstantShell(constant, allocator);
}

template<class TransferFunction>
void ControllerConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        TransferRecordArray(transfer, m_LayerCount, m_LayerArray, "m_LayerArray", "LayerConstant", 1, [&](LayerConstant& layer) { TransferLayer(transfer, layer); });
        TransferRecordArray(transfer, m_StateMachineCount, m_StateMachineArray, "m_StateMachineArray", "StateMachineConstant", 1,
            [&](StateMachineConstant& machine) { TransferStateMachine(transfer, machine); });
        TransferRecordField(transfer, m_Values, "m_Values", "ValueArrayConstant", [&](ValueArrayConstant& values) { TransferValueArrayConstantStream(transfer, values); });
        TransferRecordField(transfer, m_DefaultValues, "m_DefaultValues", "ValueArray", [&](ValueArray& values) { TransferValueArrayStream(transfer, values); });
    }
}

template<class TransferFunction>
void TransferControllerConstant(TransferFunction& transfer, uint32_t& size, ControllerConstant*& constant, anvora::memory::ChainedAllocator& allocator)
{
    transfer.Transfer(size, "m_ControllerSize");
    TransferBlobRoot(transfer, constant, size, "m_Controller", allocator, [](RuntimeBaseAllocator& blob) { return NewRuntimeRecord<ControllerConstant>(blob, 8); },
        IsControllerConstantValid, "A controller constant");
}

template void TransferControllerConstant(BinaryStreamRead&, uint32_t&, ControllerConstant*&, anvora::memory::ChainedAllocator&);
template void TransferControllerConstant(BinaryStreamWrite&, uint32_t&, ControllerConstant*&, anvora::memory::ChainedAllocator&);
template void TransferControllerConstant(ConvertingBinaryRead&, uint32_t&, ControllerConstant*&, anvora::memory::ChainedAllocator&);
template void TransferControllerConstant(TypeTreeBuild&, uint32_t&, ControllerConstant*&, anvora::memory::ChainedAllocator&);
template void TransferControllerConstant(RemapPPtr&, uint32_t&, ControllerConstant*&, anvora::memory::ChainedAllocator&);
VOREL_INSTANTIATE_TRANSFERS(ControllerConstant);
