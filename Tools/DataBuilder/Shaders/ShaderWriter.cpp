#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

#include <cstring>

#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/Files/BlockCompressor.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Little-endian words and padded strings, padding counted from the first byte written.
class EntryWriter
{
public:
    explicit EntryWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    void Word(uint32_t value)
    {
        uint8_t bytes[4];
        memcpy(bytes, &value, 4);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + 4);
    }
    void PaddedBytes(const void* data, size_t size)
    {
        Word(static_cast<uint32_t>(size));
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    void String(const std::string& text) { PaddedBytes(text.data(), text.size()); }
    void Parameter(const ShaderBlobParameter& parameter)
    {
        String(parameter.name);
        Word(parameter.type);
        Word(parameter.rowCount);
        Word(parameter.columnCount);
        Word(parameter.isMatrix ? 1 : 0);
        Word(parameter.arraySize);
        Word(parameter.index);
    }

private:
    std::vector<uint8_t>& m_Bytes;
};

void PackPlatforms(const std::vector<ShaderPlatformBlob>& platforms, ShaderCompressedBlobs& stored)
{
    for (const ShaderPlatformBlob& platform : platforms)
    {
        std::vector<uint8_t> compressed;
        CompressBlock(kCompressionLz4, platform.blob.data(), platform.blob.size(), compressed);
        stored.platforms.push_back(platform.platform);
        stored.offsets.push_back(static_cast<uint32_t>(stored.compressedBlob.size()));
        stored.compressedLengths.push_back(static_cast<uint32_t>(compressed.size()));
        stored.decompressedLengths.push_back(static_cast<uint32_t>(platform.blob.size()));
        for (uint8_t byte : compressed)
            stored.compressedBlob.push_back(byte);
    }
}
}

std::vector<uint8_t> WriteShaderBlobEntry(const ShaderBlobEntry& entry)
{
    std::vector<uint8_t> bytes;
    EntryWriter out(bytes);
    out.Word(entry.version);
    out.Word(entry.programType);
    for (int i = 0; i < 4; ++i)
        out.Word(0);
    out.Word(static_cast<uint32_t>(entry.keywords.size()));
    for (const std::string& keyword : entry.keywords)
        out.String(keyword);
    out.PaddedBytes(entry.code.data(), entry.code.size());
    out.Word(entry.sourceMask);
    out.Word(static_cast<uint32_t>(entry.channels.size()));
    for (const std::pair<int32_t, int32_t>& channel : entry.channels)
    {
        out.Word(static_cast<uint32_t>(channel.first));
        out.Word(static_cast<uint32_t>(channel.second));
    }
    out.Word(static_cast<uint32_t>(entry.constantBuffers.size()));
    for (const ShaderBlobConstantBuffer& buffer : entry.constantBuffers)
    {
        out.String(buffer.name);
        out.Word(buffer.size);
        out.Word(static_cast<uint32_t>(buffer.parameters.size()));
        for (const ShaderBlobParameter& parameter : buffer.parameters)
            out.Parameter(parameter);
        if (entry.version <= kProgramBlobStructsAfterVersion)
            continue;
        out.Word(static_cast<uint32_t>(buffer.structs.size()));
        for (const ShaderBlobStruct& member : buffer.structs)
        {
            out.String(member.name);
            out.Word(member.index);
            out.Word(member.arraySize);
            out.Word(member.structSize);
            out.Word(static_cast<uint32_t>(member.members.size()));
            for (const ShaderBlobParameter& parameter : member.members)
                out.Parameter(parameter);
        }
    }
    out.Word(static_cast<uint32_t>(entry.bindings.size()));
    for (const ShaderBlobBinding& binding : entry.bindings)
    {
        out.String(binding.name);
        out.Word(binding.kind);
        out.Word(binding.index);
        out.Word(binding.extra);
        if (binding.kind == 0 && entry.version > kProgramBlobTextureFlagsAfterVersion)
            out.Word(binding.textureFlags);
    }
    return bytes;
}

std::vector<uint8_t> WriteProgramBlob(const std::vector<std::vector<uint8_t> >& entries)
{
    std::vector<uint8_t> bytes;
    EntryWriter out(bytes);
    out.Word(static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        out.Word(offset);
        out.Word(static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>((entry.size() + 3) & ~size_t(3));
    }
    for (const std::vector<uint8_t>& entry : entries)
    {
        bytes.insert(bytes.end(), entry.begin(), entry.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    return bytes;
}

void TransferShaderSource(BinaryStreamWrite& transfer, ShaderSource& source)
{
    core::string name(source.name.c_str(), source.name.size(), kMemTempAlloc);
    transfer.Transfer(name, "m_Name");
    transfer.Align();

    SerializedShader empty;
    transfer.Transfer(source.parsedForm != nullptr ? *source.parsedForm : empty, "m_ParsedForm");

    ShaderCompressedBlobs stored(kMemTempAlloc);
    PackPlatforms(source.platforms, stored);
    stored.TransferFields(transfer);

    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    for (const PPtr<Shader>& dependency : source.dependencies)
        dependencies.push_back(dependency);
    transfer.Transfer(dependencies, "m_Dependencies");
    transfer.Align();
    dynamic_array<ShaderNonModifiableTexture> textures(kMemTempAlloc);
    TransferMap(transfer, textures, "m_NonModifiableTextures");
    transfer.Transfer(source.baked, "m_ShaderIsBaked");
    transfer.Align();
}

std::vector<uint8_t> WriteShaderBytes(ShaderSource& source, uint32_t flags)
{
    return SerializedBytes(flags, [&source](BinaryStreamWrite& write) { TransferShaderSource(write, source); });
}

void AddShaderToFile(SerializedFileWriter& file, int64_t pathID, Shader& shader, ShaderSource& source)
{
    file.AddObject(pathID, shader, [&source](BinaryStreamWrite& write) { TransferShaderSource(write, source); });
}
