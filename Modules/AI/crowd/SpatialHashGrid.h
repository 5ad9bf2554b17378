#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Buckets of crowd handles by x-z cell, rebuilt every update into a pool sized in advance, so
// neighbour queries touch only the cells around an agent.
class SpatialHashGrid
{
public:
    struct Item
    {
        uint64_t handle;
        int32_t next;  // next item of the bucket's chain, -1 ends it
        int16_t cellX;
        int16_t cellZ;
    };

    SpatialHashGrid() : m_Items(kMemAI), m_Buckets(kMemAI) {}

    // Sizes the pool for maxItems and the buckets for half its power of two (at least 4).
    void Init(int maxItems);
    void Clear();
    void SetInverseCellSize(float x, float z)
    {
        m_InvCellSizeX = x;
        m_InvCellSizeZ = z;
    }
    // Adds the handle to every cell the rectangle (min x, min z, max x, max z) touches; cells
    // beyond a full pool are dropped.
    void Insert(uint64_t handle, float minX, float minZ, float maxX, float maxZ);
    // Handles in the rectangle's cells, nearest cells first, each once; the count written.
    int Query(float minX, float minZ, float maxX, float maxZ, uint64_t* output, int maxOutput) const;

    int GetItemCount() const { return m_ItemCount; }
    int GetPoolSize() const { return int(m_Items.size()); }
    int GetBucketCount() const { return int(m_Buckets.size()); }

private:
    int BucketOf(int x, int z) const;

    int32_t m_ItemCount = 0;
    dynamic_array<Item> m_Items;
    dynamic_array<int32_t> m_Buckets;
    float m_InvCellSizeX = 1.0f;
    float m_InvCellSizeZ = 1.0f;
    int32_t m_MinX = 65535;
    int32_t m_MinZ = 65535;
    int32_t m_MaxX = -65535;
    int32_t m_MaxZ = -65535;
};
