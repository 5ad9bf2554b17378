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

// A system's precomputed core.
struct RadSystemCore
{
    Geo::GeoGuid guid;
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
};

// A probe set's precomputed core.
struct RadProbeSetCore
{
    Geo::GeoGuid guid;
    int32_t probeCount = 0;
};

// Where a system's solve goes; made for a system core and released on the worker.
struct SolutionSpace
{
    Geo::GeoGuid systemGuid;
    int32_t irradianceFormat = 5;
    void* const* outputTextures = nullptr;  // by output kind; borrowed
};
}
