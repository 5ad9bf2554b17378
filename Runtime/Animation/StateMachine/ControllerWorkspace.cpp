/*
 * Allocates, wires and frees the records a controller is evaluated with, all through a
 * RuntimeBaseAllocator. CreateControllerWorkspace builds an output and a workspace for each state
 * machine and hands the workspaces one common array of trigger flags. In the workspace creates an
 * ok flag gathers allocation failures, and an element count is stored only once its arrays exist,
 * so the matching destroy can take down a half-built record. After evaluation,
 * ResetConsumedTriggers turns the raised flags into zeroed bool values.
 */
#include "Runtime/Animation/StateMachine/ControllerWorkspace.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"

namespace
{
// count zeroed elements, or null for count 0 (ok stays true then) or when out of room.
template<class T>
T* NewZeroedArray(RuntimeBaseAllocator& allocator, uint32_t count, bool& ok)
{
    if (count == 0)
        return nullptr;
    // The flag is lowered on failure and not raised on success, so several calls can share it and
    // be checked once at the end.
    T* elements = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T)));
    if (elements == nullptr)
        ok = false;
    else
        memset(static_cast<void*>(elements), 0, sizeof(T) * count);
    return elements;
}

void Free(void* pointer, RuntimeBaseAllocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
}

uint32_t GetMaxBlendTreeNodeCount(const StateMachineConstant& constant)
{
    // Trees of 3, 7 and 5 nodes give 7; a machine without blend trees gives 0.
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant& state = *constant.m_StateConstantArray[s];
        for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
            largest = std::max(largest, state.m_BlendTreeConstantArray[t]->m_NodeCount);
    }
    return largest;
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerInput* input = NewRuntimeRecord<ControllerInput>(allocator, alignof(ControllerInput));
    if (input == nullptr)
        return nullptr;
    // Without layers the request array stays null and the count 0.
    if (constant.m_LayerCount != 0)
    {
        input->m_GotoStateRequests = NewRuntimeArray(allocator, constant.m_LayerCount, alignof(GotoStateRequest), GotoStateRequest());
        if (input->m_GotoStateRequests == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
        input->m_LayerCount = constant.m_LayerCount;
    }
    return input;
}

void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator)
{
    if (input == nullptr)
        return;
    Free(input->m_GotoStateRequests, allocator);
    allocator.Deallocate(input);
}

StateMachineOutput* CreateStateMachineOutput(RuntimeBaseAllocator& allocator)
{
    return NewRuntimeRecord<StateMachineOutput>(allocator, alignof(StateMachineOutput));
}

