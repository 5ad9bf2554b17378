/*
 * Bins handles into x-z cells and answers rectangle queries from those bins. Insert writes one
 * pool item for each cell a rectangle covers and links it at the head of its bucket's chain; Query
 * clamps its rectangle to the range of cells inserted so far, walks the chains of the cells left,
 * and compares cell coordinates because different cells can share a bucket. Init must run first,
 * since it sizes the pool and buckets, and SetInverseCellSize after it, since Init puts the scale
 * back to 1. Clear starts a new round of inserts and keeps the sizes and the scale.
 */
#include "Modules/AI/crowd/SpatialHashGrid.h"

#include <cmath>
#include <cstring>

namespace
{
// Handles already written by a query, in an open-addressed table of at least twice the output's
// size: an agent sits in several cells, and searching the output for each of its items costs a
// pass over everything found so far.
constexpr int kMaxSeenSlots = 256;

struct SeenHandles
{
    uint64_t slots[kMaxSeenSlots];
    uint32_t mask;
    bool zeroSeen;  // 0 marks a free slot, so handle 0 is kept apart

    explicit SeenHandles(int maxOutput)
    {
        int size = 16;
        // At twice the output size the table is at most half full, so a probe in Add meets a free
        // slot and ends. For maxOutput 20 the size goes 16, 32, 64.
        while (size < 2 * maxOutput)
            size *= 2;
        mask = uint32_t(size - 1);
        zeroSeen = false;
        memset(slots, 0, sizeof(uint64_t) * size);
    }

    static bool Fits(int maxOutput) { return maxOutput <= kMaxSeenSlots / 2; }

    // True the first time a handle is offered.
    bool Add(uint64_t handle)
    {
        if (handle == 0)
        {
            const bool first = !zeroSeen;
            zeroSeen = true;
            return first;
        }
        // The multiply spreads nearby handles over the high bits, the shift brings those down, and
        // a taken slot moves the probe on by one, wrapping at the mask.
        for (uint32_t slot = uint32_t((handle * 0x9E3779B97F4A7C15ull) >> 40) & mask;; slot = (slot + 1) & mask)
        {
            if (slots[slot] == handle)
                return false;
            if (slots[slot] == 0)
            {
                slots[slot] = handle;
                return true;
            }
        }
    }
};

bool IsInOutput(const uint64_t* output, int count, uint64_t handle)
{
    for (int k = 0; k < count; ++k)
    {
        if (output[k] == handle)
            return true;
    }
    return false;
}
}

void SpatialHashGrid::Init(int maxItems)
{
    m_ItemCount = 0;
    m_Items.resize_uninitialized(maxItems > 0 ? maxItems : 0);
    int power = 1;
    while (power < maxItems)
        power *= 2;
    // The count stays a power of two because BucketOf masks with size - 1. For 100 items power
    // reaches 128, giving 64 buckets.
    m_Buckets.resize_uninitialized(power / 2 > 4 ? power / 2 : 4);
    Clear();
    m_InvCellSizeX = 1.0f;
    m_InvCellSizeZ = 1.0f;
}

void SpatialHashGrid::Clear()
{
    // Resetting the heads is enough to forget the old items, as nothing links to them any more.
    for (size_t k = 0; k < m_Buckets.size(); ++k)
        m_Buckets[k] = -1;
    m_ItemCount = 0;
    // The inverted range lets the first Insert set both ends, and is empty until then.
    m_MinX = 65535;
    m_MinZ = 65535;
    m_MaxX = -65535;
    m_MaxZ = -65535;
}

int SpatialHashGrid::BucketOf(int x, int z) const
{
    // Unsigned arithmetic wraps, so negative cells hash without signed overflow.
    const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return int(hash & uint32_t(m_Buckets.size() - 1));
}

