#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class Transform;

// The transforms that renderers name as their reflection-probe anchor, reference counted, with
// each one's world position cached and kept current through the transform change systems. An
// anchor whose transform is not there (not loaded yet, re-parented, destroyed) waits in the
// pending set until UpdateAnchors finds it again. Main thread only.
class ReflectionProbeAnchorManager
{
public:
    ReflectionProbeAnchorManager() = default;
    ReflectionProbeAnchorManager(const ReflectionProbeAnchorManager&) = delete;
    ReflectionProbeAnchorManager& operator=(const ReflectionProbeAnchorManager&) = delete;

    // "ReflectionProbeAnchorManager::kChangeSystem" and "::kHierarchyChangeSystem"; they need
    // the dispatchers.
    void RegisterChangeSystems();
    void UnregisterChangeSystems();

    // Id 0 is ignored by both.
    void AddAnchorReference(InstanceID anchor);
    void RemoveAnchorReference(InstanceID anchor);
    // Resolves pending anchors whose transform is there now and refreshes the cached position of
    // every anchor that moved since the last call.
    void UpdateAnchors();

    bool IsAnchor(InstanceID anchor) const;
    bool IsPending(InstanceID anchor) const;
    int32_t GetReferenceCount(InstanceID anchor) const;
    // The cached world position; the origin for a transform that is no anchor.
    Vector3f GetAnchorPosition(const Transform& anchor) const;

    // Where a renderer samples reflection probes. Without anchor: its world bounds and no custom
    // probe. An anchor with a cube-map probe that has a data slot: the world bounds, that slot
    // and its importance. Another anchor: the world extents around the anchor's position.
    void GetProbeBounds(const Transform* anchor, const AABB& worldBounds, AABB& probeBounds, int16_t& customIndex, int16_t& customImportance) const;

private:
    struct Anchor
    {
        int32_t references;
        Vector3f position;
    };

    static void OnHierarchyChanged(const TransformAccess* transforms, uint32_t count);
    // Starts following the transform: interests set, position cached.
    void Follow(Transform& transform, Anchor& anchor);
    void SetInterest(Transform& transform, bool interested);

    OpenHashMap<InstanceID, Anchor> m_Anchors { kMemRenderer };
    mutable OpenHashSet<InstanceID> m_Pending { kMemRenderer };   // mutable: the set's look-up is not const
    TransformChangeSystemHandle m_ChangeSystem = -1;
    TransformHierarchySystemHandle m_HierarchySystem = -1;
};

ReflectionProbeAnchorManager& GetReflectionProbeAnchorManager();
