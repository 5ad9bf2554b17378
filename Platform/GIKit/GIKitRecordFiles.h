#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitBlocks.h"

namespace Geo
{
class IGeoInputStream;
class IGeoStream;
}

// Reading and writing the kit's precomputed records through a host stream. A record file is the
// magic, the record version, the record's header bytes and its blocks in record order; a block
// is its kind (u16), platform (u16), length (i32) and length bytes. Readers check every length
// against what is left of the stream before allocating, and hand back records made through
// GeoAlloc (free them with the Delete operations) or null after logging what was wrong.
namespace Enlighten
{
constexpr uint32_t kRecordMagic = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 17;
constexpr uint32_t kRadSystemCoreVersion = 37;
constexpr uint32_t kRadProbeSetCoreVersion = 40;
constexpr uint32_t kMaterialDataVersion = 12;
constexpr uint32_t kAllSections = ~0u;

// Optional blocks: a block whose section bit is not in the mask is skipped and stays empty.
InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream* stream, uint32_t sections);
RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream* stream, uint32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream* stream, uint32_t sections);
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream* stream);
// The visibility blob: an i32 length and that many bytes. Null, silently, when cut or refused.
void* ReadVisibilityData(Geo::IGeoInputStream* stream);

// Reads one block's header and, when mask & bit, its data; otherwise moves past the data. False
// for a negative length, a length beyond the stream's end, a refused allocation or a short read;
// the block then stays empty.
bool ReadDataBlock(DataBlock& block, Geo::IGeoInputStream* stream, uint32_t mask, uint32_t bit);
// Frees the block's data and empties it.
void FreeDataBlock(DataBlock& block);

// Free every block's data, then the record; null does nothing.
void DeleteInputWorkspace(InputWorkspace* workspace);
void DeleteRadSystemCore(RadSystemCore* core);
void DeleteRadProbeSetCore(RadProbeSetCore* core);
void DeleteClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* material);
void DeleteVisibilityData(void* visibility);

// Writers of the same layouts; false when the stream refused a write.
bool WriteInputWorkspace(Geo::IGeoStream* stream, const InputWorkspace& workspace);
bool WriteRadSystemCore(Geo::IGeoStream* stream, const RadSystemCore& core);
bool WriteRadProbeSetCore(Geo::IGeoStream* stream, const RadProbeSetCore& core);
bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream* stream, const ClusterAlbedoWorkspaceMaterialData& material);
bool WriteVisibilityData(Geo::IGeoStream* stream, const void* data, int32_t length);

// Byte-order conversion of a record after reading; mode 0 keeps the device's order, the only
// one the stand-in's data uses.
template<class Record>
void ConvertEndian(int32_t mode, Record* record)
{
    (void)mode;
    (void)record;
}
}
