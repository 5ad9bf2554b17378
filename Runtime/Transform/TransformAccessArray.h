#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Transform/TransformHierarchy.h"

// A list of transform accesses for job code that stays valid while its transforms move to other
// hierarchies or are destroyed: every transform added is entered in a global registry keyed by
// instance id, and two hierarchy-change systems rewrite the registered slots. A destroyed
// transform's slot becomes the empty access {null, 0}. Main thread only.
class TransformAccessArray
{
public:
    explicit TransformAccessArray(MemLabelId label = kMemTransform);
    ~TransformAccessArray();

    TransformAccessArray(const TransformAccessArray&) = delete;
    TransformAccessArray& operator=(const TransformAccessArray&) = delete;

    // Adds the transform at the access and returns its slot number; -1 when no transform is there.
    int32_t AddTransform(const TransformAccess& access);
    // Removes the transform of the slot; the last access takes its position. Slot numbers are
    // not reused.
    void RemoveTransform(int32_t slot);

    uint32_t GetLength() const { return uint32_t(m_Accesses.size()); }
    const TransformAccess* GetAccesses() const { return m_Accesses.data(); }
    // The access of a slot, empty for a removed one.
    TransformAccess GetAccess(int32_t slot) const;

    static void RegisterHierarchySystems();
    static void UnregisterHierarchySystems();
    static void OnTransformsMoved(const TransformAccess* transforms, uint32_t count);
    static void OnTransformsDestroyed(const TransformAccess* transforms, uint32_t count);
    // Writes the access into every registered slot of the transform; a destroyed transform also
    // leaves the registry and loses both systems' interest bits.
    static void UpdateRegisteredSlots(InstanceID id, const TransformAccess& access, bool destroyed);

    dynamic_array<TransformAccess> m_Accesses;
    dynamic_array<int32_t> m_SlotToPosition;  // -1 for a removed slot
    dynamic_array<int32_t> m_PositionToSlot;
    // Set whenever the registry rewrites a slot; the owner rebuilds what it derived and clears it.
    bool m_Dirty = false;
};
