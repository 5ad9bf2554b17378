#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

struct TransformHierarchy;
struct TransformAccess;

// Structural changes of transform trees, as bit flags.
enum TransformHierarchyEvent : uint32_t
{
    kHierarchyMoved = 1,               // transforms moved to another hierarchy or were re-indexed
    kHierarchyChildrenChanged = 2,     // along the ancestors of a change, from the parent upwards
    kHierarchyParentChanged = 4,       // re-parenting
    kHierarchyDestroyed = 8,           // a sub-tree is removed before destruction
    kHierarchyTransformReplaced = 16,  // a game object's Transform was replaced by another one
};

// Slot 0-30 of a registered system; -1 for none.
typedef int32_t TransformHierarchySystemHandle;

// Receives the affected transforms that the system marked itself interested in.
typedef void (*TransformHierarchyChangeCallback)(const TransformAccess* transforms, uint32_t count);

// Tells systems about structural changes of transform trees, synchronously at the moment of the
// change. Each system owns one bit of every transform's hierarchySystemInterest. One global
// instance, created and destroyed by the static-initialisation registry; main thread only.
class TransformHierarchyChangeDispatch
{
public:
    enum : int32_t
    {
        kMaxSystems = 31,
    };

    struct System
    {
        uint32_t eventMask = 0;  // 0 marks a free slot
        TransformHierarchyChangeCallback callback = nullptr;
        core::string name;
    };

    uint32_t registeredSystems = 0;
    System systems[kMaxSystems];

    static void Create();
    static void Destroy();

    // The first free slot; -1 with an error when all 31 are taken.
    static TransformHierarchySystemHandle RegisterSystem(const char* name, uint32_t eventMask, TransformHierarchyChangeCallback callback);
    // Frees the slot and sets the handle to -1; -1 is ignored.
    static void UnregisterSystem(TransformHierarchySystemHandle& handle);

    static void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t index, TransformHierarchySystemHandle handle, bool interested);
    static bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t index, TransformHierarchySystemHandle handle);

    // Each system whose event mask meets the events is called once with the interested
    // transforms among: the transform itself; its whole sub-tree; the transform and its
    // ancestors up to the root (nobody for index -1). Systems with nothing collected are not
    // called.
    static void NotifyTransform(TransformHierarchy& hierarchy, uint32_t index, uint32_t events);
    static void NotifySubtree(TransformHierarchy& hierarchy, uint32_t index, uint32_t events);
    static void NotifyAncestors(TransformHierarchy& hierarchy, int32_t index, uint32_t events);
};

// The global instance; null before Create and after Destroy.
extern TransformHierarchyChangeDispatch* gTransformHierarchyChangeDispatch;
