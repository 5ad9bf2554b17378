#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class IDecompressor;
struct SerializedSubProgram;

// The compiled programs of a shader: one LZ4-compressed blob per shader compiler platform, as the
// shader stores them, and the reading of the one platform's decompressed blob (a directory of
// {offset, length} entries, each a sub-program entry).

enum : uint32_t
{
    kShaderPlatformNone = 21,
    kMinProgramBlobVersion = 201609011,
    kProgramBlobStructsAfterVersion = 201703279,     // constant buffers carry structs after it
    kProgramBlobTextureFlagsAfterVersion = 201708219, // texture bindings carry a flags word after it
    kProgramBlobSamplerIndexAfterVersion = 201802149, // texture extra is the sampler index after it
};

// The stored per-platform arrays; entry i of each describes platform i's blob. Only lives
// during a transfer.
struct ShaderCompressedBlobs
{
    explicit ShaderCompressedBlobs(MemLabelId label)
        : platforms(label), offsets(label), compressedLengths(label), decompressedLengths(label), compressedBlob(label) {}

    dynamic_array<uint32_t> platforms;
    dynamic_array<uint32_t> offsets;
    dynamic_array<uint32_t> compressedLengths;
    dynamic_array<uint32_t> decompressedLengths;
    dynamic_array<uint8_t> compressedBlob;

    // The five fields in stored order, each aligned after, inline in the owner's record.
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer)
    {
        transfer.Transfer(platforms, "platforms");
        transfer.Align();
        transfer.Transfer(offsets, "offsets");
        transfer.Align();
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Align();
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        transfer.Align();
        transfer.Transfer(compressedBlob, "compressedBlob");
        transfer.Align();
    }
};

// The shader compiler platform of a renderer kind; 21 (none) for kinds without one.
uint32_t GetShaderPlatformForRenderer(int32_t renderer);

// The index into the stored arrays for a device of that renderer kind: 0 for the null device;
// the first entry of its platform; 0, with an error logged, when the platform is not stored.
uint32_t SelectShaderCompilerPlatform(int32_t renderer, const dynamic_array<uint32_t>& platforms);

// Decompresses [offset, offset + compressedLength) of compressedBlob into destination, sized to
// decompressedLength. Leaves destination empty when a length is 0 or the span lies outside the
// blob; empty, with an error logged, when the data does not decode to exactly that length.
void DecompressProgramBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
    dynamic_array<uint8_t>& destination, uint32_t decompressedLength, uint32_t compressedLength, uint32_t offset);

// Chooses the device's platform among the stored blobs and decompresses it into destination;
// destination stays empty when nothing usable is stored.
void DecompressDevicePlatformBlob(int32_t renderer, const ShaderCompressedBlobs& stored, dynamic_array<uint8_t>& destination);

// Entry index of a decompressed blob; false, with null and 0, when the blob holds no such entry
// or the entry does not lie inside the blob.
bool GetProgramBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& data, uint32_t& size);

// The entry's program type; 0 when the entry is shorter than 8 bytes or of a version too old.
int32_t GetBlobEntryProgramType(const uint8_t* start, const uint8_t* end);

// Parses one entry into a new record owned by the caller (destroy under kMemShader); null when
// the entry is truncated, malformed or too old.
SerializedSubProgram* ReadSubProgramFromBlob(const uint8_t* start, const uint8_t* end);
