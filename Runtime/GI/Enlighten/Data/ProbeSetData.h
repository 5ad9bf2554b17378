#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

namespace Enlighten
{
struct RadProbeSetCore;
}
namespace Geo
{
class IGeoInputStream;
}

// One probe's position as the kit takes it: 16 bytes.
struct ProbeSetPosition
{
    float x, y, z, w;
};

// The positions of a probe set's probes, storage under the label DynamicArray. The array record
// itself comes from the kit's allocator (CreateProbeSetPositions, FreeProbeSetPositions).
typedef dynamic_array<ProbeSetPosition, 16> ProbeSetPositions;

// An empty array; null when the kit's allocator refuses it.
ProbeSetPositions* CreateProbeSetPositions();
// Frees the storage the array owns and the array; null does nothing.
void FreeProbeSetPositions(ProbeSetPositions* positions);
// Reads the u32 count and count positions; false when cut or when the count is beyond the
// stream's end (checked before the array grows).
bool ReadProbeSetPositions(ProbeSetPositions& positions, Geo::IGeoInputStream* stream);

// The cached data of one probe set; the record owns both pieces.
struct ProbeSetData
{
    Enlighten::RadProbeSetCore* probeSet = nullptr;
    ProbeSetPositions* positions = nullptr;
};

// Frees both pieces and nulls them.
void ReleaseProbeSetData(ProbeSetData& data);