void DestroyStateMachineOutput(StateMachineOutput* output, RuntimeBaseAllocator& allocator)
{
    // Only the record is freed: m_Mixers points to an array the controller set.
    Free(output, allocator);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, const ValueArrayConstant* parameters, uint8_t* triggerResetFlags, RuntimeBaseAllocator& allocator)
{
    StateMachineWorkspace* workspace = NewRuntimeRecord<StateMachineWorkspace>(allocator, alignof(StateMachineWorkspace));
    if (workspace == nullptr)
        return nullptr;
    // Both pointers are borrowed, and DestroyStateMachineWorkspace leaves them alone.
    workspace->m_Parameters = parameters;
    workspace->m_TriggerResetFlags = triggerResetFlags;
    const uint32_t capacity = GetMaxBlendTreeNodeCount(constant);
    workspace->m_NodeCapacity = capacity;
    bool ok = true;
    // The zeroing matters for failure: sets not yet reached when memory runs out hold null
    // pointers instead of garbage when the destroy walks the whole count.
    workspace->m_MotionSets = NewZeroedArray<StateMachineMotionSet>(allocator, constant.m_SynchronizedLayerCount, ok);
    if (ok)
        workspace->m_MotionSetCount = constant.m_SynchronizedLayerCount;
    for (uint32_t i = 0; ok && i < workspace->m_MotionSetCount; ++i)
    {
        // Starts the object's lifetime in the zeroed storage and applies its member defaults.
        StateMachineMotionSet& set = *new (&workspace->m_MotionSets[i]) StateMachineMotionSet();
        set.m_BlendTreeMemory.m_Parameters = parameters;
        set.m_BlendTreeOutput = CreateBlendTreeOutput(capacity, allocator);
        set.m_BlendTreeWorkspace = CreateBlendTreeWorkspace(capacity, allocator);
        // A capacity of 0 leaves this null with ok still true, so null here is not itself a
        // failure; the two pointers checked below must exist in any case.
        set.m_LeafClips = NewZeroedArray<uint32_t>(allocator, capacity, ok);
        ok = ok && set.m_BlendTreeOutput != nullptr && set.m_BlendTreeWorkspace != nullptr;
    }
    if (!ok)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        StateMachineMotionSet& set = workspace->m_MotionSets[i];
        DestroyBlendTreeOutput(set.m_BlendTreeOutput, allocator);
        DestroyBlendTreeWorkspace(set.m_BlendTreeWorkspace, allocator);
        Free(set.m_LeafClips, allocator);
    }
    Free(workspace->m_MotionSets, allocator);
    allocator.Deallocate(workspace);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerWorkspace* workspace = NewRuntimeRecord<ControllerWorkspace>(allocator, alignof(ControllerWorkspace));
    if (workspace == nullptr)
        return nullptr;
    bool ok = true;
    const ValueArrayConstant* parameters = constant.m_Values.Get();
    // One byte per bool value in the parameter layout, indexed like ValueArray's bools. Without
    // bools the array is null and ok stays true.
    workspace->m_TriggerResetFlags = NewZeroedArray<uint8_t>(allocator, CountValues(parameters).bools, ok);
    if (ok)
        workspace->m_TriggerResetFlagCount = CountValues(parameters).bools;
    // The timing weights are shared by all state machines, so they are sized for the largest:
    // machines with 1 and 3 motion sets need 3 weights.
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
        motionSets = std::max(motionSets, constant.m_StateMachineArray[i]->m_SynchronizedLayerCount);
    workspace->m_MotionSetTimingWeights = NewZeroedArray<float>(allocator, motionSets, ok);
    if (ok)
        workspace->m_MotionSetCount = motionSets;
    const uint32_t machines = constant.m_StateMachineCount;
    workspace->m_StateMachineOutputs = NewZeroedArray<StateMachineOutput*>(allocator, machines, ok);
    workspace->m_StateMachineWorkspaces = NewZeroedArray<StateMachineWorkspace*>(allocator, machines, ok);
    // The destroy indexes both arrays up to this count, so it is set only when both exist;
    // otherwise it stays 0 and just the arrays are freed.
    if (ok)
        workspace->m_StateMachineCount = machines;
    for (uint32_t i = 0; ok && i < machines; ++i)
    {
        workspace->m_StateMachineOutputs[i] = CreateStateMachineOutput(allocator);
        workspace->m_StateMachineWorkspaces[i] = CreateStateMachineWorkspace(*constant.m_StateMachineArray[i], parameters, workspace->m_TriggerResetFlags, allocator);
        // When one pair fails, the later entries are still null from the zeroing, and both destroy
        // functions accept null.
        ok = workspace->m_StateMachineOutputs[i] != nullptr && workspace->m_StateMachineWorkspaces[i] != nullptr;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
    }
    Free(workspace->m_StateMachineOutputs, allocator);
    Free(workspace->m_StateMachineWorkspaces, allocator);
    Free(workspace->m_MotionSetTimingWeights, allocator);
    // Freed after the state machine workspaces, which hold pointers into this array.
    Free(workspace->m_TriggerResetFlags, allocator);
    allocator.Deallocate(workspace);
}

void ClearTriggerResetFlags(ControllerWorkspace& workspace)
{
    // The null check keeps memset from getting a null pointer, which is not allowed even for size
    // 0.
    if (workspace.m_TriggerResetFlags != nullptr)
        memset(workspace.m_TriggerResetFlags, 0, workspace.m_TriggerResetFlagCount);
}

void ResetConsumedTriggers(const ControllerWorkspace& workspace, ValueArray& values)
{
    // Limits the walk to the shorter array. Flags 0, 1, 0 over bools 1, 1, 1 leave 1, 0, 1.
    const uint32_t count = std::min(workspace.m_TriggerResetFlagCount, values.m_BoolCount);
    for (uint32_t i = 0; i < count; ++i)
        if (workspace.m_TriggerResetFlags[i] != 0)
            values.m_BoolValues[i] = 0;
}
