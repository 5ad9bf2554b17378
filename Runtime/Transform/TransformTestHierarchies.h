#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Runtime/Transform/TransformHierarchy.h"

// Test fixtures: hierarchies laid out straight from a parent list, without Transform objects.
// Slot i holds the i-th node of a depth-first pre-order walk, so every parent precedes its
// children.
inline TransformHierarchy* BuildTestHierarchy(const std::vector<int32_t>& parents)
{
    const uint32_t count = uint32_t(parents.size());
    TransformHierarchy* hierarchy = TransformHierarchy::Create(count, kMemTransform);
    TransformHierarchy::TakeFreeRun(*hierarchy, int32_t(count) - 1);
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        hierarchy->parentIndices[slot] = parents[slot];
        hierarchy->deepChildCount[slot] = 1;
        hierarchy->transforms[slot] = nullptr;
    }
    for (uint32_t slot = count - 1; slot > 0; --slot)
        hierarchy->deepChildCount[parents[slot]] += hierarchy->deepChildCount[slot];
    return hierarchy;
}

// A root with count - 1 direct children.
inline TransformHierarchy* BuildFlatTestHierarchy(uint32_t count)
{
    std::vector<int32_t> parents(count, 0);
    parents[0] = -1;
    return BuildTestHierarchy(parents);
}

// A chain: each slot the parent of the next.
inline TransformHierarchy* BuildChainTestHierarchy(uint32_t count)
{
    std::vector<int32_t> parents(count);
    for (uint32_t slot = 0; slot < count; ++slot)
        parents[slot] = int32_t(slot) - 1;
    return BuildTestHierarchy(parents);
}
