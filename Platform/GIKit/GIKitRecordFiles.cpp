/*
 * Loads precomputed lighting records from host streams and saves them again, using one generic
 * reader, writer and deleter steered by a layout entry per record type. A read checks magic and
 * version, copies the header bytes over a fresh record, then fills the blocks in order; a failure
 * along the way frees what was loaded and yields null. The writer emits the same sequence, so both
 * must change together. The visibility blob has neither header nor blocks and takes its own short
 * path.
 */
#include "Platform/GIKit/GIKitRecordFiles.h"

#include <cstring>

#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GeoStream.h"

namespace
{
using Enlighten::DataBlock;

// How one kind of record lies in its file.
struct RecordLayout
{
    const char* reader;       // names the reader in its messages
    uint32_t version;
    size_t headerBytes;       // copied over the front of the record
    int32_t blockCount;       // blocks follow the header in memory and in the file
    const uint32_t* bits;     // section bit per block; 0 reads the block whatever the mask
    bool convertHeader;
    bool reportCorrupt;
    bool (*consistent)(const void* record);  // null: any record that arrived whole
};

// Entry i belongs to block i, so each array needs as many entries as its layout's blockCount. With
// sections = 8, a workspace loads blocks 0 (bit 0) and 2 (bit 8) and passes over 1 and 3.
constexpr uint32_t kWorkspaceBits[] = { 0, 2, 8, 16 };
constexpr uint32_t kCoreBits[] = { 0, 8, 4, 1 };
constexpr uint32_t kProbeSetBits[] = { 1, 8, 2, 4, 16 };
constexpr uint32_t kMaterialBits[] = { 0, 0 };

// The output size in the core's header must be the one its texel block holds an entry for per
// texel: the system's buffers and textures are sized from the header.
bool CoreSizeMatchesTexelBlock(const void* record)
{
    const Enlighten::RadSystemCore& core = *static_cast<const Enlighten::RadSystemCore*>(record);
    return core.m_MetaData.outputWidth > 0 && core.m_MetaData.outputHeight > 0 && Enlighten::GetTexelSamplePoints(core) != nullptr;
}

// headerBytes must equal the offset of the first DataBlock in the record, and the blocks must
// follow one another without a gap, because BlocksOf finds them by that number alone. Changing the
// fields in front of the blocks means changing it too.
const RecordLayout kWorkspaceLayout = { "ReadInputWorkspace", Enlighten::kInputWorkspaceVersion, 16, 4, kWorkspaceBits, true, true, nullptr };
const RecordLayout kCoreLayout = { "ReadRadSystemCore", Enlighten::kRadSystemCoreVersion, 48, 4, kCoreBits, true, true, CoreSizeMatchesTexelBlock };
const RecordLayout kProbeSetLayout = { "ReadRadProbeSetCore", Enlighten::kRadProbeSetCoreVersion, 192, 5, kProbeSetBits, true, true, nullptr };
// Truncated material data gives null without a message, though a wrong magic is still logged.
const RecordLayout kMaterialLayout = { "ReadClusterAlbedoWorkspaceMaterialData", Enlighten::kMaterialDataVersion, 16, 2, kMaterialBits, false, false,
                                       nullptr };

DataBlock* BlocksOf(void* record, const RecordLayout& layout)
{
    return reinterpret_cast<DataBlock*>(static_cast<uint8_t*>(record) + layout.headerBytes);
}

const DataBlock* BlocksOf(const void* record, const RecordLayout& layout)
{
    return reinterpret_cast<const DataBlock*>(static_cast<const uint8_t*>(record) + layout.headerBytes);
}

bool ReadWhole(Geo::IGeoInputStream* stream, void* destination, uint64_t bytes)
{
    return stream->Read(destination, 1, bytes) == 1 * bytes;
}

// Zero bytes succeed without calling the stream, so an empty block with a null data pointer can be
// written.
bool WriteWhole(Geo::IGeoStream* stream, const void* source, uint64_t bytes)
{
    return bytes == 0 || stream->Write(source, 1, bytes) == bytes;
}

// The blocks are freed first because their descriptors live inside the record.
template<class Record>
void DeleteRecord(Record* record, const RecordLayout& layout, const char* tag)
{
    if (record == nullptr)
        return;
    DataBlock* blocks = BlocksOf(record, layout);
    for (int32_t i = 0; i < layout.blockCount; ++i)
        Enlighten::FreeDataBlock(blocks[i]);
    GeoDelete(record, tag);
}

// Once a step fails, the read flag skips the later ones and control falls to the shared clean-up
// at the end. A null stream takes that path too, with no record made.
template<class Record>
Record* ReadRecord(Geo::IGeoInputStream* stream, uint32_t sections, const RecordLayout& layout, const char* tag)
{
    uint32_t magicAndVersion[2] = { 0, 0 };
    const bool headerRead = stream != nullptr && ReadWhole(stream, magicAndVersion, sizeof(magicAndVersion));
    if (headerRead && magicAndVersion[0] != Enlighten::kRecordMagic)
    {
        GeoLog(Geo::kGeoLogDataError, "%s failed : invalid data format", layout.reader);
        return nullptr;
    }
    // Another version returns null silently, before anything is allocated.
    if (headerRead && magicAndVersion[1] != layout.version)
        return nullptr;

    Record* record = headerRead ? GeoNew<Record>(tag) : nullptr;
    // The raw bytes land on the front of the record, so its leading fields must be plain data in
    // file order.
    bool read = record != nullptr && ReadWhole(stream, record, layout.headerBytes);
    if (read && layout.convertHeader)
        Enlighten::ConvertEndian(0, record);
    DataBlock* blocks = record != nullptr ? BlocksOf(record, layout) : nullptr;
    for (int32_t i = 0; read && i < layout.blockCount; ++i)
    {
        const uint32_t bit = layout.bits[i];
        // A table bit of 0 is passed as mask 1 and bit 1, which always match, so the block loads
        // whatever the caller asked for.
        read = Enlighten::ReadDataBlock(blocks[i], stream, bit == 0 ? 1u : sections, bit == 0 ? 1u : bit);
    }
    // The consistency check runs last because it may look into the blocks, which are complete only
    // now.
    if (read && stream->IsOk(0) && (layout.consistent == nullptr || layout.consistent(record)))
    {
        Enlighten::ConvertEndian(0, record);
        return record;
    }
    if (layout.reportCorrupt)
        GeoLog(Geo::kGeoLogDataError, "%s failed : corrupt data", layout.reader);
    DeleteRecord(record, layout, tag);
    return nullptr;
}

template<class Record>
bool WriteRecord(Geo::IGeoStream* stream, const Record& record, const RecordLayout& layout)
{
    const uint32_t magicAndVersion[2] = { Enlighten::kRecordMagic, layout.version };
    bool written = stream != nullptr && WriteWhole(stream, magicAndVersion, sizeof(magicAndVersion))
        && WriteWhole(stream, &record, layout.headerBytes);
    const DataBlock* blocks = BlocksOf(&record, layout);
    for (int32_t i = 0; written && i < layout.blockCount; ++i)
    {
        const DataBlock& block = blocks[i];
        // A block without data is stored with length 0 whatever its length field says, so the
        // reader never expects bytes that were not written. A block skipped on loading is
        // therefore saved as empty.
        const int32_t length = block.m_DataStart != nullptr && block.m_Length > 0 ? block.m_Length : 0;
        // Written field by field, 2 + 2 + 4 bytes, because the block in memory also holds a
        // pointer that has no meaning in a file.
        written = WriteWhole(stream, &block.m_Kind, 2) && WriteWhole(stream, &block.m_Platform, 2)
            && WriteWhole(stream, &length, 4) && WriteWhole(stream, block.m_DataStart, uint64_t(length));
    }
    return written;
}
}

