/*
 * Keeps packed arrays of transform accesses up to date when their transforms are reported moved or
 * destroyed. Callers hold a slot number, which two index tables map to a position in the packed
 * array and back. A registry shared by all the arrays maps a transform's instance ID to the slots
 * holding it, and the change-dispatch callbacks use it to find the entries to rewrite. The
 * callbacks are hooked up by RegisterHierarchySystems, which does nothing until the dispatcher
 * exists.
 */
#include "Runtime/Transform/TransformAccessArray.h"

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
struct RegisteredSlot
{
    TransformAccessArray* array;
    int32_t slot;
};

// A multimap, because one transform can sit in several arrays or several times in one; array and
// slot together tell its entries apart.
typedef std::multimap<InstanceID, RegisteredSlot, std::less<InstanceID>, stl_allocator<std::pair<const InstanceID, RegisteredSlot>, kMemTransform>> TransformAccessArrayRegistry;

LazyGlobal<TransformAccessArrayRegistry> s_Registry(kMemTransform, 16, "", "TransformAccessArrayRegistry");

TransformHierarchySystemHandle s_ChangeHandle = -1;
TransformHierarchySystemHandle s_DestroyHandle = -1;

// Handles of 3 and 5 give 0x28. An unregistered handle is -1, which is no valid shift count, so it
// adds no bit.
uint32_t RegistrySystemBits()
{
    uint32_t bits = 0;
    if (s_ChangeHandle != -1)
        bits |= 1u << s_ChangeHandle;
    if (s_DestroyHandle != -1)
        bits |= 1u << s_DestroyHandle;
    return bits;
}

// 0 stands for no transform, either because the access is empty or because its hierarchy slot is.
InstanceID InstanceIDAt(const TransformAccess& access)
{
    if (access.hierarchy == nullptr)
        return 0;
    const Transform* transform = access.hierarchy->transforms[access.index];
    return transform != nullptr ? transform->GetInstanceID() : 0;
}

// Erases the registry entry of one slot; answers whether other entries still hold the transform.
bool EraseRegisteredSlot(TransformAccessArrayRegistry& registry, InstanceID id, const TransformAccessArray* array, int32_t slot)
{
    auto range = registry.equal_range(id);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        if (entry->second.array == array && entry->second.slot == slot)
        {
            // Erasing invalidates the iterator, so the loop must end here; the answer then comes
            // from a new lookup, since range.first may be the erased entry.
            registry.erase(entry);
            break;
        }
    }
    return registry.find(id) != registry.end();
}

void RegisterFromRegistry(void*)
{
    TransformAccessArray::RegisterHierarchySystems();
}

void UnregisterFromRegistry(void*)
{
    TransformAccessArray::UnregisterHierarchySystems();
}

StaticInitRegistration s_HierarchySystemsRegistration(RegisterFromRegistry, UnregisterFromRegistry, 0);
}

TransformAccessArray::TransformAccessArray(MemLabelId label)
    : m_Accesses(label), m_SlotToPosition(label), m_PositionToSlot(label)
{
}

// Registry entries hold raw pointers to this array, so they are removed with it. Going from the
// last position means no other element has to move.
TransformAccessArray::~TransformAccessArray()
{
    while (!m_PositionToSlot.empty())
        RemoveTransform(m_PositionToSlot[m_PositionToSlot.size() - 1]);
}

int32_t TransformAccessArray::AddTransform(const TransformAccess& access)
{
    const InstanceID id = InstanceIDAt(access);
    TransformAccessArrayRegistry* registry = s_Registry.Create();
    if (id == 0 || registry == nullptr)
        return -1;
    // Slot numbers are not reused: removed ones stay in m_SlotToPosition as -1, so slot and
    // position drift apart.
    const int32_t slot = int32_t(m_SlotToPosition.size());
    m_SlotToPosition.push_back(int32_t(m_Accesses.size()));
    m_PositionToSlot.push_back(slot);
    m_Accesses.push_back(access);
    registry->insert({ id, RegisteredSlot { this, slot } });
    access.hierarchy->hierarchySystemInterest[access.index] |= RegistrySystemBits();
    return slot;
}

