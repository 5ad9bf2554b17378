/*
 * Creates, reads and frees the position array of a probe set, and releases the record that owns
 * it. The array object sits in kit memory, so creation and freeing pair placement new with an
 * explicit destructor call.
 */
#include "Runtime/GI/Enlighten/Data/ProbeSetData.h"

#include <new>

#include "Platform/GIKit/GIKitRecordFiles.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GeoStream.h"

ProbeSetPositions* CreateProbeSetPositions()
{
    void* memory = GeoAlloc(sizeof(ProbeSetPositions), 8, "ProbeSetPositions");
    return memory != nullptr ? new (memory) ProbeSetPositions(kMemDynamicArray) : nullptr;
}

void FreeProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    positions->~ProbeSetPositions();
    GeoFree(positions, "ProbeSetPositions");
}

bool ReadProbeSetPositions(ProbeSetPositions& positions, Geo::IGeoInputStream* stream)
{
    uint32_t count = 0;
    // Widened first: 0x10000000 positions of 16 bytes are 2^32 bytes, which 32 bits would wrap to
    // 0.
    if (stream->Read(&count, 4, 1) != 1 || uint64_t(count) * sizeof(ProbeSetPosition) > stream->GetRemaining())
        return false;
    if (positions.capacity() < count)
        positions.reserve(count);
    // Capacity still too small means reserve got no memory.
    if (positions.capacity() < count)
        return false;
    positions.resize_uninitialized(count);
    return count == 0 || stream->Read(positions.data(), sizeof(ProbeSetPosition), count) == count;
}

void ReleaseProbeSetData(ProbeSetData& data)
{
    Enlighten::DeleteRadProbeSetCore(data.probeSet);
    data.probeSet = nullptr;
    FreeProbeSetPositions(data.positions);
    data.positions = nullptr;
}
