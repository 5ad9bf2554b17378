#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Utilities/Hash128.h"

struct ChartMap;
struct ProbeSetPosition;
namespace Enlighten
{
struct InputWorkspace;
struct RadSystemCore;
struct RadProbeSetCore;
struct ClusterAlbedoWorkspaceMaterialData;
}
namespace Geo
{
class GeoRGBXTexture;
}

// The six pieces of one GI system as a builder hands them over; all borrowed.
struct GISystemFiles
{
    const Enlighten::InputWorkspace* inputWorkspace = nullptr;
    const void* visibility = nullptr;
    int32_t visibilityLength = 0;
    const Enlighten::RadSystemCore* core = nullptr;
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    const Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    const ChartMap* chartMap = nullptr;
};

// Writes a system's (probe set's) data files under the GI folder through the kit's stream, for
// the running platform; false, logged, when a file could not be written.
bool WriteGISystemFiles(const core::string& folder, const Hash128& dataHash, const GISystemFiles& files);
bool WriteGIProbeSetFiles(const core::string& folder, const Hash128& dataHash, const Enlighten::RadProbeSetCore& core,
                          const ProbeSetPosition* positions, uint32_t positionCount);
