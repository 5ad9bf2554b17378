/*
 * Welds equal positions in place with a chained hash table built in one scratch block. Indices are
 * checked before anything changes; then one pass compacts the positions and fills remap, and the
 * indices are rewritten through remap last.
 */
#include "Runtime/Utilities/WeldVertices.h"

#include <bit>
#include <cstring>

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Equal positions share a bucket: -0 and +0 differ only in the top bit of the key, which the
// mask drops.
uint32_t BucketOf(const Vector3f& position, uint32_t bucketMask)
{
    // The multipliers are odd, so flipping a sign bit changes the wrapped sum by exactly 2^31, the
    // bit the mask removes.
    const uint32_t key = (FloatBits(position.x) + 11u * FloatBits(position.y) - 17u * FloatBits(position.z)) & 0x7fffffffu;
    // The mask keeps only low bits, so the shifts fold higher bits down; simple values such as 1.0
    // and 2.0 differ only in high bits.
    return (key ^ (key >> 12) ^ (key >> 22)) & bucketMask;
}

bool SamePosition(const Vector3f& a, const Vector3f& b)
{
    // Comparing as floats makes -0 equal +0 and keeps a NaN position from matching anything, even
    // itself.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void FillIdentity(dynamic_array<int32_t>& remap, size_t count)
{
    remap.resize_uninitialized(count);
    for (size_t index = 0; index < remap.size(); ++index)
        remap[index] = static_cast<int32_t>(index);
}

bool IndicesAreInRange(const dynamic_array<uint32_t>& indices, size_t positionCount)
{
    for (size_t at = 0; at < indices.size(); ++at)
    {
        if (indices[at] < positionCount)
            continue;
        LogFormatted(kLogModeError, 0, __LINE__, "WeldVertices: index %u at %zu is not below the vertex count %zu; nothing welded",
            indices[at], at, positionCount);
        return false;
    }
    return true;
}
}

void WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    const size_t count = positions.size();
    if (!IndicesAreInRange(indices, count))
    {
        FillIdentity(remap, count);
        return;
    }
    remap.resize_uninitialized(count);
    if (remap.size() != count)
        return;

    // A power of two lets a mask choose the bucket: 5 positions give 8 buckets and mask 7.
    const size_t bucketCount = count <= 1 ? 1 : std::bit_ceil(count);
    const uint32_t bucketMask = static_cast<uint32_t>(bucketCount - 1);
    VOREL_SCRATCH(scratch, int32_t, bucketCount + count);
    if (scratch == nullptr)
    {
        FillIdentity(remap, count);
        return;
    }
    int32_t* heads = scratch;              // per bucket: the newest welded position, -1 when empty
    int32_t* links = scratch + bucketCount;  // per welded position: the next in its chain, -1 at the end
    for (size_t bucket = 0; bucket < bucketCount; ++bucket)
        heads[bucket] = -1;

    int32_t welded = 0;
    for (size_t index = 0; index < count; ++index)
    {
        const Vector3f position = positions[index];
        const uint32_t bucket = BucketOf(position, bucketMask);
        int32_t match = heads[bucket];
        while (match != -1 && !SamePosition(positions[match], position))
            match = links[match];
        if (match != -1)
        {
            remap[index] = match;
            continue;
        }
        remap[index] = welded;
        // welded never exceeds index, so this write cannot overwrite a position still to be read.
        positions[welded] = position;
        links[welded] = heads[bucket];
        heads[bucket] = welded;
        ++welded;
    }

    // Nothing merged, so remap is the identity and the indices are already right.
    if (static_cast<size_t>(welded) == count)
        return;
    positions.resize_uninitialized(static_cast<size_t>(welded));
    // The range check at the start keeps this lookup inside remap.
    for (uint32_t& vertex : indices)
        vertex = static_cast<uint32_t>(remap[vertex]);
}
