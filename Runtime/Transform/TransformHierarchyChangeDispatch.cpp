#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/SceneStructureVersion.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/TransformHierarchy.h"

TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch = nullptr;

namespace
{
enum class Walk
{
    Subtree,
    Ancestors,
};

// Collects the transforms of the walk interested in the system into entries; returns how many.
uint32_t CollectInterested(TransformHierarchy& hierarchy, int32_t index, Walk walk, uint32_t walkLength, uint32_t systemBit, TransformAccess* entries)
{
    uint32_t collected = 0;
    int32_t node = index;
    for (uint32_t step = 0; step < walkLength && node != -1; ++step)
    {
        if (hierarchy.hierarchySystemInterest[node] & systemBit)
            entries[collected++] = TransformAccess { &hierarchy, uint32_t(node) };
        node = walk == Walk::Subtree ? hierarchy.nextIndices[node] : hierarchy.parentIndices[node];
    }
    return collected;
}

uint32_t CountAncestorWalk(const TransformHierarchy& hierarchy, int32_t index)
{
    uint32_t length = 0;
    for (int32_t node = index; node != -1; node = hierarchy.parentIndices[node])
        ++length;
    return length;
}

// Calls every matching system once with what its walk collected; the array is shared by all.
void NotifyWalk(TransformHierarchy& hierarchy, int32_t index, uint32_t events, Walk walk, uint32_t walkLength)
{
    // Every structural change of a tree passes here, whether or not a system listens.
    MarkSceneStructureChanged();
    TransformHierarchyChangeDispatch* dispatch = gTransformHierarchyChangeDispatch;
    if (dispatch == nullptr || index < 0 || walkLength == 0)
        return;
    VOREL_SCRATCH(entries, TransformAccess, walkLength);
    for (int32_t slot = 0; slot < TransformHierarchyChangeDispatch::kMaxSystems; ++slot)
    {
        const TransformHierarchyChangeDispatch::System& system = dispatch->systems[slot];
        if ((system.eventMask & events) == 0 || system.callback == nullptr)
            continue;
        const uint32_t collected = CollectInterested(hierarchy, index, walk, walkLength, 1u << slot, entries);
        if (collected != 0)
            system.callback(entries, collected);
    }
}

void CreateFromRegistry(void*)
{
    TransformHierarchyChangeDispatch::Create();
}

void DestroyFromRegistry(void*)
{
    TransformHierarchyChangeDispatch::Destroy();
}

StaticInitRegistration s_DispatchRegistration(CreateFromRegistry, DestroyFromRegistry, -2);
}

void TransformHierarchyChangeDispatch::Create()
{
    if (gTransformHierarchyChangeDispatch == nullptr)
        gTransformHierarchyChangeDispatch = NewObjectWithLabel<TransformHierarchyChangeDispatch>(kMemTransform);
}

void TransformHierarchyChangeDispatch::Destroy()
{
    DeleteObjectWithLabel(gTransformHierarchyChangeDispatch, kMemTransform);
    gTransformHierarchyChangeDispatch = nullptr;
}

TransformHierarchySystemHandle TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t eventMask, TransformHierarchyChangeCallback callback)
{
    TransformHierarchyChangeDispatch& dispatch = *gTransformHierarchyChangeDispatch;
    for (int32_t slot = 0; slot < kMaxSystems; ++slot)
    {
        System& system = dispatch.systems[slot];
        if (system.eventMask != 0)
            continue;
        system.eventMask = eventMask;
        system.callback = callback;
        system.name = core::string(name != nullptr ? name : "");
        dispatch.registeredSystems |= 1u << slot;
        return slot;
    }
    LogFormatted(kLogModeError, 0, __LINE__, "TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchySystemHandle& handle)
{
    if (handle == -1 || gTransformHierarchyChangeDispatch == nullptr)
        return;
    System& system = gTransformHierarchyChangeDispatch->systems[handle];
    gTransformHierarchyChangeDispatch->registeredSystems &= ~(1u << handle);
    system.eventMask = 0;
    system.callback = nullptr;
    system.name = core::string();
    handle = -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t index, TransformHierarchySystemHandle handle, bool interested)
{
    if (interested)
        hierarchy.hierarchySystemInterest[index] |= 1u << handle;
    else
        hierarchy.hierarchySystemInterest[index] &= ~(1u << handle);
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t index, TransformHierarchySystemHandle handle)
{
    return (hierarchy.hierarchySystemInterest[index] & (1u << handle)) != 0;
}

void TransformHierarchyChangeDispatch::NotifyTransform(TransformHierarchy& hierarchy, uint32_t index, uint32_t events)
{
    NotifyWalk(hierarchy, int32_t(index), events, Walk::Subtree, 1);
}

void TransformHierarchyChangeDispatch::NotifySubtree(TransformHierarchy& hierarchy, uint32_t index, uint32_t events)
{
    NotifyWalk(hierarchy, int32_t(index), events, Walk::Subtree, hierarchy.deepChildCount[index]);
}

void TransformHierarchyChangeDispatch::NotifyAncestors(TransformHierarchy& hierarchy, int32_t index, uint32_t events)
{
    if (index < 0)
        return;
    NotifyWalk(hierarchy, index, events, Walk::Ancestors, CountAncestorWalk(hierarchy, index));
}