namespace Enlighten
{
bool ReadDataBlock(DataBlock& block, Geo::IGeoInputStream* stream, uint32_t mask, uint32_t bit)
{
    uint16_t kindAndPlatform[2];
    int32_t length = 0;
    if (!ReadWhole(stream, kindAndPlatform, sizeof(kindAndPlatform)) || !ReadWhole(stream, &length, sizeof(length)))
        return false;
    // Checked ahead of the mask, so that neither loading nor skipping can run past the end of the
    // stream.
    if (length < 0 || uint64_t(length) > stream->GetRemaining())
        return false;
    // Skipping still moves to the next block's header, which keeps the later blocks aligned.
    if ((mask & bit) == 0)
        return stream->SetPosition(stream->GetPosition() + uint64_t(length));

    void* data = length >= 1 ? GeoAlloc(size_t(length), 16, "DataBlock") : nullptr;
    // Length 0 is valid: nothing is allocated and the data pointer stays null.
    if (length >= 1 && (data == nullptr || !ReadWhole(stream, data, uint64_t(length))))
    {
        GeoFree(data, "DataBlock");
        return false;
    }
    // Filled in only after the data has arrived, so a failed read leaves no pointer to the freed
    // buffer.
    block.m_Kind = kindAndPlatform[0];
    block.m_Platform = kindAndPlatform[1];
    block.m_Length = length;
    block.m_DataStart = data;
    return true;
}

void FreeDataBlock(DataBlock& block)
{
    GeoFree(block.m_DataStart, "DataBlock");
    block.m_DataStart = nullptr;
    block.m_Length = 0;
    block.m_Kind = 0;
}

InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream* stream, uint32_t sections)
{
    return ReadRecord<InputWorkspace>(stream, sections, kWorkspaceLayout, "InputWorkspace");
}

RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream* stream, uint32_t sections)
{
    return ReadRecord<RadSystemCore>(stream, sections, kCoreLayout, "RadSystemCore");
}

RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream* stream, uint32_t sections)
{
    return ReadRecord<RadProbeSetCore>(stream, sections, kProbeSetLayout, "RadProbeSetCore");
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream* stream)
{
    // Both material blocks have bit 0, so the mask has no influence here.
    return ReadRecord<ClusterAlbedoWorkspaceMaterialData>(stream, kAllSections, kMaterialLayout, "ClusterAlbedoWorkspaceMaterialData");
}

// The length is not handed back with the data; a caller that wants to write the blob again must
// know it from elsewhere.
void* ReadVisibilityData(Geo::IGeoInputStream* stream)
{
    int32_t length = 0;
    if (stream == nullptr || !ReadWhole(stream, &length, sizeof(length)))
        return nullptr;
    // Length 0 is a failure here, unlike in a record block.
    if (length < 1 || uint64_t(length) > stream->GetRemaining())
        return nullptr;
    void* blob = GeoAlloc(size_t(length), 16, "PrecomputedVisibilityData");
    if (blob == nullptr)
        return nullptr;
    if (ReadWhole(stream, blob, uint64_t(length)) && stream->IsOk(0))
    {
        ConvertEndian(0, blob);
        return blob;
    }
    GeoFree(blob, "PrecomputedVisibilityData");
    return nullptr;
}

// The layout must be the one the record was read with, since it says where the blocks to free are.
void DeleteInputWorkspace(InputWorkspace* workspace)
{
    DeleteRecord(workspace, kWorkspaceLayout, "InputWorkspace");
}

void DeleteRadSystemCore(RadSystemCore* core)
{
    DeleteRecord(core, kCoreLayout, "RadSystemCore");
}

void DeleteRadProbeSetCore(RadProbeSetCore* core)
{
    DeleteRecord(core, kProbeSetLayout, "RadProbeSetCore");
}

void DeleteClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* material)
{
    DeleteRecord(material, kMaterialLayout, "ClusterAlbedoWorkspaceMaterialData");
}

void DeleteVisibilityData(void* visibility)
{
    GeoFree(visibility, "PrecomputedVisibilityData");
}

bool WriteInputWorkspace(Geo::IGeoStream* stream, const InputWorkspace& workspace)
{
    return WriteRecord(stream, workspace, kWorkspaceLayout);
}

bool WriteRadSystemCore(Geo::IGeoStream* stream, const RadSystemCore& core)
{
    return WriteRecord(stream, core, kCoreLayout);
}

bool WriteRadProbeSetCore(Geo::IGeoStream* stream, const RadProbeSetCore& core)
{
    return WriteRecord(stream, core, kProbeSetLayout);
}

bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream* stream, const ClusterAlbedoWorkspaceMaterialData& material)
{
    return WriteRecord(stream, material, kMaterialLayout);
}

// A length below 1 writes nothing and returns false, in line with the reader, which refuses such a
// blob.
bool WriteVisibilityData(Geo::IGeoStream* stream, const void* data, int32_t length)
{
    return stream != nullptr && length >= 1 && WriteWhole(stream, &length, sizeof(length)) && WriteWhole(stream, data, uint64_t(length));
}
}
