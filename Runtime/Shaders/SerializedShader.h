#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderTagID.h"

// The stored parsed form of a shader: what the shader asset keeps of its source once compiled,
// down to the pass states and every program variant's parameters. Names of state values and tags
// are interned ids in memory and texts in files; parameter names and keywords of a pass's
// variants are stored as indices into the pass's name table and held as texts and keyword sets
// in memory. Each record's Transfer visits its stored fields in stored order for the five
// serializers.

#define SERIALIZED_SHADER_RECORD(TypeName) \
    static const char* GetTypeString() { return TypeName; } \
    template<class TransferFunction> \
    void Transfer(TransferFunction& transfer);

// A state value: a number, or the material property that supplies it (name -1: fixed value).
struct SerializedShaderFloatValue
{
    float val = 0.0f;
    int32_t name = -1;  // FastPropertyName id; stored as its text, "<noninit>" for -1

    SERIALIZED_SHADER_RECORD("SerializedShaderFloatValue")
};

struct SerializedShaderVectorValue
{
    SerializedShaderFloatValue x, y, z, w;
    int32_t name = -1;  // property for the whole vector

    SERIALIZED_SHADER_RECORD("SerializedShaderVectorValue")
};

struct SerializedShaderRTBlendState
{
    SerializedShaderFloatValue srcBlend { 1.0f, -1 };
    SerializedShaderFloatValue destBlend;
    SerializedShaderFloatValue srcBlendAlpha { 1.0f, -1 };
    SerializedShaderFloatValue destBlendAlpha;
    SerializedShaderFloatValue blendOp;
    SerializedShaderFloatValue blendOpAlpha;
    SerializedShaderFloatValue colMask { 15.0f, -1 };

    SERIALIZED_SHADER_RECORD("SerializedShaderRTBlendState")
};

struct SerializedStencilOp
{
    SerializedShaderFloatValue pass, fail, zFail, comp;

    SERIALIZED_SHADER_RECORD("SerializedStencilOp")
};

struct ShaderTagPair
{
    ShaderTagID name;
    ShaderTagID value;
};

// Tags by interned name; one value per name, the first stored one.
struct SerializedTagMap
{
    dynamic_array<ShaderTagPair> tags { kMemShader };

    // Keeps an existing value of the name.
    void Add(ShaderTagID name, ShaderTagID value);
    // Tag id 0 when the name is not present.
    ShaderTagID Find(ShaderTagID name) const;

    SERIALIZED_SHADER_RECORD("SerializedTagMap")
};

// Render state of a pass (version 2).
struct SerializedShaderState
{
    enum { kRenderTargetCount = 8 };

    core::string m_Name { kMemString };
    SerializedShaderRTBlendState rtBlend[kRenderTargetCount];
    bool rtSeparateBlend = false;
    SerializedShaderFloatValue zClip, zTest, zWrite, culling, offsetFactor, offsetUnits, alphaToMask;
    SerializedStencilOp stencilOp, stencilOpFront, stencilOpBack;
    SerializedShaderFloatValue stencilReadMask, stencilWriteMask, stencilRef;
    SerializedShaderFloatValue fogStart, fogEnd, fogDensity;
    SerializedShaderVectorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;
    bool lighting = false;

    SERIALIZED_SHADER_RECORD("SerializedShaderState")
};

struct ShaderBindChannel
{
    int32_t source = 0;  // stored as one signed byte
    int32_t target = 0;  // stored as one signed byte

    SERIALIZED_SHADER_RECORD("ShaderBindChannel")
};

// Vertex-input bindings, at most one per target.
struct ParserBindChannels
{
    dynamic_array<ShaderBindChannel> m_Channels { kMemShader };
    int32_t m_SourceMap = 0;  // bit s set for every binding from source s

    // Rebinds an existing target or appends; target -1 binds nothing; the source's bit is set
    // in every case.
    void AddChannel(int32_t source, int32_t target);

    SERIALIZED_SHADER_RECORD("ParserBindChannels")
};

enum : uint32_t { kNoBlobIndex = 0xFFFFFFFFu };