void SpatialHashGrid::Insert(uint64_t handle, float minX, float minZ, float maxX, float maxZ)
{
    // floor keeps cells even across zero: -0.5 falls in cell -1, where a plain cast would put it
    // in cell 0 together with 0.5.
    const int x0 = int(std::floor(minX * m_InvCellSizeX));
    const int z0 = int(std::floor(minZ * m_InvCellSizeZ));
    const int x1 = int(std::floor(maxX * m_InvCellSizeX));
    const int z1 = int(std::floor(maxZ * m_InvCellSizeZ));
    m_MinX = x0 < m_MinX ? x0 : m_MinX;
    m_MinZ = z0 < m_MinZ ? z0 : m_MinZ;
    m_MaxX = x1 > m_MaxX ? x1 : m_MaxX;
    m_MaxZ = z1 > m_MaxZ ? z1 : m_MaxZ;
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (m_ItemCount >= int(m_Items.size()))
                return;
            const int bucket = BucketOf(x, z);
            Item& item = m_Items[m_ItemCount];
            item.handle = handle;
            item.next = m_Buckets[bucket];
            item.cellX = int16_t(x);
            item.cellZ = int16_t(z);
            m_Buckets[bucket] = m_ItemCount++;
        }
    }
}

int SpatialHashGrid::Query(float minX, float minZ, float maxX, float maxZ, uint64_t* output, int maxOutput) const
{
    if (m_ItemCount == 0 || maxOutput <= 0)
        return 0;
    int x0 = int(std::floor(minX * m_InvCellSizeX));
    int z0 = int(std::floor(minZ * m_InvCellSizeZ));
    int x1 = int(std::floor(maxX * m_InvCellSizeX));
    int z1 = int(std::floor(maxZ * m_InvCellSizeZ));
    // Cells outside the inserted range hold nothing, and the clamp keeps a huge rectangle from
    // making a huge spiral.
    x0 = x0 < m_MinX ? m_MinX : x0;
    z0 = z0 < m_MinZ ? m_MinZ : z0;
    x1 = x1 > m_MaxX ? m_MaxX : x1;
    z1 = z1 > m_MaxZ ? m_MaxZ : z1;
    if (x0 > x1 || z0 > z1)
        return 0;

    int count = 0;
    // One Insert puts its handle in a cell once, so a single cell needs no duplicate check as long
    // as a handle is inserted once per round.
    if (x0 == x1 && z0 == z1)
    {
        for (int index = m_Buckets[BucketOf(x0, z0)]; index != -1 && count < maxOutput; index = m_Items[index].next)
        {
            const Item& item = m_Items[index];
            if (item.cellX == x0 && item.cellZ == z0)
                output[count++] = item.handle;
        }
        return count;
    }

    // A square spiral from the centre cell, so the nearest cells fill the output first.
    const int centreX = (x0 + x1) / 2;
    const int centreZ = (z0 + z1) / 2;
    int side = (x1 - x0 + 1) > (z1 - z0 + 1) ? (x1 - x0 + 1) : (z1 - z0 + 1);
    // An odd side puts the centre cell in the middle. For 4 x 2 cells the side is 5: 25 visits, of
    // which the 17 outside the rectangle are skipped.
    side |= 1;
    int dx = 0, dz = 0, stepX = 0, stepZ = -1;  // the turn at the centre makes the first step +x
    const int cellCount = side * side;
    const bool useTable = SeenHandles::Fits(maxOutput);
    SeenHandles seen(useTable ? maxOutput : 0);
    for (int visit = 0; visit < cellCount && count < maxOutput; ++visit)
    {
        const int x = centreX + dx;
        const int z = centreZ + dz;
        if (x >= x0 && x <= x1 && z >= z0 && z <= z1)
        {
            for (int index = m_Buckets[BucketOf(x, z)]; index != -1 && count < maxOutput; index = m_Items[index].next)
            {
                const Item& item = m_Items[index];
                if (item.cellX != x || item.cellZ != z)
                    continue;
                if (useTable ? seen.Add(item.handle) : !IsInOutput(output, count, item.handle))
                    output[count++] = item.handle;
            }
        }
        // The corners of the spiral: the offsets run (0,0), (1,0), (1,1), (0,1), (-1,1), (-1,0),
        // (-1,-1), (0,-1), (1,-1), (2,-1), and the step turns a quarter at the start and at each
        // corner. The 1 - dz case makes the last side one longer, which moves out to the next
        // ring.
        if (dx == dz || (dx < 0 && dx == -dz) || (dx > 0 && dx == 1 - dz))
        {
            const int turned = stepX;
            stepX = -stepZ;
            stepZ = turned;
        }
        dx += stepX;
        dz += stepZ;
    }
    return count;
}
