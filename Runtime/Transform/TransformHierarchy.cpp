/*
 * Builds and edits the slot storage of transform trees: one allocation holds the header and its
 * parallel arrays, and two chains through the same link arrays separate used slots from free ones.
 * Because used slots are chained in pre-order, a sub-tree is a contiguous run whose length is its
 * root's deepChildCount, and copying, unlinking and marking all rely on that. The link helpers
 * touch neither parent indices nor counts, so callers combine them with AddToDeepChildCount and
 * their own parent updates. Changes are recorded as bits here and queued elsewhere.
 */
#include "Runtime/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Float4Conversion.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
constexpr float kScaleKindTolerance = 1e-4f;

// Reserves count elements of T at the running offset and returns where they start.
template<class T>
size_t Reserve(size_t& offset, uint32_t count)
{
    // Aligns first, then advances past the array. With offset 20, a uint64_t and count 3, the
    // array starts at 24 and the next free offset is 48.
    const size_t start = AlignUp(offset, alignof(T));
    offset = start + sizeof(T) * count;
    return start;
}

template<class T>
T* At(uint8_t* block, size_t offset)
{
    return reinterpret_cast<T*>(block + offset);
}

// Unlike a comparison with zero, this also reports -0.0f as negative, in line with the sign tests
// of the header's rotation functions.
bool SignBit(float value)
{
    return std::signbit(value);
}

// Copies what belongs to the slot itself. Parent index and chain links refer to slot numbers of
// the source, so they are left for the caller to set in the target. The sub-tree size can be
// copied as it stands because callers copy whole sub-trees.
void CopySlot(const TransformHierarchy& source, uint32_t from, TransformHierarchy& target, uint32_t to, uint64_t permanentMask, uint64_t extraChangedMask, uint32_t hierarchySystemMask, bool clone)
{
    target.localTransforms[to] = source.localTransforms[from];
    target.scaleKind[to] = source.scaleKind[from];
    target.deepChildCount[to] = source.deepChildCount[from];
    target.transforms[to] = source.transforms[from];

    uint64_t interest = source.interestMask[from];
    uint32_t hierarchyInterest = source.hierarchySystemInterest[from];
    if (clone)
    {
        // A clone keeps just the interest covered by the given masks; a plain copy keeps
        // everything its source had.
        interest &= permanentMask;
        hierarchyInterest &= hierarchySystemMask;
    }
    // Limited by the interest after masking, so no changed bit survives without interest. With
    // interest 0110, extra 0010 and changed 1100 the result is 0110.
    const uint64_t changed = interest & (extraChangedMask | source.hasChangedMask[from]);
    target.interestMask[to] = interest;
    target.hierarchySystemInterest[to] = hierarchyInterest;
    target.hasChangedMask[to] = changed;
    target.combinedInterestMask |= interest;
    target.combinedChangedMask |= changed;
}
}