// One compiled variant of one stage program (version 2).
struct SerializedSubProgram
{
    // Parameter records of a variant (type names without the owner). m_Name is restored from m_NameIndex (-1: no name) after a pass
    // is read and turned back into an index before it is written.
    struct VectorParameter
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;  // stored as one signed byte
        int8_t m_Dim = 0;    // component count

        SERIALIZED_SHADER_RECORD("VectorParameter")
    };

    struct MatrixParameter
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_Type = 0;  // stored as one signed byte
        int8_t m_RowCount = 0;

        SERIALIZED_SHADER_RECORD("MatrixParameter")
    };

    struct TextureParameter
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_SamplerIndex = 0;
        bool m_MultiSampled = false;
        int32_t m_Dim = 0;  // stored as one signed byte

        SERIALIZED_SHADER_RECORD("TextureParameter")
    };

    struct BufferBinding
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;

        SERIALIZED_SHADER_RECORD("BufferBinding")
    };

    struct StructParameter
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_ArraySize = 0;
        int32_t m_StructSize = 0;
        dynamic_array<VectorParameter> m_VectorMembers { kMemShader };
        dynamic_array<MatrixParameter> m_MatrixMembers { kMemShader };

        SERIALIZED_SHADER_RECORD("StructParameter")
    };

    // Members are stored matrices first, the reverse of a variant's own lists.
    struct ConstantBuffer
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        dynamic_array<MatrixParameter> m_MatrixParams { kMemShader };
        dynamic_array<VectorParameter> m_VectorParams { kMemShader };
        dynamic_array<StructParameter> m_StructParams { kMemShader };
        int32_t m_Size = 0;

        SERIALIZED_SHADER_RECORD("ConstantBuffer")
    };

    struct UAVParameter
    {
        core::string m_Name { kMemString };
        int32_t m_NameIndex = -1;
        int32_t m_Index = 0;
        int32_t m_OriginalIndex = 0;

        SERIALIZED_SHADER_RECORD("UAVParameter")
    };

    struct SamplerParameter
    {
        uint32_t sampler = 0;
        int32_t bindPoint = 0;

        SERIALIZED_SHADER_RECORD("SamplerParameter")
    };

    SerializedSubProgram();

    uint32_t m_BlobIndex = kNoBlobIndex;  // entry of the shader's program blob
    ParserBindChannels m_Channels;
    dynamic_array<uint16_t> m_KeywordIndices { kMemShader };  // into the pass's name table
    int32_t m_ShaderHardwareTier = 3;  // 0-2: that tier only; 3 or more: every tier
    int32_t m_GpuProgramType = 0;      // 0: unspecified
    dynamic_array<VectorParameter> m_VectorParams { kMemShader };
    dynamic_array<MatrixParameter> m_MatrixParams { kMemShader };
    dynamic_array<TextureParameter> m_TextureParams { kMemShader };
    dynamic_array<BufferBinding> m_BufferParams { kMemShader };
    dynamic_array<ConstantBuffer> m_ConstantBuffers { kMemShader };
    dynamic_array<BufferBinding> m_ConstantBufferBindings { kMemShader };
    dynamic_array<UAVParameter> m_UAVParams { kMemShader };
    dynamic_array<SamplerParameter> m_Samplers { kMemShader };
    int32_t m_ShaderRequirements = 0;

    // Not stored: restored from the name table after reading, or filled from the program blob.
    ShaderKeywordSet m_KeywordSet;
    dynamic_array<uint8_t> m_ProgramCode { kMemDynamicArray };

    // Builders used by the program blob reader. A name "S.m" whose S names a struct of the last
    // constant buffer goes into that struct as m; other parameters go into the last constant
    // buffer, or the global lists while there is none.
    void AddConstantBuffer(const char* name, int32_t size);
    void AddConstantBufferBinding(const char* name, int32_t index);
    void AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columnCount);
    void AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount);
    // Dropped while there is no constant buffer.
    void AddStructParam(const char* name, int32_t index, int32_t arraySize, int32_t structSize);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, bool multiSampled, int32_t dimension);
    void AddBufferParam(const char* name, int32_t index);
    void AddUAVParam(const char* name, int32_t index, int32_t originalIndex);
    void AddSampler(uint32_t sampler, int32_t bindPoint);

    SERIALIZED_SHADER_RECORD("SerializedSubProgram")
};

