/*
 * Writes the data files of a GI system or probe set, one file per piece, with the path built from
 * the data hash and an extension. Each piece goes through WritePiece, which gives WriteGIDataFile
 * an untyped callback and the record's address; WriteRecordThrough turns the address back into its
 * type and calls the piece's writer. The pieces go out in a fixed order and the first failure
 * stops the rest; nothing here removes the files written before it.
 */
#include "Runtime/GI/Enlighten/Data/GIDataWriter.h"

#include "Platform/GIKit/GIKitRecordFiles.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Platform/GIKit/GeoStream.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"

namespace
{
constexpr int32_t kWrittenPlatform = -1;

// The writer is a template argument, so every pair of type and writer yields a plain function that
// fits the untyped callback. The cast holds because WritePiece uses the same Record for the
// callback and the pointer.
template<class Record, bool (*Writer)(Geo::IGeoStream*, const Record&)>
bool WriteRecordThrough(Geo::IGeoStream* stream, const void* record)
{
    return Writer(stream, *static_cast<const Record*>(record));
}

bool WriteTexture(Geo::IGeoStream* stream, const Geo::GeoRGBXTexture& texture)
{
    return texture.Write(stream);
}

bool WriteMap(Geo::IGeoStream* stream, const ChartMap& map)
{
    return WriteChartMap(map, stream);
}

struct Blob
{
    const void* data;
    int32_t length;
};

bool WriteBlob(Geo::IGeoStream* stream, const Blob& blob)
{
    return Enlighten::WriteVisibilityData(stream, blob.data, blob.length);
}

struct Positions
{
    const ProbeSetPosition* entries;
    uint32_t count;
};

bool WritePositions(Geo::IGeoStream* stream, const Positions& positions)
{
    // A u32 count, then 16 bytes a position, as ReadProbeSetPositions expects: three positions
    // take 4 + 48 = 52 bytes. With a count of 0 entries is not touched and may be null.
    return stream->Write(&positions.count, 4, 1) == 1
        && (positions.count == 0 || stream->Write(positions.entries, 16, positions.count) == positions.count);
}

template<class Record, bool (*Writer)(Geo::IGeoStream*, const Record&)>
bool WritePiece(const core::string& folder, const Hash128& hash, const core::string& extension, const Record* record)
{
    return record != nullptr && WriteGIDataFile(folder, BuildGIDataFilePath(hash, extension.c_str()), WriteRecordThrough<Record, Writer>, record);
}
}

bool WriteGISystemFiles(const core::string& folder, const Hash128& dataHash, const GISystemFiles& files)
{
    const Blob visibility { files.visibility, files.visibilityLength };
    return WritePiece<Enlighten::InputWorkspace, Enlighten::WriteInputWorkspace>(folder, dataHash, GIDataPlatformExtension("iws", kWrittenPlatform), files.inputWorkspace)
        && WritePiece<Blob, WriteBlob>(folder, dataHash, "vis", &visibility)
        && WritePiece<Enlighten::RadSystemCore, Enlighten::WriteRadSystemCore>(folder, dataHash, GIDataPlatformExtension("rsc", kWrittenPlatform), files.core)
        && WritePiece<Enlighten::ClusterAlbedoWorkspaceMaterialData, Enlighten::WriteClusterAlbedoWorkspaceMaterialData>(folder, dataHash, "caw", files.materialData)
        && WritePiece<Geo::GeoRGBXTexture, WriteTexture>(folder, dataHash, "rgb", files.rgbxTexture)
        && WritePiece<ChartMap, WriteMap>(folder, dataHash, "ecm", files.chartMap);
}

bool WriteGIProbeSetFiles(const core::string& folder, const Hash128& dataHash, const Enlighten::RadProbeSetCore& core,
                          const ProbeSetPosition* positions, uint32_t positionCount)
{
    const Positions list { positions, positionCount };
    return WritePiece<Enlighten::RadProbeSetCore, Enlighten::WriteRadProbeSetCore>(folder, dataHash, GIDataPlatformExtension("rpc", kWrittenPlatform), &core)
        && WritePiece<Positions, WritePositions>(folder, dataHash, "pos", &list);
}
