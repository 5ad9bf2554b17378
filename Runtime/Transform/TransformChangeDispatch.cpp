/*
 * Records which transforms changed for up to 64 systems and hands them out in batches. Changes
 * arrive as system bits in the hierarchies' per-slot masks, and QueueChangedHierarchy puts such a
 * hierarchy on the pending list. ForEachChanged splits that list into ranges and runs one job on
 * each; the jobs clear the gathered bits and keep the hierarchies that other systems still need.
 * The calling thread then closes the gaps and renumbers the list, so that pendingListIndex is
 * exact again. The array-filling gathers and HasChanges are callbacks laid over that one path.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformJobUtilities.h"

TransformChangeDispatch* gTransformChangeDispatch = nullptr;

namespace
{
uint64_t SystemBit(TransformChangeSystemHandle handle)
{
    return uint64_t(1) << handle;
}

int32_t LowestFreeBit(uint64_t occupied)
{
    // With no free bit the complement is zero, for which the count of trailing zeros is undefined.
    // With bits 0, 1 and 3 taken, the lowest set bit of the complement is 2.
    if (occupied == ~uint64_t(0))
        return -1;
    return __builtin_ctzll(~occupied);
}

// Waking a worker costs about as much as walking a few hundred hierarchies, so a job takes at
// least this many.
constexpr int32_t kMinimumHierarchiesPerJob = 256;

// The change kinds whose systems every hierarchy caches, in the cache's order.
constexpr TransformChangeKind kCachedKinds[kKindSystemMaskCount] = { kChangeLocalTRS, kChangePosition, kChangeRotation, kChangeScale };

// What a gather hands its callback: up to one batch of changed transforms.
struct ChangedTransformBatch
{
    // Entry i of both arrays describes the same transform. The batch lives on the stack of its job
    // and is refilled after a flush, so a callback must copy what it wants to keep.
    TransformAccess transforms[TransformChangeDispatch::kBatchSize];
    uint64_t changeMasks[TransformChangeDispatch::kBatchSize];
    uint32_t count;
    uint32_t jobIndex;
};

struct GatherJobData;

struct GatherJobArgument
{
    GatherJobData* data;
    uint32_t jobIndex;
};

// One block per gather, shared by its jobs; each job owns one range of the pending list.
struct GatherJobData
{
    uint64_t systemMask;
    uint64_t pollOnlySystems;
    // Points into the dispatcher's own pending list, which the jobs compact in place; the list
    // must not grow or shrink while they run.
    TransformHierarchy** hierarchies;
    WorkRange ranges[kMaxJobsPerWorkload];
    GatherJobArgument arguments[kMaxJobsPerWorkload];
    JobFence fences[kMaxJobsPerWorkload];
    int32_t jobCount;
    void* userData;
    TransformChangedBatchCallback batch;
    TransformChangedCompletionCallback completion;
};

void FlushBatch(const GatherJobData& data, ChangedTransformBatch& batch)
{
    // The callback is never called with an empty batch, which HasChanges relies on.
    if (batch.count == 0)
        return;
    data.batch(data.userData, batch.jobIndex, batch.transforms, batch.changeMasks, batch.count);
    batch.count = 0;
}

// Follows the links from slot 0 until -1 and collects the slots that have a gathered bit. The
// batch is carried over from the previous hierarchy of the range, so one batch can mix transforms
// of several hierarchies.
void GatherHierarchy(const GatherJobData& data, TransformHierarchy& hierarchy, ChangedTransformBatch& batch)
{
    // Locals, so that the batch writes do not force the arrays to be reloaded on every step.
    const uint64_t mask = data.systemMask;
    uint64_t* changedMasks = hierarchy.hasChangedMask;
    const int32_t* nextIndices = hierarchy.nextIndices;
    uint32_t count = batch.count;
    int32_t index = 0;
    while (true)
    {
        const uint64_t changed = changedMasks[index] & mask;
        if (changed != 0)
        {
            // Only the gathered bits go: with slot bits 0110 and a mask of 0010, 0100 stays for
            // the system that owns it.
            changedMasks[index] &= ~mask;
            batch.transforms[count] = TransformAccess { &hierarchy, uint32_t(index) };
            batch.changeMasks[count] = changed;
            if (++count == TransformChangeDispatch::kBatchSize)
            {
                batch.count = count;
                FlushBatch(data, batch);
                count = 0;
            }
        }
        // Compact hierarchies list their slots in order; predicting the successor as the next
        // slot lets the walk run ahead of the link loads.
        const int32_t next = nextIndices[index];
        if (__builtin_expect(next == index + 1, 1))
        {
            ++index;
            continue;
        }
        if (next == -1)
            break;
        index = next;
    }
    batch.count = count;
}

// Walks the job's range in list order; hierarchies that keep live bits move to the front of
// the range, which then counts only them.
void GatherRangeJob(void* argument)
{
    const GatherJobArgument& job = *static_cast<GatherJobArgument*>(argument);
    GatherJobData& data = *job.data;
    WorkRange& range = data.ranges[job.jobIndex];
    ChangedTransformBatch batch;
    batch.count = 0;
    batch.jobIndex = job.jobIndex;

    int64_t kept = 0;
    for (int64_t position = range.startIndex; position < range.startIndex + range.itemCount; ++position)
    {
        TransformHierarchy& hierarchy = *data.hierarchies[position];
        // Poll-only bits are left out, so they neither start a walk nor keep the hierarchy on the
        // list.
        uint64_t live = hierarchy.combinedChangedMask & ~data.pollOnlySystems;
        if (live & data.systemMask)
            GatherHierarchy(data, hierarchy, batch);
        live &= ~data.systemMask;
        hierarchy.combinedChangedMask = live;
        if (live == 0)
        {
            hierarchy.pendingListIndex = -1;
            continue;
        }
        // Still listed, but its final place is known only after the gaps are closed. Until then -2
        // keeps QueueChangedHierarchy from adding it twice and RemovePendingHierarchy from using
        // it as a position.
        hierarchy.pendingListIndex = -2;
        data.hierarchies[range.startIndex + kept++] = &hierarchy;
    }
    FlushBatch(data, batch);
    range.itemCount = kept;
}

// Moves kept entries of later ranges into the holes behind each earlier range, so that the
// kept hierarchies form one run from the start of the list.
int64_t CloseRangeGaps(TransformHierarchy** hierarchies, WorkRange* ranges, int32_t rangeCount)
{
    // With ranges starting at 0 and 4 that kept 2 and 3 entries, places 2 and 3 are holes; two
    // entries of the second range fill them, and the list becomes one run of 5. The last range has
    // no later one to draw from and is left out.
    for (int32_t rangeIndex = 0; rangeIndex + 1 < rangeCount; ++rangeIndex)
    {
        WorkRange& range = ranges[rangeIndex];
        const int64_t holeEnd = ranges[rangeIndex + 1].startIndex;
        while (range.startIndex + range.itemCount < holeEnd)
        {
            const int64_t source = PopIndexFromRanges(ranges, rangeCount, rangeIndex);
            if (source < 0)
                return GetRangesEnd(ranges, rangeCount);
            hierarchies[range.startIndex + range.itemCount] = hierarchies[source];
            range.itemCount += 1;
        }
    }
    return GetRangesEnd(ranges, rangeCount);
}

// The workers' ranges are published first; the calling thread then runs the last range itself
// while it is still held in its own batch, so that a gather never waits for a worker to wake up
// and no woken worker can take the caller's share from under it.
void RunGatherJobs(GatherJobData& data)
{
    const int32_t callerJob = data.jobCount - 1;
    JobBatch workerJobs;
    JobBatch callerJobs(kJobScheduleDefault, JobBatch::kNeverPublish);
    // The first range is the largest.
    VOREL_SCRATCH(rangeFences, JobFence, data.ranges[0].itemCount);
    for (int32_t jobIndex = 0; jobIndex < data.jobCount; ++jobIndex)
    {
        JobBatch& jobs = jobIndex == callerJob ? callerJobs : workerJobs;
        const WorkRange& range = data.ranges[jobIndex];
        // Jobs may still be writing to these hierarchies, so the gather of a range has to wait for
        // their fences. The buffer is reused for the next range, hence the merge into one
        // dependency within this turn.
        const int32_t fenceCount = CollectHierarchyFences(data.hierarchies + range.startIndex, uint32_t(range.itemCount), rangeFences);
        JobFence dependency;
        CombineJobFences(dependency, jobs, rangeFences, fenceCount);
        data.arguments[jobIndex] = GatherJobArgument { &data, uint32_t(jobIndex) };
        jobs.AddJobAfter(data.fences[jobIndex], GatherRangeJob, &data.arguments[jobIndex], dependency);
    }
    workerJobs.Flush();
    CompleteJobFence(data.fences[callerJob]);
    callerJobs.Flush();
    // No job may outlive this call: ForEachChanged compacts the list and deletes the shared block
    // afterwards.
    for (int32_t jobIndex = callerJob - 1; jobIndex >= 0; --jobIndex)
        CompleteJobFence(data.fences[jobIndex]);
}

struct GatherOutput
{
    std::atomic<uint32_t> reserved { 0 };
    uint32_t capacity = 0;
    TransformAccess* transforms = nullptr;
    uint64_t* masks = nullptr;  // null when only transforms are wanted
};

// Reserves room with one atomic add and copies the batch there; a batch past the counted
// bound is cut rather than written out of bounds.
void CopyBatchToOutput(void* userData, uint32_t, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count)
{
    GatherOutput& output = *static_cast<GatherOutput*>(userData);
    // Each batch gets a stretch of its own, so the add needs no ordering; the job fences make the
    // copied data visible to the caller. With a capacity of 40 and two full batches, the second
    // starts at 32 and is cut to 8, while the counter ends at 64.
    const uint32_t start = output.reserved.fetch_add(count, std::memory_order_relaxed);
    if (start >= output.capacity)
        return;
    const uint32_t room = output.capacity - start;
    const uint32_t copied = count < room ? count : room;
    memcpy(output.transforms + start, transforms, copied * sizeof(TransformAccess));
    if (output.masks != nullptr)
        memcpy(output.masks + start, changeMasks, copied * sizeof(uint64_t));
}

void CountBatch(void* userData, uint32_t, const TransformAccess*, const uint64_t*, uint32_t)
{
    static_cast<std::atomic<uint32_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

// Sizes the arrays by an upper bound, gathers into them, then cuts them to the number written. The
// jobs write through raw pointers, so the arrays cannot grow during the gather.
uint32_t GatherInto(uint64_t systemMask, dynamic_array<TransformAccess>& output, dynamic_array<uint64_t>* masks)
{
    const uint64_t bound = TransformChangeDispatch::CountChanged(systemMask);
    output.resize_uninitialized(size_t(bound));
    if (masks != nullptr)
        masks->resize_uninitialized(size_t(bound));
    if (bound == 0)
        return 0;
    GatherOutput gathered;
    gathered.capacity = uint32_t(bound);
    gathered.transforms = output.data();
    gathered.masks = masks != nullptr ? masks->data() : nullptr;
    TransformChangeDispatch::ForEachChanged(systemMask, CopyBatchToOutput, &gathered, nullptr);
    // All batches have been delivered when ForEachChanged returns, so this is the final value; it
    // is clamped because cut batches still raised the counter by their full size.
    uint32_t count = gathered.reserved.load(std::memory_order_relaxed);
    if (count > gathered.capacity)
        count = gathered.capacity;
    output.resize_uninitialized(count);
    if (masks != nullptr)
        masks->resize_uninitialized(count);
    return count;
}

void CreateFromRegistry(void*)
{
    TransformChangeDispatch::Create();
}

void DestroyFromRegistry(void*)
{
    TransformChangeDispatch::Destroy();
}

StaticInitRegistration s_DispatchRegistration(CreateFromRegistry, DestroyFromRegistry, -2);
}

TransformChangeDispatch::TransformChangeDispatch()
    : pendingHierarchies(kMemDynamicArray)
{
}

void TransformChangeDispatch::Create()
{
    if (gTransformChangeDispatch == nullptr)
        gTransformChangeDispatch = NewObjectWithLabel<TransformChangeDispatch>(kMemTransform);
}

void TransformChangeDispatch::Destroy()
{
    if (gTransformChangeDispatch == nullptr)
        return;
    // Hierarchies that outlive the dispatcher must not point into a freed list.
    for (TransformHierarchy* hierarchy : gTransformChangeDispatch->pendingHierarchies)
        hierarchy->pendingListIndex = -1;
    DeleteObjectWithLabel(gTransformChangeDispatch, kMemTransform);
    gTransformChangeDispatch = nullptr;
}

TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(const char* name, uint32_t kindFlags)
{
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    const int32_t bit = LowestFreeBit(dispatch.registeredSystems);
    if (bit < 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Only up to %d systems are supported in TransformChangeDispatch", int(kMaxSystems));
        return -1;
    }
    dispatch.systemNames[bit] = core::string(name != nullptr ? name : "");
    dispatch.registeredSystems |= SystemBit(bit);
    for (uint32_t kind = 0; kind < kChangeKindCount; ++kind)
    {
        if (kindFlags & (1u << kind))
            dispatch.systemsByKind[kind] |= SystemBit(bit);
    }
    return bit;
}

// Stores the bit under each derived class as well, so that adding a component later needs a single
// lookup by its exact type. Transforms that exist already are not touched; they gain the interest
// through AddPermanentInterestForType or RecomputePermanentInterest.
TransformChangeSystemHandle TransformChangeDispatch::RegisterSystemForType(const char* name, const TypeRecord* type, uint32_t kindFlags)
{
    const TransformChangeSystemHandle handle = RegisterSystem(name, kindFlags);
    if (handle < 0)
        return handle;
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    dispatch.permanentSystems |= SystemBit(handle);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(type, types, true);
    for (const TypeRecord* derived : types)
    {
        if (uint64_t* interest = dispatch.permanentInterestByType.FindOrAdd(int32_t(derived->runtimeTypeIndex)))
            *interest |= SystemBit(handle);
    }
    return handle;
}

void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    // Once the dispatcher is gone the handle keeps its old value.
    if (handle == -1 || gTransformChangeDispatch == nullptr)
        return;
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    const uint64_t bit = SystemBit(handle);
    dispatch.systemNames[handle] = core::string();
    dispatch.registeredSystems &= ~bit;
    dispatch.changedSystemsMask &= ~bit;
    if (dispatch.permanentSystems & bit)
    {
        for (auto& entry : dispatch.permanentInterestByType)
            entry.value &= ~bit;
        dispatch.permanentSystems &= ~bit;
    }
    for (uint64_t& systems : dispatch.systemsByKind)
        systems &= ~bit;
    handle = -1;
}

void TransformChangeDispatch::SetPollOnlySystems(uint64_t systems)
{
    if (gTransformChangeDispatch != nullptr)
        gTransformChangeDispatch->pollOnlySystems = systems;
}

// The copy is a snapshot: registering a system updates no hierarchy, so the masks are out of date
// until this runs again. Without a dispatcher they become zero, which selects no system.
void TransformChangeDispatch::CopyKindSystemMasks(TransformHierarchy& hierarchy)
{
    for (uint32_t slot = 0; slot < kKindSystemMaskCount; ++slot)
        hierarchy.kindSystemMasks[slot] = gTransformChangeDispatch != nullptr ? gTransformChangeDispatch->systemsByKind[kCachedKinds[slot]] : 0;
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t index, TransformChangeSystemHandle handle, bool interested)
{
    CopyKindSystemMasks(hierarchy);
    const uint64_t bit = SystemBit(handle);
    if (interested)
    {
        hierarchy.interestMask[index] |= bit;
        hierarchy.combinedInterestMask |= bit;
        return;
    }
    // A change not yet gathered is dropped with the interest. The combined masks keep the bit, as
    // other slots may still use it; at worst a later gather walks the hierarchy for nothing.
    hierarchy.hasChangedMask[index] &= ~bit;
    hierarchy.interestMask[index] &= ~bit;
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t index, TransformChangeSystemHandle handle)
{
    return (hierarchy.interestMask[index] & SystemBit(handle)) != 0;
}

uint64_t TransformChangeDispatch::GetPermanentInterestMask(uint32_t kindFlags)
{
    uint64_t systems = 0;
    for (uint32_t kind = 0; kind < kChangeKindCount; ++kind)
    {
        if (kindFlags & (1u << kind))
            systems |= gTransformChangeDispatch->systemsByKind[kind];
    }
    return systems;
}

// An added component can only add interest, so the bits are merged in without looking at the other
// components.
void TransformChangeDispatch::AddPermanentInterestForType(TransformHierarchy& hierarchy, uint32_t index, const TypeRecord* componentType)
{
    const uint64_t interest = gTransformChangeDispatch->permanentInterestByType.Get(int32_t(componentType->runtimeTypeIndex));
    hierarchy.interestMask[index] |= interest;
    hierarchy.combinedInterestMask |= interest;
}

// Clearing the removed type's bits would be wrong when another component still wants the same
// system, so the mask is rebuilt. The component must already be off the game object, as the
// rebuild reads its current list.
void TransformChangeDispatch::RefreshPermanentInterestForType(TransformHierarchy& hierarchy, uint32_t index, const TypeRecord* componentType)
{
    if (gTransformChangeDispatch->permanentInterestByType.contains(int32_t(componentType->runtimeTypeIndex)))
        RecomputePermanentInterest(hierarchy, index);
}

void TransformChangeDispatch::RecomputePermanentInterest(TransformHierarchy& hierarchy, uint32_t index)
{
    const TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    // Interest in systems registered without a class is kept, since no component accounts for it:
    // 0111 with permanent systems 0110 starts from 0001. A storage slot without a transform ends
    // with just that.
    uint64_t interest = hierarchy.interestMask[index] & ~dispatch.permanentSystems;
    const Transform* transform = hierarchy.transforms[index];
    if (transform != nullptr)
    {
        interest |= dispatch.permanentInterestByType.Get(int32_t(transform->GetRuntimeTypeIndex()));
        if (const GameObject* owner = transform->GetGameObjectPtr())
        {
            for (uint32_t component = 0; component < owner->GetComponentCount(); ++component)
            {
                const RuntimeTypeIndex type = owner->GetComponentTypeIndexAtIndex(component);
                // The transform's own class was added above. Its class and subclasses are taken to
                // occupy consecutive type indices, so one subtraction finds them: with a first
                // index of 10 and a count of 3, types 10 to 12 are skipped and 13 is not.
                if (type - Transform::s_TypeRecord.runtimeTypeIndex < Transform::s_TypeRecord.descendantCount)
                    continue;
                interest |= dispatch.permanentInterestByType.Get(int32_t(type));
            }
        }
    }
    hierarchy.interestMask[index] = interest;
    hierarchy.hasChangedMask[index] &= interest;
    hierarchy.combinedInterestMask |= interest;
}

void TransformChangeDispatch::QueueChangedHierarchy(TransformHierarchy& hierarchy)
{
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    // Recorded even when the hierarchy is not queued below, be it listed already or holding
    // poll-only bits alone.
    dispatch.changedSystemsMask |= hierarchy.combinedChangedMask;
    if (hierarchy.pendingListIndex != -1 || (hierarchy.combinedChangedMask & ~dispatch.pollOnlySystems) == 0)
        return;
    hierarchy.pendingListIndex = int32_t(dispatch.pendingHierarchies.size());
    dispatch.pendingHierarchies.push_back(&hierarchy);
}

void TransformChangeDispatch::RemovePendingHierarchy(TransformHierarchy& hierarchy)
{
    const int32_t position = hierarchy.pendingListIndex;
    hierarchy.pendingListIndex = -1;
    if (gTransformChangeDispatch == nullptr || position < 0)
        return;
    dynamic_array<TransformHierarchy*>& pending = gTransformChangeDispatch->pendingHierarchies;
    // An index that does not match the list would otherwise remove some other hierarchy.
    if (size_t(position) >= pending.size() || pending[position] != &hierarchy)
        return;
    TransformHierarchy* last = pending[pending.size() - 1];
    pending[position] = last;
    last->pendingListIndex = position;
    pending.pop_back();
}

uint64_t TransformChangeDispatch::CountChanged(uint64_t systemMask)
{
    const TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    if ((dispatch.changedSystemsMask & systemMask) == 0 || dispatch.pendingHierarchies.empty())
        return 0;
    uint64_t count = 0;
    for (TransformHierarchy* hierarchy : dispatch.pendingHierarchies)
    {
        // Interest is tested before the fence, so hierarchies that no gathered system cares about
        // are not waited for.
        if ((hierarchy->combinedInterestMask & systemMask) == 0)
            continue;
        // Running jobs may still set change bits, so the combined mask is read only once they are
        // done.
        CompleteJobFence(hierarchy->fence);
        if (hierarchy->combinedChangedMask & systemMask)
            count += hierarchy->deepChildCount[0];
    }
    return count;
}

void TransformChangeDispatch::ForEachChanged(uint64_t systemMask, TransformChangedBatchCallback batch, void* userData, TransformChangedCompletionCallback completion)
{
    TransformChangeDispatch& dispatch = *gTransformChangeDispatch;
    dynamic_array<TransformHierarchy*>& pending = dispatch.pendingHierarchies;
    if ((dispatch.changedSystemsMask & systemMask) == 0 || pending.empty())
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }

    GatherJobData* data = NewObjectWithLabel<GatherJobData>(kMemTempJobAlloc);
    // Nothing has been cleared yet, so the changes stay for the next gather.
    if (data == nullptr)
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }
    data->systemMask = systemMask;
    data->pollOnlySystems = dispatch.pollOnlySystems;
    data->hierarchies = pending.data();
    data->jobCount = SplitWorkIntoRanges(data->ranges, int32_t(pending.size()), kMinimumHierarchiesPerJob);
    data->userData = userData;
    data->batch = batch;
    data->completion = completion;

    // Cleared ahead of the completion callback, so that a change made there is not wiped out.
    dispatch.changedSystemsMask &= ~systemMask;
    RunGatherJobs(*data);

    const int64_t keptCount = CloseRangeGaps(pending.data(), data->ranges, data->jobCount);
    pending.resize_uninitialized(size_t(keptCount));
    // Replaces the -2 set by the jobs with the real place, which RemovePendingHierarchy needs.
    for (int64_t position = 0; position < keptCount; ++position)
        pending[position]->pendingListIndex = int32_t(position);

    if (completion != nullptr)
        completion(userData);
    DeleteObjectWithLabel(data, kMemTempJobAlloc);
}

// No masks are asked for: with a single system each one would be just that system's bit.
uint32_t TransformChangeDispatch::GetChangedTransforms(TransformChangeSystemHandle handle, dynamic_array<TransformAccess>& output)
{
    return GatherInto(SystemBit(handle), output, nullptr);
}

uint32_t TransformChangeDispatch::GetChangedTransformsAndMasks(uint64_t systemMask, dynamic_array<TransformAccess>& output, dynamic_array<uint64_t>& masks)
{
    return GatherInto(systemMask, output, &masks);
}

// The system-wide mask alone cannot answer this, because it keeps a bit whose changes were dropped
// by a withdrawn interest. The counter may live on the stack, as no batch runs after the gather
// returns.
bool TransformChangeDispatch::HasChanges(uint64_t systemMask)
{
    std::atomic<uint32_t> batches { 0 };
    ForEachChanged(systemMask, CountBatch, &batches, nullptr);
    return batches.load(std::memory_order_relaxed) > 0;
}