TransformHierarchy* TransformHierarchy::Create(uint32_t capacity, MemLabelId label)
{
    if (capacity == 0)
        capacity = 1;

    // First pass: work out where each array lies and how large the block gets. Since the block is
    // allocated at a multiple of 16, an aligned offset is also an aligned address, which the SIMD
    // members of the TRS array need.
    size_t offset = sizeof(TransformHierarchy);
    const size_t trsAt = AlignUp(offset, 16);
    offset = trsAt + sizeof(TransformTRS) * capacity;
    const size_t parentsAt = Reserve<int32_t>(offset, capacity);
    const size_t countsAt = Reserve<uint32_t>(offset, capacity);
    const size_t transformsAt = Reserve<Transform*>(offset, capacity);
    const size_t scaleKindAt = Reserve<uint32_t>(offset, capacity);
    const size_t changedAt = Reserve<uint64_t>(offset, capacity);
    const size_t interestAt = Reserve<uint64_t>(offset, capacity);
    const size_t systemInterestAt = Reserve<uint32_t>(offset, capacity);
    const size_t nextAt = Reserve<int32_t>(offset, capacity);
    const size_t prevAt = Reserve<int32_t>(offset, capacity);

    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(offset, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    // Zeroing has to precede the placement new, which sets up the header. It gives the masks,
    // counts and transform pointers their starting values.
    memset(block, 0, offset);

    TransformHierarchy* hierarchy = new (block) TransformHierarchy();
    hierarchy->capacity = capacity;
    hierarchy->localTransforms = At<TransformTRS>(block, trsAt);
    hierarchy->parentIndices = At<int32_t>(block, parentsAt);
    hierarchy->deepChildCount = At<uint32_t>(block, countsAt);
    hierarchy->transforms = At<Transform*>(block, transformsAt);
    hierarchy->scaleKind = At<uint32_t>(block, scaleKindAt);
    hierarchy->hasChangedMask = At<uint64_t>(block, changedAt);
    hierarchy->interestMask = At<uint64_t>(block, interestAt);
    hierarchy->hierarchySystemInterest = At<uint32_t>(block, systemInterestAt);
    hierarchy->nextIndices = At<int32_t>(block, nextAt);
    hierarchy->prevIndices = At<int32_t>(block, prevAt);

    // Chains all slots as free in ascending order. For capacity 3, next is 1, 2, -1 and prev is
    // -1, 0, 1. CopySubtree depends on this order.
    for (uint32_t slot = 0; slot < capacity; ++slot)
    {
        hierarchy->nextIndices[slot] = slot + 1 < capacity ? static_cast<int32_t>(slot + 1) : -1;
        hierarchy->prevIndices[slot] = static_cast<int32_t>(slot) - 1;
        hierarchy->parentIndices[slot] = -1;
    }
    hierarchy->firstFree = 0;
    // Zero would be a valid place in the pending list, and Destroy would then try to remove a
    // hierarchy that was not queued.
    hierarchy->pendingListIndex = -1;
    hierarchy->combinedChangedMask = 0;
    hierarchy->combinedInterestMask = 0;
    hierarchy->fence = JobFence();
    hierarchy->memLabel = label;
    TransformChangeDispatch::CopyKindSystemMasks(*hierarchy);
    return hierarchy;
}

// Frees the storage but not the Transform objects its slots point to. Null is ignored.
void TransformHierarchy::Destroy(TransformHierarchy* hierarchy)
{
    if (hierarchy == nullptr)
        return;
    // Jobs under this fence may still use the arrays, so they must finish before the memory goes.
    CompleteJobFence(hierarchy->fence);
    if (hierarchy->pendingListIndex != -1)
        TransformChangeDispatch::RemovePendingHierarchy(*hierarchy);
    // The label lives inside the block, so it is copied out before the header is destroyed.
    const MemLabelId label = hierarchy->memLabel;
    hierarchy->~TransformHierarchy();
    FreeWithLabel(hierarchy, label);
}

uint32_t TransformHierarchy::ComputeScaleKind(const TransformHierarchy& hierarchy, uint32_t slot)
{
    const Float4 scale = hierarchy.localTransforms[slot].scale;
    const float x = scale[0], y = scale[1], z = scale[2];
    // An odd number of negative axes mirrors. (-1, 1, 1) and (-1, -1, -1) do; (-1, -1, 1) does
    // not, but ends up non-uniform below.
    const bool mirrored = (SignBit(x) ^ SignBit(y) ^ SignBit(z)) != 0;
    if (mirrored)
        return uint32_t(kMirroredScale) | uint32_t(kNonUniformScale);
    // All three pairs are needed because small differences add up: in 1.0, 1.00008, 1.00016
    // neighbours are within tolerance, but the outer two are not.
    const bool nonUniform = std::fabs(x - y) > kScaleKindTolerance || std::fabs(y - z) > kScaleKindTolerance || std::fabs(z - x) > kScaleKindTolerance;
    if (nonUniform)
        return kNonUniformScale;
    const bool notOne = std::fabs(x - 1.0f) > kScaleKindTolerance && std::fabs(y - 1.0f) > kScaleKindTolerance && std::fabs(z - 1.0f) > kScaleKindTolerance;
    return notOne ? kUniformScale : 0;
}

// Must run after a write to the local scale, since GetWorldScaleKind reads the cached bits and not
// the scale.
void TransformHierarchy::UpdateScaleKind(TransformHierarchy& hierarchy, uint32_t slot)
{
    hierarchy.scaleKind[slot] = ComputeScaleKind(hierarchy, slot);
}

// Stores the values as given, without normalising the rotation, and refreshes the cached scale
// kind. It marks no change; that is up to the caller.
void TransformHierarchy::SetLocalTRS(TransformHierarchy& hierarchy, uint32_t slot, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    TransformTRS& trs = hierarchy.localTransforms[slot];
    trs.position = Float4{position.x, position.y, position.z, 0.0f};
    trs.rotation = Float4{rotation.x, rotation.y, rotation.z, rotation.w};
    trs.scale = Float4{scale.x, scale.y, scale.z, 0.0f};
    UpdateScaleKind(hierarchy, slot);
}

// Detaches the free slots from the head through lastSlot, which must be on the free list. With 0,
// 1, 2, 3 free and lastSlot 1, the list then starts at 2, and 0, 1 form a closed run.
void TransformHierarchy::TakeFreeRun(TransformHierarchy& hierarchy, int32_t lastSlot)
{
    const int32_t newHead = hierarchy.nextIndices[lastSlot];
    hierarchy.firstFree = newHead;
    if (newHead != -1)
        hierarchy.prevIndices[newHead] = -1;
    hierarchy.nextIndices[lastSlot] = -1;
}

// Expects first through last to be linked to each other already; just the two ends are joined to
// the chain. The successor is read first because the next write overwrites it.
void TransformHierarchy::InsertRunAfter(TransformHierarchy& hierarchy, int32_t after, int32_t first, int32_t last)
{
    const int32_t successor = hierarchy.nextIndices[after];
    hierarchy.nextIndices[after] = first;
    hierarchy.prevIndices[first] = after;
    hierarchy.nextIndices[last] = successor;
    if (successor != -1)
        hierarchy.prevIndices[successor] = last;
}

// Closes the gap around the run and keeps its inner links, so it can go straight to InsertRunAfter
// or FreeRun.
void TransformHierarchy::UnlinkRun(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    const int32_t predecessor = hierarchy.prevIndices[first];
    const int32_t successor = hierarchy.nextIndices[last];
    if (predecessor != -1)
        hierarchy.nextIndices[predecessor] = successor;
    if (successor != -1)
        hierarchy.prevIndices[successor] = predecessor;
    hierarchy.prevIndices[first] = -1;
    hierarchy.nextIndices[last] = -1;
}

// Puts the run in front of the free list in its existing order, so it must have been unlinked from
// the used chain first.
void TransformHierarchy::FreeRun(TransformHierarchy& hierarchy, int32_t first, int32_t last)
{
    const int32_t oldHead = hierarchy.firstFree;
    hierarchy.nextIndices[last] = oldHead;
    if (oldHead != -1)
        hierarchy.prevIndices[oldHead] = last;
    hierarchy.prevIndices[first] = -1;
    hierarchy.firstFree = first;
    // Freed slots own no transform any more.
    for (int32_t slot = first; slot != -1 && slot != oldHead; slot = hierarchy.nextIndices[slot])
        hierarchy.transforms[slot] = nullptr;
}

// Adjusts the given slot and its ancestors up to the root; -1 does nothing. To take out a sub-tree
// of 3, pass its parent and -3. The signed casts let a negative delta subtract.
void TransformHierarchy::AddToDeepChildCount(TransformHierarchy& hierarchy, int32_t slot, int32_t delta)
{
    for (; slot != -1; slot = hierarchy.parentIndices[slot])
        hierarchy.deepChildCount[slot] = static_cast<uint32_t>(static_cast<int32_t>(hierarchy.deepChildCount[slot]) + delta);
}

void TransformHierarchy::CopySubtree(const TransformHierarchy& source, uint32_t sourceSlot, TransformHierarchy& target, uint64_t permanentMask, uint64_t extraChangedMask, uint32_t hierarchySystemMask, bool clone)
{
    const uint32_t count = source.deepChildCount[sourceSlot];
    // The free list of a new target is 0, 1, 2 and so on, so taking it up to count - 1 leaves
    // slots 0 to count - 1 chained in pre-order. The target needs at least count slots.
    TakeFreeRun(target, static_cast<int32_t>(count) - 1);
    int32_t from = static_cast<int32_t>(sourceSlot);
    for (uint32_t to = 0; to < count; ++to, from = source.nextIndices[from])
        CopySlot(source, static_cast<uint32_t>(from), target, to, permanentMask, extraChangedMask, hierarchySystemMask, clone);
}

// Despite its name it leaves the source untouched; unlinking and freeing the old slots is the
// caller's job. The target slots follow the free chain and need not be adjacent. At least count of
// them must be free, as running out is not checked.
void TransformHierarchy::MoveSubtree(const TransformHierarchy& source, uint32_t sourceSlot, TransformHierarchy& target, uint64_t permanentMask, uint64_t extraChangedMask, uint32_t hierarchySystemMask, bool clone, int32_t& firstOut, int32_t& lastOut)
{
    const uint32_t count = source.deepChildCount[sourceSlot];
    int32_t from = static_cast<int32_t>(sourceSlot);
    int32_t to = target.firstFree;
    int32_t last = -1;
    firstOut = to;
    for (uint32_t copied = 0; copied < count; ++copied)
    {
        CopySlot(source, static_cast<uint32_t>(from), target, static_cast<uint32_t>(to), permanentMask, extraChangedMask, hierarchySystemMask, clone);
        last = to;
        from = source.nextIndices[from];
        to = target.nextIndices[to];
    }
    // The list now begins behind the used slots. Cutting the link of the last one leaves a
    // detached run, ready for InsertRunAfter.
    target.firstFree = to;
    if (to != -1)
        target.prevIndices[to] = -1;
    target.nextIndices[last] = -1;
    lastOut = last;
}

// Sets bits without queueing the hierarchy. A slot takes on just the bits it is interested in: a
// mask of 11 against an interest of 01 marks 01.
void TransformHierarchy::MarkChanged(TransformHierarchy& hierarchy, uint32_t slot, uint64_t selfMask, uint64_t descendantMask)
{
    uint64_t combined = hierarchy.interestMask[slot] & selfMask;
    hierarchy.hasChangedMask[slot] |= combined;

    // Every interest mask is a subset of the combined one, so when no transform of the hierarchy
    // wants a descendant bit the walk below would mark nothing.
    if ((descendantMask & hierarchy.combinedInterestMask) != 0)
    {
        // The count includes the slot itself, so a sub-tree of 4 leaves 3 nodes, which follow
        // directly in the chain.
        const uint32_t remaining = hierarchy.deepChildCount[slot] - 1;
        int32_t node = hierarchy.nextIndices[slot];
        for (uint32_t visited = 0; visited < remaining; ++visited, node = hierarchy.nextIndices[node])
        {
            const uint64_t bits = hierarchy.interestMask[node] & descendantMask;
            hierarchy.hasChangedMask[node] |= bits;
            combined |= bits;
        }
    }
    hierarchy.combinedChangedMask |= combined;
}

uint32_t TransformAccess::GetWorldScaleKind(const TransformAccess& access)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    uint32_t kind = hierarchy.scaleKind[access.index];
    for (int32_t slot = hierarchy.parentIndices[access.index]; slot != -1; slot = hierarchy.parentIndices[slot])
    {
        const uint32_t ancestor = hierarchy.scaleKind[slot];
        // Mirroring cancels in pairs, so this bit is XORed while the others accumulate. Two
        // mirrored levels of kind 6 combine to 2: non-uniform, no longer mirrored.
        const uint32_t mirrored = (kind ^ ancestor) & kMirroredScale;
        kind = ((kind | ancestor) & ~uint32_t(kMirroredScale)) | mirrored;
    }
    // Uniform and non-uniform levels together give 3; non-uniform wins, leaving 2.
    if (kind & kNonUniformScale)
        kind &= ~uint32_t(kUniformScale);
    return kind;
}
