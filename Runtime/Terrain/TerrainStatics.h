#pragma once

#include <cstdint>

#include "Runtime/Shaders/FastPropertyName.h"

class FixedBlockPool;

// Start-up state of the terrain and tree renderer: its pools and its shader property names.

// The tree-wind names: the fifteen wind vectors in output order, then these two.
enum TreeWindPropertyName : int32_t
{
    kTreeWindAnimationName = 15,  // "_ST_WindAnimation"
    kTreeWindEnabledName = 16,    // "_WindEnabled"
    kTreeWindPropertyNameCount = 17,
};

inline int32_t TreeWindVectorName(int32_t output)
{
    return output;
}

// Interned at start-up; ids are -1 before.
const FastPropertyName* GetTreeWindPropertyNames();
void InternTreeWindPropertyNames();

// Null outside the engine's start-up to shutdown.
FixedBlockPool* GetQuadTreeNodeRendererPool();
// The 64-byte pool shared by pool allocations; made once, whichever user asks first.
FixedBlockPool* CreateMemPoolAllocPool();
FixedBlockPool* GetMemPoolAllocPool();
