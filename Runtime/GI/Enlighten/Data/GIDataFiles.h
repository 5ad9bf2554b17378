#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/GI/Enlighten/Data/ProbeSetData.h"
#include "Runtime/Utilities/Hash128.h"

class FileAccessor;
struct ChartMap;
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

// The precomputed GI data files of a scene's GI folder: one file per piece of a system or probe
// set, at "<first two digits>/<32 digits of the data hash>.<extension>", where the input
// workspace, system core and probe-set core append "." and a platform name. Every read
// operation returns true with a record the caller then owns, or false after logging; the slot
// is set to null when the file opened but could not be read, and left as it was when the file
// did not open.

// "neo" for -1 (the running platform) and 5, "ref" for 0, "sse" for 1, "nil" for the rest.
const char* GetGIDataPlatformName(int32_t platform);
core::string BuildGIDataFilePath(const Hash128& key, const char* extension);
// The extension of a platform-dependent kind for a platform index.
core::string GIDataPlatformExtension(const char* kind, int32_t platform);
// Folder and relative path joined; made absolute unless a mounted handler serves the folder.
core::string ResolveGIDataPath(const core::string& folder, const core::string& relativePath);
// Opens for reading; logs the relative and the tried path when the file does not open.
bool OpenGIDataFile(FileAccessor& file, const core::string& folder, const core::string& relativePath);

bool ReadInputWorkspaceFile(Enlighten::InputWorkspace*& out, const core::string& folder, const Hash128& key, int32_t platform);
bool ReadVisibilityDataFile(void*& out, const core::string& folder, const Hash128& key);
bool ReadSystemCoreFile(Enlighten::RadSystemCore*& out, const core::string& folder, const Hash128& key, int32_t platform);
bool ReadMaterialDataFile(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const core::string& folder, const Hash128& key);
bool ReadRGBXTextureFile(Geo::GeoRGBXTexture*& out, const core::string& folder, const Hash128& key);
bool ReadChartMapFile(ChartMap*& out, const core::string& folder, const Hash128& key);
bool ReadProbeSetCoreFile(Enlighten::RadProbeSetCore*& out, const core::string& folder, const Hash128& key, int32_t platform);
bool ReadProbeSetPositionsFile(ProbeSetPositions*& out, const core::string& folder, const Hash128& key);

namespace Geo
{
class IGeoStream;
}
// Writes one data file through the kit's stream: makes the key's subfolder under the folder,
// creates the file and runs the writer over it. False, logged, when any step fails.
typedef bool (*GIDataFileWriter)(Geo::IGeoStream* stream, const void* record);
bool WriteGIDataFile(const core::string& folder, const core::string& relativePath, GIDataFileWriter writer, const void* record);