void TransformAccessArray::RemoveTransform(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= m_SlotToPosition.size() || m_SlotToPosition[slot] < 0)
        return;
    const int32_t position = m_SlotToPosition[slot];
    const TransformAccess access = m_Accesses[position];
    TransformAccessArrayRegistry* registry = s_Registry.Get();
    const InstanceID id = InstanceIDAt(access);
    // The interest bits stay while another entry, in this array or another, still holds the
    // transform.
    if (registry != nullptr && id != 0 && !EraseRegisteredSlot(*registry, id, this, slot))
        access.hierarchy->hierarchySystemInterest[access.index] &= ~RegistrySystemBits();

    // The last element fills the gap. With slots 0, 1, 2 at the same positions, removing slot 0
    // leaves m_PositionToSlot as 2, 1 and m_SlotToPosition as -1, 1, 0.
    const int32_t lastPosition = int32_t(m_Accesses.size()) - 1;
    const int32_t lastSlot = m_PositionToSlot[lastPosition];
    m_Accesses[position] = m_Accesses[lastPosition];
    m_PositionToSlot[position] = lastSlot;
    m_SlotToPosition[lastSlot] = position;
    // Must follow the line above: when the removed slot is itself the last, both write the same
    // element and -1 has to win.
    m_SlotToPosition[slot] = -1;
    m_Accesses.pop_back();
    m_PositionToSlot.pop_back();
}

TransformAccess TransformAccessArray::GetAccess(int32_t slot) const
{
    if (slot < 0 || size_t(slot) >= m_SlotToPosition.size() || m_SlotToPosition[slot] < 0)
        return TransformAccess();
    return m_Accesses[m_SlotToPosition[slot]];
}

void TransformAccessArray::RegisterHierarchySystems()
{
    if (gTransformHierarchyChangeDispatch == nullptr)
        return;
    if (s_ChangeHandle == -1)
        s_ChangeHandle = TransformHierarchyChangeDispatch::RegisterSystem("kTransformAccessArrayChangeHandle", kHierarchyMoved, OnTransformsMoved);
    if (s_DestroyHandle == -1)
        s_DestroyHandle = TransformHierarchyChangeDispatch::RegisterSystem("kTransformAccessArrayDestroyHandle", kHierarchyDestroyed, OnTransformsDestroyed);
}

void TransformAccessArray::UnregisterHierarchySystems()
{
    TransformHierarchyChangeDispatch::UnregisterSystem(s_ChangeHandle);
    TransformHierarchyChangeDispatch::UnregisterSystem(s_DestroyHandle);
}

void TransformAccessArray::OnTransformsMoved(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t position = 0; position < count; ++position)
        UpdateRegisteredSlots(InstanceIDAt(transforms[position]), transforms[position], false);
}

// The ID is read through the reported access, so the hierarchy slot must still name its transform
// during this call.
void TransformAccessArray::OnTransformsDestroyed(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t position = 0; position < count; ++position)
        UpdateRegisteredSlots(InstanceIDAt(transforms[position]), TransformAccess(), true);
}

void TransformAccessArray::UpdateRegisteredSlots(InstanceID id, const TransformAccess& access, bool destroyed)
{
    TransformAccessArrayRegistry* registry = s_Registry.Get();
    if (registry == nullptr)
        return;
    auto range = registry->equal_range(id);
    if (range.first == range.second)
        return;
    if (destroyed)
    {
        // The stored access is the way to the interest bits, so this has to run before the loop
        // overwrites it.
        const RegisteredSlot& first = range.first->second;
        const TransformAccess stored = first.array->GetAccess(first.slot);
        if (stored.hierarchy != nullptr)
            stored.hierarchy->hierarchySystemInterest[stored.index] &= ~RegistrySystemBits();
    }
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        TransformAccessArray& array = *entry->second.array;
        const int32_t position = array.m_SlotToPosition[entry->second.slot];
        array.m_Accesses[position] = access;
        array.m_Dirty = true;
    }
    // Slots of a destroyed transform stay allocated with an empty access until RemoveTransform,
    // which then finds ID 0 and leaves the registry alone.
    if (destroyed)
        registry->erase(range.first, range.second);
}
