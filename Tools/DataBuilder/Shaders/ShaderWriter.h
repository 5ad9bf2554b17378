#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

class BinaryStreamWrite;
class SerializedFileWriter;
class Shader;
struct SerializedShader;

// Writes shaders made in code: program blob entries in the engine's sub-program format, the
// per-platform blob with its directory, and whole shader objects whose stored form carries the
// LZ4-compressed blobs, written through the engine's own records.

struct ShaderBlobParameter
{
    std::string name;
    uint32_t type = 0;
    uint32_t rowCount = 1;
    uint32_t columnCount = 4;
    bool isMatrix = false;
    uint32_t arraySize = 0;
    uint32_t index = 0;
};

struct ShaderBlobStruct
{
    std::string name;
    uint32_t index = 0;
    uint32_t arraySize = 0;
    uint32_t structSize = 0;
    std::vector<ShaderBlobParameter> members;
};

struct ShaderBlobConstantBuffer
{
    std::string name;
    uint32_t size = 0;
    std::vector<ShaderBlobParameter> parameters;
    std::vector<ShaderBlobStruct> structs;  // written only by versions that have structs
};

// kind 0 texture, 1 constant-buffer binding, 2 buffer, 3 random-write target, 4 sampler.
struct ShaderBlobBinding
{
    std::string name;
    uint32_t kind = 0;
    uint32_t index = 0;
    uint32_t extra = 0;
    uint32_t textureFlags = 0;  // written for textures by versions that have it
};

struct ShaderBlobEntry
{
    uint32_t version = 201802150;
    uint32_t programType = 0;
    std::vector<std::string> keywords;
    std::vector<uint8_t> code;
    uint32_t sourceMask = 0;
    std::vector<std::pair<int32_t, int32_t> > channels;  // (source, target)
    // The first describes the global parameters; the others are constant buffers.
    std::vector<ShaderBlobConstantBuffer> constantBuffers { ShaderBlobConstantBuffer {} };
    std::vector<ShaderBlobBinding> bindings;
};

// One entry; strings and the code are padded to 4 bytes counted from the entry's start.
std::vector<uint8_t> WriteShaderBlobEntry(const ShaderBlobEntry& entry);
// The decompressed blob: entry count, {offset, length} per entry, the entries at 4-byte offsets.
std::vector<uint8_t> WriteProgramBlob(const std::vector<std::vector<uint8_t> >& entries);

struct ShaderPlatformBlob
{
    uint32_t platform = 0;       // shader compiler platform
    std::vector<uint8_t> blob;   // decompressed, as WriteProgramBlob makes it
};

struct ShaderSource
{
    std::string name;                    // the object's name
    SerializedShader* parsedForm = nullptr;  // null: an empty one
    std::vector<ShaderPlatformBlob> platforms;  // compressed with LZ4, back to back, in this order
    std::vector<PPtr<Shader> > dependencies;
    bool baked = false;
};

// Writes the stored shader with a serializer: the fields a Shader reads, platform arrays included.
void TransferShaderSource(BinaryStreamWrite& transfer, ShaderSource& source);
// The stored bytes of the shader with the serializer flags (0: references as instance ids).
std::vector<uint8_t> WriteShaderBytes(ShaderSource& source, uint32_t flags = 0);
// Adds the shader to a serialized file; shader gives the class and type tree, source the bytes.
// Both must live until the file is built.
void AddShaderToFile(SerializedFileWriter& file, int64_t pathID, Shader& shader, ShaderSource& source);