struct SerializedProgram
{
    dynamic_array<SerializedSubProgram> m_SubPrograms { kMemShader };

    SERIALIZED_SHADER_RECORD("SerializedProgram")
};

// One entry of a pass's name table; stored as a "pair" of "first" and "second".
struct ShaderNameIndex
{
    enum : uint64_t { kStoredSize = 4 + 4 };  // length word and index

    core::string name { kMemString };
    int32_t index = 0;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum SerializedPassType
{
    kSerializedPassNormal = 0,
    kSerializedPassUse = 1,
    kSerializedPassGrab = 2,
};

enum { kSerializedProgramSlotCount = 6 };  // one per shader stage; slot 0 is never stored, 1 vertex ... 5 domain

struct SerializedPass
{
    // Name table: every parameter, buffer and keyword name of the variants, ordered by name.
    dynamic_array<ShaderNameIndex> m_NameIndices { kMemShader };
    int32_t m_Type = kSerializedPassNormal;
    SerializedShaderState m_State;
    uint32_t m_ProgramMask = 0;  // bit k: stage k present
    SerializedProgram m_Programs[kSerializedProgramSlotCount];
    bool m_HasInstancingVariant = false;
    bool m_HasProceduralInstancingVariant = false;
    core::string m_UseName { kMemString };  // use pass: "<shader>/<pass>"
    core::string m_Name { kMemString };
    core::string m_TextureName { kMemString };  // grab pass target
    SerializedTagMap m_Tags;

    // The name's index in the table, added as the next index when new.
    static int32_t GetOrAddNameIndex(dynamic_array<ShaderNameIndex>& table, const core::string& name);
    // Refills the table from the variants' names and keyword sets, storing each index back.
    void RebuildNameIndices();
    // Restores the variants' names and keyword sets from their indices; unknown indices give
    // empty names and no keyword.
    void ResolveNameIndices();

    SERIALIZED_SHADER_RECORD("SerializedPass")
};

struct SerializedSubShader
{
    dynamic_array<SerializedPass> m_Passes { kMemShader };
    SerializedTagMap m_Tags;
    int32_t m_LOD = 0;

    SERIALIZED_SHADER_RECORD("SerializedSubShader")
};

struct SerializedTextureProperty
{
    core::string m_DefaultName { kMemString };
    int32_t m_TexDim = 1;

    SERIALIZED_SHADER_RECORD("SerializedTextureProperty")
};

// A shader property with its default value.
struct SerializedProperty
{
    core::string m_Name { kMemString };
    core::string m_Description { kMemString };
    dynamic_array<core::string> m_Attributes { kMemShader };
    int32_t m_Type = 0;  // 0 colour, 1 vector, 2 and 3 scalar, 4 texture
    uint32_t m_Flags = 0;
    float m_DefValue[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    SerializedTextureProperty m_DefTexture;

    SERIALIZED_SHADER_RECORD("SerializedProperty")
};

struct SerializedProperties
{
    dynamic_array<SerializedProperty> m_Props { kMemShader };

    SERIALIZED_SHADER_RECORD("SerializedProperties")
};

struct SerializedShaderDependency
{
    core::string from { kMemString };
    core::string to { kMemString };

    SERIALIZED_SHADER_RECORD("SerializedShaderDependency")
};

struct SerializedShader
{
    SerializedProperties m_PropInfo;
    dynamic_array<SerializedSubShader> m_SubShaders { kMemShader };
    core::string m_Name { kMemString };
    core::string m_CustomEditorName { kMemString };
    core::string m_FallbackName { kMemString };
    dynamic_array<SerializedShaderDependency> m_Dependencies { kMemShader };
    bool m_DisableNoSubshadersMessage = false;

    SERIALIZED_SHADER_RECORD("SerializedShader")
};

#undef SERIALIZED_SHADER_RECORD
