/*
 * Tests the way from stored platform blobs to parsed sub-program records, one stage at a time:
 * platform choice, decompression, directory look-up and entry parsing. Entries are described as
 * ShaderBlobEntry values, turned into bytes by the shader writer and read back, so the writer and
 * the reader have to agree on the layout at each version. ReadResult keeps the bytes and the
 * parsed record together for one test. The rest feeds in cut, oversized or mismatched data and
 * checks that the result is empty or null, with an error logged only where one is expected.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Tools/DataBuilder/Files/BlockCompressor.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
// The start of the logged message only, since the platform number follows it.
const char kPlatformMissing[] = "Desired shader compiler platform";

// The entry as a 4-byte aligned buffer, as it sits in a decompressed blob.
struct EntryBuffer
{
    // Words instead of bytes give the alignment the cursor relies on when it pads by address. The
    // count rounds up and adds one spare word, so 5 bytes take 3 words and even an empty entry has
    // a non-null start.
    explicit EntryBuffer(const std::vector<uint8_t>& bytes) : words((bytes.size() + 3) / 4 + 1, 0), size(bytes.size())
    {
        memcpy(words.data(), bytes.data(), bytes.size());
    }
    const uint8_t* begin() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    // Ends at the true byte count and not at the padding or the spare word, so a read past the
    // entry is caught by the bounds check.
    const uint8_t* end() const { return begin() + size; }

    std::vector<uint32_t> words;
    size_t size;
};

struct ReadResult
{
    explicit ReadResult(const ShaderBlobEntry& entry) : buffer(WriteShaderBlobEntry(entry)), program(ReadSubProgramFromBlob(buffer.begin(), buffer.end())) {}
    // The program is null when the entry was refused, which the version test relies on.
    ~ReadResult() { DeleteObjectWithLabel(program, kMemShader); }

    // Must stay declared before program: members are initialised in order of declaration, and
    // program is parsed from this buffer.
    EntryBuffer buffer;
    SerializedSubProgram* program;
};

ShaderBlobEntry MakeEntry(uint32_t version)
{
    ShaderBlobEntry entry;
    entry.version = version;
    entry.programType = 7;
    // Five bytes, so three bytes of padding follow and the reader has to skip them to find the
    // channel mask.
    entry.code = { 'c', 'o', 'd', 'e', '!' };
    return entry;
}

dynamic_array<uint8_t> ToDynamicArray(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> result(kMemTempAlloc);
    for (uint8_t byte : bytes)
        result.push_back(byte);
    return result;
}
}

TEST(ShaderProgramBlob, PlatformTableMapsRendererKinds)
{
    // Besides mapped kinds, the cases cover a kind inside the table without a platform (4), the
    // first index past its end (24) and a negative kind, all of which give 21.
    const struct
    {
        int32_t renderer;
        uint32_t platform;
    } cases[] = { { 2, 4 }, { 8, 5 }, { 11, 9 }, { 16, 14 }, { 17, 15 }, { 23, 20 }, { 4, 21 }, { 24, 21 }, { 1000, 21 }, { -1, 21 } };
    for (const auto& testCase : cases)
        EXPECT_EQ(GetShaderPlatformForRenderer(testCase.renderer), testCase.platform) << testCase.renderer;
}

TEST(ShaderProgramBlob, PlatformChoiceFallsBackToTheFirstEntry)
{
    dynamic_array<uint32_t> platforms(kMemTempAlloc);
    platforms.push_back(5);
    platforms.push_back(14);
    LogRecorder log;
    // Metal wants platform 14, stored second. The null device gets 0 without a search, so neither
    // call may log.
    EXPECT_EQ(SelectShaderCompilerPlatform(kGfxRendererMetal, platforms), 1u);
    EXPECT_EQ(SelectShaderCompilerPlatform(kGfxRendererNull, platforms), 0u);
    EXPECT_TRUE(log.WithPrefix(kPlatformMissing).empty());

    // This device wants platform 9, which is not stored: the result is 0 again, but now with an
    // error.
    EXPECT_EQ(SelectShaderCompilerPlatform(kGfxRendererOpenGLES3x, platforms), 0u);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix(kPlatformMissing);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Desired shader compiler platform 9 is not available in shader blob");
}

TEST(ShaderProgramBlob, EntryVersionMustBeRecentEnough)
{
    // One below the minimum version; the next entry has exactly the minimum and is accepted.
    ReadResult old(MakeEntry(201609010));
    EXPECT_EQ(old.program, nullptr);
    EXPECT_EQ(GetBlobEntryProgramType(old.buffer.begin(), old.buffer.end()), 0);

    ReadResult accepted(MakeEntry(201609011));
    ASSERT_NE(accepted.program, nullptr);
    EXPECT_EQ(accepted.program->m_GpuProgramType, 7);
    EXPECT_EQ(GetBlobEntryProgramType(accepted.buffer.begin(), accepted.buffer.end()), 7);
    ASSERT_EQ(accepted.program->m_ProgramCode.size(), 5u);
    EXPECT_EQ(memcmp(accepted.program->m_ProgramCode.data(), "code!", 5), 0);
    // Seven bytes cannot hold both the version and the type, so the result is 0 although the
    // version itself is complete.
    EXPECT_EQ(GetBlobEntryProgramType(accepted.buffer.begin(), accepted.buffer.begin() + 7), 0);
}

TEST(ShaderProgramBlob, EntryFillsKeywordsChannelsAndGlobals)
{
    // This version lies past all three layout thresholds, so the entry carries structs, texture
    // flags and sampler indices.
    ShaderBlobEntry entry = MakeEntry(201802150);
    entry.keywords = { "BLOB_TEST_KEYWORD" };
    entry.sourceMask = 1u << 6;
    // Sources 0 and 2 both name target 3, and source 4 names none. Only the later claim on the
    // target stays in the channel list, yet all three sources are marked in the source map.
    entry.channels = { { 0, 3 }, { 2, 3 }, { 4, -1 } };
    // Record 0 stands for the globals, so this name and size must leave no trace: only PerDraw may
    // show up as a constant buffer.
    entry.constantBuffers[0].name = "$Globals-ignored";
    entry.constantBuffers[0].size = 999;
    // The values after the name are type, rows, columns, matrix flag, array size and index, so
    // _Color is a vector of 4 at index 16 and _World a matrix of 4 rows at index 32.
    entry.constantBuffers[0].parameters = { { "_Color", 0, 1, 4, false, 0, 16 }, { "_World", 0, 4, 4, true, 0, 32 } };
    ShaderBlobConstantBuffer perDraw;
    perDraw.name = "PerDraw";
    perDraw.size = 80;
    perDraw.parameters = { { "_Tint", 0, 1, 3, false, 0, 0 } };
    perDraw.structs = { { "Light", 16, 2, 32, { { "color", 0, 1, 4, false, 0, 0 } } } };
    entry.constantBuffers.push_back(perDraw);
    // One binding for each of the kinds 1 to 4, then the unknown kind 9, which must be passed over
    // without failing the entry. The sampler has no name; its value is 77 and its bind point 6.
    entry.bindings = { { "PerDraw", 1, 2, 0, 0 }, { "_Buffer", 2, 5, 0, 0 }, { "_Target", 3, 1, 4, 0 }, { "", 4, 6, 77, 0 }, { "_Odd", 9, 0, 0, 0 } };

    ReadResult read(entry);
    ASSERT_NE(read.program, nullptr);
    const SerializedSubProgram& program = *read.program;
    EXPECT_TRUE(program.m_KeywordSet.IsEnabled(ShaderKeyword::Create("BLOB_TEST_KEYWORD")));
    ASSERT_EQ(program.m_Channels.m_Channels.size(), 1u);
    EXPECT_EQ(program.m_Channels.m_Channels[0].source, 2);
    // Bits 0, 2 and 4 come from the channels and bit 6 from the stored mask, which shows that the
    // two are merged.
    EXPECT_EQ(program.m_Channels.m_SourceMap, (1 << 0) | (1 << 2) | (1 << 4) | (1 << 6));

    ASSERT_EQ(program.m_VectorParams.size(), 1u);
    EXPECT_STREQ(program.m_VectorParams[0].m_Name.c_str(), "_Color");
    EXPECT_EQ(program.m_VectorParams[0].m_Index, 16);
    ASSERT_EQ(program.m_MatrixParams.size(), 1u);
    EXPECT_EQ(program.m_MatrixParams[0].m_RowCount, 4);
    ASSERT_EQ(program.m_ConstantBuffers.size(), 1u);
    const SerializedSubProgram::ConstantBuffer& buffer = program.m_ConstantBuffers[0];
    EXPECT_STREQ(buffer.m_Name.c_str(), "PerDraw");
    EXPECT_EQ(buffer.m_Size, 80);
    ASSERT_EQ(buffer.m_VectorParams.size(), 1u);
    EXPECT_EQ(buffer.m_VectorParams[0].m_Dim, 3);
    ASSERT_EQ(buffer.m_StructParams.size(), 1u);
    ASSERT_EQ(buffer.m_StructParams[0].m_VectorMembers.size(), 1u);
    // The reader adds the member as "Light.color", and it ends up inside the struct under its bare
    // name.
    EXPECT_STREQ(buffer.m_StructParams[0].m_VectorMembers[0].m_Name.c_str(), "color");

    ASSERT_EQ(program.m_ConstantBufferBindings.size(), 1u);
    EXPECT_EQ(program.m_ConstantBufferBindings[0].m_Index, 2);
    ASSERT_EQ(program.m_BufferParams.size(), 1u);
    ASSERT_EQ(program.m_UAVParams.size(), 1u);
    EXPECT_EQ(program.m_UAVParams[0].m_OriginalIndex, 4);
    ASSERT_EQ(program.m_Samplers.size(), 1u);
    EXPECT_EQ(program.m_Samplers[0].sampler, 77u);
    EXPECT_EQ(program.m_Samplers[0].bindPoint, 6);
}

TEST(ShaderProgramBlob, StructSectionAndTextureWordsFollowTheVersion)
{
    const struct
    {
        uint32_t version;
        uint32_t extra;
        uint32_t flags;
        int32_t samplerIndex;
        int32_t dimension;
        bool multiSampled;
        // The versions come in pairs, the threshold itself and the next one up, because each
        // change applies only after its threshold. At 201708219 the flags of 1 have no effect, and
        // at 201708220 they mean multi-sampled. At 201802149 the dimension is still the low byte
        // of extra, 5 from 0x0105; one version later extra is the sampler index 9, and the
        // dimension 3 comes from the flags.
        size_t structCount;
    } cases[] = {
        { 201703279, 0x0203, 0, 0, 3, false, 0 },
        { 201703280, 0x0203, 0, 0, 3, false, 1 },
        { 201708219, 0x0104, 1, 0, 4, false, 1 },
        { 201708220, 0x0104, 1, 0, 4, true, 1 },
        { 201802149, 0x0105, 2, 0, 5, true, 1 },
        { 201802150, 9, (3 << 1) | 1, 9, 3, true, 1 },
    };
    for (const auto& testCase : cases)
    {
        ShaderBlobEntry entry = MakeEntry(testCase.version);
        ShaderBlobConstantBuffer buffer;
        buffer.name = "Buffer";
        // A struct without members is enough, as only the presence of the section is counted.
        buffer.structs = { { "S", 0, 1, 16, {} } };
        entry.constantBuffers.push_back(buffer);
        entry.bindings = { { "_MainTex", 0, 1, testCase.extra, testCase.flags } };

        ReadResult read(entry);
        ASSERT_NE(read.program, nullptr) << testCase.version;
        ASSERT_EQ(read.program->m_ConstantBuffers.size(), 1u);
        EXPECT_EQ(read.program->m_ConstantBuffers[0].m_StructParams.size(), testCase.structCount) << testCase.version;
        ASSERT_EQ(read.program->m_TextureParams.size(), 1u);
        const SerializedSubProgram::TextureParameter& texture = read.program->m_TextureParams[0];
        EXPECT_EQ(texture.m_SamplerIndex, testCase.samplerIndex) << testCase.version;
        EXPECT_EQ(texture.m_Dim, testCase.dimension) << testCase.version;
        EXPECT_EQ(texture.m_MultiSampled, testCase.multiSampled) << testCase.version;
    }
}

TEST(ShaderProgramBlob, TruncatedEntriesAreRejected)
{
    ShaderBlobEntry entry = MakeEntry(201802150);
    // With a texture binding last, the entry ends in its flags word, so even a cut of one byte
    // breaks a field that is needed.
    entry.bindings = { { "_MainTex", 0, 1, 0, 0 } };
    const std::vector<uint8_t> bytes = WriteShaderBlobEntry(entry);
    EntryBuffer buffer(bytes);
    // Every proper prefix is tried, including the empty one, where start and end are equal.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SerializedSubProgram* program = ReadSubProgramFromBlob(buffer.begin(), buffer.begin() + cut);
        EXPECT_EQ(program, nullptr) << cut;
        // Frees the record should a cut entry be accepted after all, so a failing expectation does
        // not leak as well.
        DeleteObjectWithLabel(program, kMemShader);
    }

    // "ab" fits unpadded in the last two bytes of an entry ending there, but not with its padding.
    ShaderBlobEntry keyword = MakeEntry(201802150);
    keyword.keywords = { "ab" };
    const std::vector<uint8_t> keywordBytes = WriteShaderBlobEntry(keyword);
    EntryBuffer keywordBuffer(keywordBytes);
    // Seven words come before the keyword: the version, the type, four skipped words and the
    // keyword count. With its length word and two characters the end falls at byte 34, leaving 2
    // bytes where the padded string needs 4.
    const uint8_t* stringEnd = keywordBuffer.begin() + 4 * 7 + 4 + 2;
    EXPECT_EQ(ReadSubProgramFromBlob(keywordBuffer.begin(), stringEnd), nullptr);
}

TEST(ShaderProgramBlob, DirectoryLookUpStaysInsideTheBlob)
{
    const std::vector<uint8_t> first = WriteShaderBlobEntry(MakeEntry(201802150));
    const std::vector<uint8_t> second = WriteShaderBlobEntry(MakeEntry(201703279));
    dynamic_array<uint8_t> blob = ToDynamicArray(WriteProgramBlob({ first, second }));

    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(GetProgramBlobEntry(blob, 1, data, size));
    EXPECT_EQ(size, second.size());
    EXPECT_EQ(memcmp(data, second.data(), size), 0);
    // Index 2 equals the count and is the first invalid one. The outputs still hold entry 1 at
    // this point, so the next two checks prove that a failure resets them.
    EXPECT_FALSE(GetProgramBlobEntry(blob, 2, data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    // An entry whose stored length runs past the blob is no entry.
    const uint32_t tooLong = static_cast<uint32_t>(blob.size());
    // Byte 16 is the length word of entry 1. A length equal to the whole blob is too long because
    // the entry does not start at byte 0.
    memcpy(blob.data() + 8 + 8, &tooLong, 4);
    EXPECT_FALSE(GetProgramBlobEntry(blob, 1, data, size));
    // A count larger than the directory.
    const uint32_t manyEntries = 1000;
    memcpy(blob.data(), &manyEntries, 4);
    // The altered count admits index 500, but its directory entry would end at byte 4012, far
    // beyond this small blob, so the size check has to refuse it.
    EXPECT_FALSE(GetProgramBlobEntry(blob, 500, data, size));

    dynamic_array<uint8_t> empty(kMemTempAlloc);
    // An empty blob has no count word to read.
    EXPECT_FALSE(GetProgramBlobEntry(empty, 0, data, size));
}

TEST(ShaderProgramBlob, DecompressionRejectsSpansOutsideTheBlobAndBadData)
{
    const std::vector<uint8_t> plain = WriteProgramBlob({ WriteShaderBlobEntry(MakeEntry(201802150)) });
    std::vector<uint8_t> packed;
    // Packed as plain LZ4 but unpacked below by a decompressor made for LZ4HC; both use the same
    // block format.
    ASSERT_TRUE(CompressBlock(kCompressionLz4, plain.data(), plain.size(), packed));
    dynamic_array<uint8_t> compressed(kMemTempAlloc);
    compressed.push_back(0xEE);  // the blob starts at offset 1
    for (uint8_t byte : packed)
        compressed.push_back(byte);

    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    ASSERT_NE(decompressor, nullptr);
    const uint32_t plainSize = static_cast<uint32_t>(plain.size());
    const uint32_t packedSize = static_cast<uint32_t>(packed.size());
    dynamic_array<uint8_t> destination(kMemTempAlloc);

    // The valid span is decompressed first, so the rejections below come from the altered
    // arguments and not from the data.
    DecompressProgramBlob(*decompressor, compressed, destination, plainSize, packedSize, 1);
    ASSERT_EQ(destination.size(), plain.size());
    EXPECT_EQ(memcmp(destination.data(), plain.data(), plain.size()), 0);

    const struct
    {
        uint32_t decompressed;
        uint32_t compressedLength;
        uint32_t offset;
        bool logs;
    } rejected[] = {
        { 0, packedSize, 1, false },
        { plainSize, 0, 1, false },
        { plainSize, packedSize, packedSize + 1, true },   // offset at the end
        { plainSize, packedSize, 2, true },                // span one byte past the end
        { plainSize, 0xFFFFFFF0u, 1, true },               // a length that wraps past the end
        { plainSize + 7, packedSize, 1, true },            // decodes short
        { 0xFFFFFFF0u, packedSize, 1, true },              // more than the data can hold
    };
    for (const auto& testCase : rejected)
    {
        LogRecorder log;
        // Puts a byte in first, so an empty destination afterwards shows that the call cleared it.
        destination.push_back(1);
        DecompressProgramBlob(*decompressor, compressed, destination, testCase.decompressed, testCase.compressedLength, testCase.offset);
        EXPECT_TRUE(destination.empty()) << testCase.offset << " " << testCase.decompressed;
        EXPECT_EQ(log.OfType(kLogTypeError).empty(), !testCase.logs) << testCase.decompressed;
    }
    DestroyDecompressor(decompressor, kMemTempAlloc);
}

TEST(ShaderProgramBlob, MismatchedPlatformArraysDecompressNothing)
{
    ShaderCompressedBlobs stored(kMemTempAlloc);
    stored.platforms.push_back(14);
    // This renderer's platform is 5, found at index 1, while the other arrays have an entry for
    // index 0 only. The platform itself is found, so no missing-platform error is logged either.
    stored.platforms.push_back(5);
    stored.offsets.push_back(0);
    stored.compressedLengths.push_back(4);
    stored.decompressedLengths.push_back(4);
    stored.compressedBlob.resize_initialized(4, 0);
    dynamic_array<uint8_t> destination(kMemTempAlloc);
    LogRecorder log;
    DecompressDevicePlatformBlob(kGfxRendererOpenGLES20, stored, destination);  // entry 1 has no lengths
    EXPECT_TRUE(destination.empty());

    ShaderCompressedBlobs none(kMemTempAlloc);
    // With no platforms stored the call returns before choosing one, so Metal's absence is not
    // reported.
    DecompressDevicePlatformBlob(kGfxRendererMetal, none, destination);
    EXPECT_TRUE(destination.empty());
    EXPECT_TRUE(log.WithPrefix(kPlatformMissing).empty());
}
