/*
 * Finds and decodes the compiled programs a shader stores for one device.
 * DecompressDevicePlatformBlob turns the renderer kind into a platform, picks that platform's span
 * and unpacks it; GetProgramBlobEntry then locates one entry in the unpacked directory, and
 * ReadSubProgramFromBlob parses it into a new record. Parsing is strictly sequential: the Read
 * functions share one cursor, so their order of calls is the format, and a field skipped or read
 * twice shifts everything after it. A read that does not fit returns false up the whole chain, and
 * the half-filled record is deleted.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
// Indexed by renderer kind, with 21 for kinds that have no platform. The bounds check uses sizeof
// as the entry count, which holds only while the elements are single bytes.
const uint8_t kPlatformForRenderer[24] = {
    21, 21, 4, 21, 21, 21, 21, 21, 5, 21, 21, 9, 10, 11, 12, 21, 14, 15, 4, 16, 21, 18, 19, 20,
};

// A bounds-checked reader over one entry. Strings and the code are padded to 4-byte positions of
// the blob, which starts 4-byte aligned, so the padding follows the addresses themselves.
class BlobCursor
{
public:
    BlobCursor(const uint8_t* start, const uint8_t* end) : m_Position(start), m_End(end) {}

    // Takes four bytes or nothing: on failure neither the value nor the position changes. The
    // memcpy lets the word be read at any address.
    bool ReadWord(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        memcpy(&value, m_Position, 4);
        m_Position += 4;
        return true;
    }
    bool ReadInt(int32_t& value)
    {
        uint32_t word = 0;
        if (!ReadWord(word))
            return false;
        value = static_cast<int32_t>(word);
        return true;
    }
    bool Skip(uint32_t wordCount)
    {
        uint32_t ignored = 0;
        for (uint32_t i = 0; i < wordCount; ++i)
        {
            if (!ReadWord(ignored))
                return false;
        }
        return true;
    }
    // The padded length must fit as well, even when the bytes alone would.
    bool ReadString(core::string& text)
    {
        // The length comes from the data, so it is checked against the bytes left before anything
        // is allocated or copied. At an aligned position a length of 5 needs 8 bytes, and 7
        // remaining bytes are refused.
        uint32_t length = 0;
        if (!ReadWord(length))
            return false;
        if (Remaining() < PaddedLength(length))
            return false;
        text.assign(reinterpret_cast<const char*>(m_Position), length);
        m_Position += PaddedLength(length);
        return true;
    }
    // Unlike ReadString, only the bytes themselves have to fit. Where the entry ends inside the
    // padding, the position stops at the end, and the next read of a word then fails.
    bool ReadBytes(dynamic_array<uint8_t>& bytes)
    {
        uint32_t length = 0;
        if (!ReadWord(length) || Remaining() < length)
            return false;
        bytes.resize_uninitialized(length);
        // The size is compared afterwards so that a resize that did not take effect ends the parse
        // instead of overrunning the buffer.
        if (bytes.size() != length)
            return false;
        if (length > 0)
            memcpy(bytes.data(), m_Position, length);
        const uint64_t advance = PaddedLength(length);
        m_Position = advance < Remaining() ? m_Position + advance : m_End;
        return true;
    }

private:
    // Gives 0 at the end instead of a difference that would turn huge when converted to unsigned.
    uint64_t Remaining() const { return m_Position < m_End ? static_cast<uint64_t>(m_End - m_Position) : 0; }
    uint64_t PaddedLength(uint32_t length) const
    {
        // The padding follows the end address and not the length alone: 3 bytes starting 2 past a
        // boundary end 1 past one, so 3 more are added and the result is 6. The sum is 64-bit, so
        // a length near the 32-bit limit cannot wrap to a small one.
        const uint64_t endAddress = reinterpret_cast<uintptr_t>(m_Position) + length;
        return length + ((4 - (endAddress & 3)) & 3);
    }

    const uint8_t* m_Position;
    const uint8_t* m_End;
};

// One parameter record, added by its matrix flag under prefix + name.
bool ReadParameter(BlobCursor& cursor, SerializedSubProgram& program, const core::string* prefix)
{
    core::string name(kMemTempAlloc);
    int32_t type = 0, rows = 0, columns = 0, isMatrix = 0, arraySize = 0, index = 0;
    if (!cursor.ReadString(name) || !cursor.ReadInt(type) || !cursor.ReadInt(rows) || !cursor.ReadInt(columns)
        || !cursor.ReadInt(isMatrix) || !cursor.ReadInt(arraySize) || !cursor.ReadInt(index))
        return false;
    core::string fullName(kMemTempAlloc);
    // A struct member is added under a dotted name: color in Light becomes "Light.color".
    if (prefix != nullptr)
    {
        fullName = *prefix;
        fullName += '.';
    }
    fullName += name;
    // A matrix passes on its row count and a vector its column count, so a record of 1 row and 3
    // columns becomes a vector of dimension 3.
    if (isMatrix != 0)
        program.AddMatrixParam(fullName.c_str(), index, arraySize, type, rows);
    else
        program.AddVectorParam(fullName.c_str(), index, arraySize, type, columns);
    return true;
}

bool ReadStruct(BlobCursor& cursor, SerializedSubProgram& program)
{
    core::string name(kMemTempAlloc);
    int32_t index = 0, arraySize = 0, structSize = 0;
    uint32_t memberCount = 0;
    if (!cursor.ReadString(name) || !cursor.ReadInt(index) || !cursor.ReadInt(arraySize) || !cursor.ReadInt(structSize)
        || !cursor.ReadWord(memberCount))
        return false;
    // The struct is added ahead of its members, so it already exists when their dotted names
    // arrive.
    program.AddStructParam(name.c_str(), index, arraySize, structSize);
    for (uint32_t member = 0; member < memberCount; ++member)
    {
        if (!ReadParameter(cursor, program, &name))
            return false;
    }
    return true;
}

// Record 0 holds the global parameters; its name and size are not kept.
bool ReadConstantBuffers(BlobCursor& cursor, SerializedSubProgram& program, uint32_t version)
{
    uint32_t bufferCount = 0;
    if (!cursor.ReadWord(bufferCount))
        return false;
    for (uint32_t buffer = 0; buffer < bufferCount; ++buffer)
    {
        core::string name(kMemTempAlloc);
        int32_t size = 0;
        uint32_t parameterCount = 0;
        if (!cursor.ReadString(name) || !cursor.ReadInt(size) || !cursor.ReadWord(parameterCount))
            return false;
        // Parameters attach to the constant buffer added last. Record 0 adds none, so its
        // parameters become globals; the later records must add their buffer before their
        // parameters are read.
        if (buffer > 0)
            program.AddConstantBuffer(name.c_str(), size);
        for (uint32_t parameter = 0; parameter < parameterCount; ++parameter)
        {
            if (!ReadParameter(cursor, program, nullptr))
                return false;
        }
        // The threshold version itself has no struct section: 201703279 skips it and 201703280
        // reads it. Reading a count from the older layout would consume the start of the next
        // record.
        if (version <= kProgramBlobStructsAfterVersion)
            continue;
        uint32_t structCount = 0;
        if (!cursor.ReadWord(structCount))
            return false;
        for (uint32_t member = 0; member < structCount; ++member)
        {
            if (!ReadStruct(cursor, program))
                return false;
        }
    }
    return true;
}

bool ReadBindings(BlobCursor& cursor, SerializedSubProgram& program, uint32_t version)
{
    uint32_t bindingCount = 0;
    if (!cursor.ReadWord(bindingCount))
        return false;
    for (uint32_t binding = 0; binding < bindingCount; ++binding)
    {
        core::string name(kMemTempAlloc);
        int32_t kind = 0, index = 0, extra = 0;
        if (!cursor.ReadString(name) || !cursor.ReadInt(kind) || !cursor.ReadInt(index) || !cursor.ReadInt(extra))
            return false;
        switch (kind)
        {
        case 0:
        {
            uint32_t flags = 0;
            // Only texture bindings carry this word, and only after the threshold version. For
            // older entries flags stays 0, so the texture is not multi-sampled.
            if (version > kProgramBlobTextureFlagsAfterVersion && !cursor.ReadWord(flags))
                return false;
            // In the newer layout bit 0 is multi-sampling and the next seven bits are the
            // dimension: flags of 7 give a multi-sampled texture of dimension 3, and extra is the
            // sampler index. In the older one the dimension is the low byte of extra, so 0x0105
            // gives 5, the sampler index is 0 and any non-zero flags mean multi-sampled.
            if (version > kProgramBlobSamplerIndexAfterVersion)
                program.AddTextureParam(name.c_str(), index, extra, (flags & 1) != 0, static_cast<int32_t>((flags >> 1) & 0x7F));
            else
                program.AddTextureParam(name.c_str(), index, 0, flags != 0, extra & 0xFF);
            break;
        }
        case 1: program.AddConstantBufferBinding(name.c_str(), index); break;
        case 2: program.AddBufferParam(name.c_str(), index); break;
        case 3: program.AddUAVParam(name.c_str(), index, extra); break;
        // Here extra is the sampler value and index its bind point; the name is read to keep the
        // cursor in step but not used.
        case 4: program.AddSampler(static_cast<uint32_t>(extra), index); break;
        // An unknown kind is ignored without failing the entry, since its four common fields have
        // already been consumed.
        default: break;
        }
    }
    return true;
}

bool ReadEntry(BlobCursor& cursor, SerializedSubProgram& program)
{
    uint32_t version = 0;
    // The version comes first because it decides which of the later fields are present.
    if (!cursor.ReadWord(version) || version < kMinProgramBlobVersion)
        return false;
    // The four words after the type are passed over unread, but they must still exist.
    if (!cursor.ReadInt(program.m_GpuProgramType) || !cursor.Skip(4))
        return false;

    uint32_t keywordCount = 0;
    if (!cursor.ReadWord(keywordCount))
        return false;
    program.m_KeywordSet.Reset();
    core::string keyword(kMemTempAlloc);
    for (uint32_t i = 0; i < keywordCount; ++i)
    {
        if (!cursor.ReadString(keyword))
            return false;
        program.m_KeywordSet.Enable(ShaderKeyword::Create(keyword.c_str()));
    }

    if (!cursor.ReadBytes(program.m_ProgramCode))
        return false;

    uint32_t sourceMask = 0, channelCount = 0;
    if (!cursor.ReadWord(sourceMask) || !cursor.ReadWord(channelCount))
        return false;
    for (uint32_t i = 0; i < channelCount; ++i)
    {
        int32_t source = 0, target = 0;
        if (!cursor.ReadInt(source) || !cursor.ReadInt(target))
            return false;
        program.m_Channels.AddChannel(source, target);
    }
    // Merged, not assigned, because AddChannel has already set bits of its own. With channels from
    // sources 0, 2 and 4, a stored mask of 0x40 gives 0x55.
    program.m_Channels.m_SourceMap |= static_cast<int32_t>(sourceMask);

    return ReadConstantBuffers(cursor, program, version) && ReadBindings(cursor, program, version);
}
}

uint32_t GetShaderPlatformForRenderer(int32_t renderer)
{
    if (renderer < 0 || renderer >= static_cast<int32_t>(sizeof(kPlatformForRenderer)))
        return kShaderPlatformNone;
    return kPlatformForRenderer[renderer];
}

uint32_t SelectShaderCompilerPlatform(int32_t renderer, const dynamic_array<uint32_t>& platforms)
{
    // The null device takes entry 0 without looking for a platform, so nothing is logged for it.
    if (renderer == kGfxRendererNull)
        return 0;
    const uint32_t wanted = GetShaderPlatformForRenderer(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        if (platforms[i] == wanted)
            return static_cast<uint32_t>(i);
    }
    LogFormatted(kLogModeError, 0, __LINE__, "Desired shader compiler platform %u is not available in shader blob", wanted);
    return 0;
}

void DecompressProgramBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
    dynamic_array<uint8_t>& destination, uint32_t decompressedLength, uint32_t compressedLength, uint32_t offset)
{
    // Cleared before any check, so each early return leaves the destination empty and not holding
    // an earlier result.
    destination.clear();
    if (compressedLength == 0 || decompressedLength == 0)
        return;
    // The sum is made in 64 bits: an offset of 0x20 and a length of 0xFFFFFFF0 would wrap to 0x10
    // in 32 bits and pass.
    if (static_cast<uint64_t>(offset) + compressedLength > compressedBlob.size())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Shader program blob of %u bytes at offset %u lies outside the %u bytes stored", compressedLength, offset,
            static_cast<uint32_t>(compressedBlob.size()));
        return;
    }
    // Bounds the claimed size by what the compressed data could yield, before memory of that size
    // is requested.
    if (decompressedLength > GetMaxDecompressedSize(decompressor.GetCompressionKind(), compressedLength))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Shader program blob of %u bytes cannot decompress to the %u bytes it claims", compressedLength, decompressedLength);
        return;
    }
    destination.resize_uninitialized(decompressedLength);
    if (destination.size() != decompressedLength)
    {
        destination.clear();
        return;
    }
    uint64_t sourceSize = compressedLength;
    uint64_t producedSize = decompressedLength;
    // producedSize goes in as the capacity and comes back as the amount written, so data that
    // decodes to fewer bytes than promised is rejected as well.
    if (!decompressor.Decompress(compressedBlob.data() + offset, sourceSize, destination.data(), producedSize) || producedSize != decompressedLength)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Shader program blob failed to decompress (%u bytes expected)", decompressedLength);
        destination.clear_dealloc();
    }
}

void DecompressDevicePlatformBlob(int32_t renderer, const ShaderCompressedBlobs& stored, dynamic_array<uint8_t>& destination)
{
    destination.clear();
    if (stored.platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    const uint32_t index = SelectShaderCompilerPlatform(renderer, stored.platforms);
    // The arrays are stored separately and may differ in length, so the index is checked against
    // each. A mismatch leaves the destination empty and logs nothing.
    if (index < stored.decompressedLengths.size() && index < stored.compressedLengths.size() && index < stored.offsets.size())
    {
        DecompressProgramBlob(*decompressor, stored.compressedBlob, destination, stored.decompressedLengths[index],
            stored.compressedLengths[index], stored.offsets[index]);
    }
    DestroyDecompressor(decompressor, kMemTempAlloc);
}

bool GetProgramBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& data, uint32_t& size)
{
    data = nullptr;
    size = 0;
    uint32_t count = 0;
    if (blob.size() < 4)
        return false;
    memcpy(&count, blob.data(), 4);
    // The blob starts with a count word, followed by 8 bytes per entry. For index 1 the offset is
    // at byte 12 and the length at byte 16, so the directory must reach byte 20. The count is
    // itself stored data, so the index is checked against the blob size too.
    const uint64_t directoryEnd = 4 + 8 * static_cast<uint64_t>(index) + 8;
    if (index >= count || directoryEnd > blob.size())
        return false;
    uint32_t offset = 0, length = 0;
    memcpy(&offset, blob.data() + 4 + 8 * static_cast<uint64_t>(index), 4);
    memcpy(&length, blob.data() + 8 + 8 * static_cast<uint64_t>(index), 4);
    if (static_cast<uint64_t>(offset) + length > blob.size())
        return false;
    // Points into the blob, so it is valid only as long as the blob is neither changed nor freed.
    data = blob.data() + offset;
    size = length;
    return true;
}

int32_t GetBlobEntryProgramType(const uint8_t* start, const uint8_t* end)
{
    // Reads just the two leading words that ReadEntry also starts with, so the type can be had
    // without parsing the entry.
    if (start == nullptr || end < start || end - start < 8)
        return 0;
    uint32_t version = 0;
    int32_t type = 0;
    memcpy(&version, start, 4);
    memcpy(&type, start + 4, 4);
    return version >= kMinProgramBlobVersion ? type : 0;
}

SerializedSubProgram* ReadSubProgramFromBlob(const uint8_t* start, const uint8_t* end)
{
    if (start == nullptr || end < start)
        return nullptr;
    SerializedSubProgram* program = NewObjectWithLabel<SerializedSubProgram>(kMemShader);
    BlobCursor cursor(start, end);
    // Success does not require the cursor to reach the end; bytes after the last binding are
    // ignored.
    if (ReadEntry(cursor, *program))
        return program;
    DeleteObjectWithLabel(program, kMemShader);
    return nullptr;
}
