#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

struct TransformHierarchy;
struct TransformAccess;
struct TypeRecord;

// What moved. The flag of kind k is 1 << k; systems name the kinds they want as a flag word.
enum TransformChangeKind : uint32_t
{
    kChangePosition = 0,       // world position of the transform and its descendants
    kChangeRotation = 1,       // world rotation
    kChangeScale = 2,          // world scale
    kChangeRendererDirty = 3,  // a renderer's scene data must be refreshed
    kChangeParent = 4,         // re-parented: the transform and its descendants
    kChangeSiblingOrder = 5,   // sibling index changed: the transform and its descendants
    kChangeFromAnimation = 6,  // animation wrote the local pose
    kChangeLocalTRS = 7,       // the transform's own local pose was written, never descendants
    kChangeKindCount = 9,      // kind 8 is raised by nothing
};

constexpr uint32_t TransformChangeFlag(TransformChangeKind kind)
{
    return 1u << kind;
}

// Bit index 0-63 of a registered system; -1 for none.
typedef int32_t TransformChangeSystemHandle;

// One gathered batch of at most 32 changed transforms, with each one's change bits restricted
// to the gathered systems. May run on worker threads, concurrently with other batches.
typedef void (*TransformChangedBatchCallback)(void* userData, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count);
typedef void (*TransformChangedCompletionCallback)(void* userData);

// Tells systems which transforms moved since they last looked. Each system owns one bit of a
// 64-bit mask; transform setters set that bit on the transforms that changed and hand the
// hierarchy to QueueChangedHierarchy. A system gathers its changed transforms once a frame, in
// parallel jobs, which also clears its bits. Nothing is called at the moment of the change.
// One global instance, created and destroyed by the static-initialisation registry; everything
// runs on the main thread except the batch callbacks of a gather.
class TransformChangeDispatch
{
public:
    enum : int32_t
    {
        kMaxSystems = 64,
        kBatchSize = 32,
    };

    // Occupied system bits and what each is for.
    uint64_t registeredSystems = 0;
    uint64_t systemsByKind[kChangeKindCount] = {};
    core::string systemNames[kMaxSystems];
    // Systems registered for a component class, and per runtime type index the permanent systems
    // that want every transform whose game object holds a component of that class.
    uint64_t permanentSystems = 0;
    OpenHashMap<int32_t, uint64_t> permanentInterestByType;
    // Systems read by polling only: their bits alone never queue a hierarchy.
    uint64_t pollOnlySystems = 0;

    // OR of the change bits of every hierarchy queued since the systems last gathered.
    uint64_t changedSystemsMask = 0;
    // Hierarchies holding change bits; each one's pendingListIndex is its place here.
    dynamic_array<TransformHierarchy*> pendingHierarchies;

    TransformChangeDispatch();

    static void Create();
    static void Destroy();

    // -1 with an error when all 64 bits are taken.
    static TransformChangeSystemHandle RegisterSystem(const char* name, uint32_t kindFlags);
    // The system also becomes interested in every transform whose game object carries a
    // component of the class or of one of its concrete subclasses.
    static TransformChangeSystemHandle RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t kindFlags);
    // Frees the bit and sets the handle to -1; -1 is ignored. Per-transform bits of the freed
    // system stay where they are.
    static void UnregisterSystem(TransformChangeSystemHandle& handle);
    static void SetPollOnlySystems(uint64_t systems);

    static void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t index, TransformChangeSystemHandle handle, bool interested);
    static bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t index, TransformChangeSystemHandle handle);
    // The systems registered for any of the given kinds.
    static uint64_t GetPermanentInterestMask(uint32_t kindFlags);

    // A component of the type was added to, or removed from, the transform's game object.
    static void AddPermanentInterestForType(TransformHierarchy& hierarchy, uint32_t index, const TypeRecord* componentType);
    static void RefreshPermanentInterestForType(TransformHierarchy& hierarchy, uint32_t index, const TypeRecord* componentType);
    // Rebuilds the transform's permanent interest from its own class and its game object's
    // components; pending changes of systems no longer interested are dropped.
    static void RecomputePermanentInterest(TransformHierarchy& hierarchy, uint32_t index);

    // Called after change bits were set on the hierarchy; queues it at most once per cycle.
    static void QueueChangedHierarchy(TransformHierarchy& hierarchy);
    // Takes a destroyed hierarchy off the pending list; the last entry takes its place.
    static void RemovePendingHierarchy(TransformHierarchy& hierarchy);
    // Refreshes the hierarchy's copy of the systems interested in local TRS, position,
    // rotation and scale.
    static void CopyKindSystemMasks(TransformHierarchy& hierarchy);

    // Upper bound of the transforms a gather with this system mask would produce.
    static uint64_t CountChanged(uint64_t systemMask);
    // Gathers the changed transforms of the systems in the mask, clearing their bits. Batches
    // may arrive on worker threads; completion (may be null) runs once on the caller's thread,
    // also when there was nothing to gather. Returns after all batches.
    static void ForEachChanged(uint64_t systemMask, TransformChangedBatchCallback batch, void* userData, TransformChangedCompletionCallback completion);
    // The gathered transforms (and their change bits) in no fixed order; returns the count.
    static uint32_t GetChangedTransforms(TransformChangeSystemHandle handle, dynamic_array<TransformAccess>& output);
    static uint32_t GetChangedTransformsAndMasks(uint64_t systemMask, dynamic_array<TransformAccess>& output, dynamic_array<uint64_t>& masks);
    // Whether anything changed for the systems; consumes the changes like any gather.
    static bool HasChanges(uint64_t systemMask);
};

// The global instance; null before Create and after Destroy.
extern TransformChangeDispatch* gTransformChangeDispatch;
