#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"

// The kit's views of its precomputed data blocks: the few values the stand-in reads from them.
namespace Enlighten
{
// A system's input workspace: its sample points, six floats each (position, normal).
struct InputWorkspace
{
    Geo::GeoGuid guid;
    int32_t samplePointCount = 0;
    const float* samplePoints = nullptr;
};

// A system's precomputed core: per output texel its sample point (-1 uncovered) and material
// cluster, rows from the top.
struct RadSystemCore
{
    Geo::GeoGuid guid;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    const int32_t* texelSamplePoints = nullptr;  // outputWidth x outputHeight
    const int32_t* texelClusters = nullptr;      // outputWidth x outputHeight; may be null (cluster 0)
};

// A probe set's precomputed core.
struct RadProbeSetCore
{
    Geo::GeoGuid guid;
    int32_t probeCount = 0;
};

}
