#include "Runtime/Transform/TransformJobUtilities.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Transform/TransformHierarchy.h"

int32_t CollectHierarchyFences(TransformHierarchy* const* hierarchies, uint32_t count, JobFence* out)
{
    int32_t written = 0;
    for (uint32_t position = 0; position < count; ++position)
    {
        JobFence& fence = hierarchies[position]->fence;
        if (fence.group != nullptr && (written == 0 || !(out[written - 1] == fence)))
            out[written++] = fence;
        ResetJobFence(fence);
    }
    return written;
}

void SortTransformAccessOrder(const TransformAccess* accesses, uint32_t* order, uint32_t count)
{
    for (uint32_t position = 0; position < count; ++position)
        order[position] = position;
    std::sort(order, order + count, [accesses](uint32_t left, uint32_t right) {
        const uintptr_t leftHierarchy = reinterpret_cast<uintptr_t>(accesses[left].hierarchy);
        const uintptr_t rightHierarchy = reinterpret_cast<uintptr_t>(accesses[right].hierarchy);
        if (leftHierarchy != rightHierarchy)
            return leftHierarchy < rightHierarchy;
        return accesses[left].index < accesses[right].index;
    });
}

void ApplyTransformAccessOrder(const uint32_t* order, TransformAccess* accesses, uint32_t count)
{
    VOREL_SCRATCH(copy, TransformAccess, count);
    if (count == 0)
        return;
    memcpy(static_cast<void*>(copy), accesses, count * sizeof(TransformAccess));
    for (uint32_t position = 0; position < count; ++position)
        accesses[position] = copy[order[position]];
}

int32_t SplitTransformRangesByHierarchy(TransformHierarchy* const* hierarchies, uint32_t count, uint32_t wantedRanges, WorkRange* ranges)
{
    if (count == 0)
        return 0;
    if (wantedRanges == 0)
        wantedRanges = 1;
    uint32_t start = 0;
    while (start < count && hierarchies[start] == nullptr)
        ++start;
    if (start == count)
        return 0;

    const uint32_t target = (count + wantedRanges - 1) / wantedRanges;
    int32_t rangeCount = 0;
    while (start < count)
    {
        const uint32_t last = std::min(start + target - 1, count - 1);
        uint32_t end = last + 1;
        while (end < count && hierarchies[end] == hierarchies[last])
            ++end;
        ranges[rangeCount++] = WorkRange { int64_t(start), int64_t(end - start), 0 };
        start = end;
    }
    for (int32_t index = 0; index < rangeCount; ++index)
        ranges[index].rangeCount = rangeCount;
    return rangeCount;
}
