/*
 * Builds a Tintrix::SubProgram, with its parameters filled in, from a serialized sub-program
 * record. Shader::CreateGpuProgramsFromBlob first turns away records that do not suit the device,
 * then follows a blob index to the full record and runs that through itself, and finally hands
 * over to CreateFromRecord. There the values, constant buffers, textures, random write targets,
 * samplers and buffers are added in turn, with null returned when a device limit is passed. Limit
 * warnings go through a process-wide list so that they are not repeated. A separate helper maps a
 * pass's light mode tag to its number.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramCreation.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Only the beginning of a buffer's name is compared, so any suffix still counts as an instancing
// buffer.
const char kInstancingBufferPrefix[] = "VorelInstancing";

struct StereoBufferSize
{
    const char* name;
    int32_t size;
};

const StereoBufferSize kStereoBuffers[] = {
    { "VorelStereoGlobals", kStereoGlobalsSize },
    { "VorelStereoEyeIndex", kStereoEyeIndexSize },
    { "VorelStereoEyeIndices", kStereoEyeIndicesSize },
    { "VorelDrawCallInfo", kDrawCallInfoSize },
};

// Limits that every load of a shader would hit again are reported once per message and shader.
enum OnceMessage : uint64_t
{
    // These values form the upper half of the key in FirstReport, so each message needs a distinct
    // one.
    kOnceTextureLimit = 1,
    kOnceRandomWriteLimit = 2,
};

// True the first time a message is seen for an instance id, then false for the rest of the
// process. Callers without a shader all pass id 0 and so share one report per message.
bool FirstReport(OnceMessage message, int32_t instanceID)
{
    static Mutex s_Mutex;
    static dynamic_array<uint64_t> s_Reported(kMemShader);
    // Message 2 for instance 5 gives 0x0000000200000005. The cast to uint32_t comes before
    // widening so that a negative instance id cannot spread its sign bits into the message half.
    const uint64_t key = (static_cast<uint64_t>(message) << 32) | static_cast<uint32_t>(instanceID);
    ScopedMutexLock lock(s_Mutex);
    if (std::find(s_Reported.begin(), s_Reported.end(), key) != s_Reported.end())
        return false;
    s_Reported.push_back(key);
    return true;
}

// Without a device this gives the null renderer, which also keeps the missing blob data warning
// quiet further down.
int32_t CurrentRenderer()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}

const char* ShaderNameForMessages(const Shader* shader)
{
    if (shader == nullptr)
        return "<unknown shader>";
    return shader->GetName();
}

int32_t ShaderInstanceID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

int32_t InternName(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Names are compared as text and the first match wins; -1 means that the record has no binding for
// the buffer.
int32_t FindBindIndex(const SerializedSubProgram& record, const core::string& name)
{
    for (const SerializedSubProgram::BufferBinding& binding : record.m_ConstantBufferBindings)
    {
        if (binding.m_Name == name)
            return binding.m_Index;
    }
    return -1;
}

// The instancing prefix is tested first and counts on every renderer, while the stereo kinds are
// recognised on Metal only. The size must be the rounded one that AddConstantBuffers stores, since
// it is compared for equality.
int32_t ConstantBufferKind(const core::string& name, int32_t nameId, int32_t size, const Shader* shader)
{
    if (strncmp(name.c_str(), kInstancingBufferPrefix, sizeof(kInstancingBufferPrefix) - 1) == 0)
        return kConstantBufferInstancing;
    if (CurrentRenderer() != kGfxRendererMetal)
        return kConstantBufferNormal;
    for (const StereoBufferSize& stereo : kStereoBuffers)
    {
        if (nameId != InternName(stereo.name))
            continue;
        if (size == stereo.size)
            return kConstantBufferStereo;
        // A stereo name with another size is demoted to a normal buffer. This warning does not go
        // through FirstReport, so it appears on each load.
        LogFormatted(kLogModeScriptingWarning, ShaderInstanceID(shader), __LINE__,
            "Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering may not work.",
            stereo.name, stereo.size, size, ShaderNameForMessages(shader));
        return kConstantBufferNormal;
    }
    return kConstantBufferNormal;
}

void AddConstantBuffers(const SerializedSubProgram& record, GpuProgramParameters& parameters, GpuProgramParameters::NameSet* properties, const Shader* shader)
{
    if (record.m_ConstantBuffers.empty())
        return;
    // The array gets its full size before the loop because values and struct members are added by
    // buffer index.
    parameters.constantBuffers.resize_initialized(record.m_ConstantBuffers.size());
    for (size_t bufferIndex = 0; bufferIndex < record.m_ConstantBuffers.size(); ++bufferIndex)
    {
        const SerializedSubProgram::ConstantBuffer& source = record.m_ConstantBuffers[bufferIndex];
        ConstantBuffer& buffer = parameters.constantBuffers[bufferIndex];
        buffer.nameId = InternName(source.m_Name.c_str());
        // Rounds up to a multiple of 16: 20 becomes 32, while 32 stays 32.
        buffer.size = (source.m_Size + 15) & ~15;
        buffer.bindIndex = FindBindIndex(record, source.m_Name);
        // Relies on the name id and the rounded size set just above.
        buffer.kind = ConstantBufferKind(source.m_Name, buffer.nameId, buffer.size, shader);
        if (IsGfxDevice())
            GetGfxDevice().SetConstantBufferData(buffer.GetKey(), nullptr, 0);

        const int32_t cbIndex = static_cast<int32_t>(bufferIndex);
        // Struct index -1 marks values that lie directly in the buffer; members of a struct are
        // passed with that struct's position in the loop below.
        AddProgramValueParams(parameters, source.m_MatrixParams, source.m_VectorParams, cbIndex, -1, properties);
        ConstantBuffer& filled = parameters.constantBuffers[bufferIndex];
        // All structs must exist before the loop, which passes their indices on to
        // AddProgramValueParams.
        filled.structs.resize_initialized(source.m_StructParams.size());
        for (size_t structIndex = 0; structIndex < source.m_StructParams.size(); ++structIndex)
        {
            const SerializedSubProgram::StructParameter& structSource = source.m_StructParams[structIndex];
            StructParameter& target = filled.structs[structIndex];
            target.nameId = InternName(structSource.m_Name.c_str());
            target.offset = structSource.m_Index;
            target.stride = structSource.m_StructSize;
            target.arraySize = structSource.m_ArraySize;
            target.members.reserve(structSource.m_VectorMembers.size() + structSource.m_MatrixMembers.size());
            AddProgramValueParams(parameters, structSource.m_MatrixMembers, structSource.m_VectorMembers, cbIndex, static_cast<int32_t>(structIndex), properties);
        }
    }
}

// False, with the warning logged the first time for the shader, when the count passes the limit.
bool WithinLimit(size_t count, int32_t limit, OnceMessage message, const char* format, const Shader* shader)
{
    // A count equal to the limit passes: with a limit of 16, 16 is accepted and 17 is not. Both
    // sides are widened to signed 64 bits, so a negative limit would refuse every count rather
    // than turn into a huge unsigned number.
    if (static_cast<int64_t>(count) <= static_cast<int64_t>(limit))
        return true;
    // Only the message is held back on repeats; the result is false each time. The format must
    // take the shader name, the count and the limit, in that order.
    if (FirstReport(message, ShaderInstanceID(shader)))
        LogFormatted(kLogModeScriptingWarning, ShaderInstanceID(shader), __LINE__, format, ShaderNameForMessages(shader), static_cast<int32_t>(count), limit);
    return false;
}

// The caller owns the returned program. Null means an unsupported program type or a passed device
// limit, and in the latter case the half-filled program is deleted here.
Tintrix::SubProgram* CreateFromRecord(const SerializedSubProgram& record, GpuProgramParameters::NameSet* properties, Shader* shader)
{
    if (!CheckGpuProgramTypeSupport(record.m_GpuProgramType, shader))
        return nullptr;
    const core::string shaderName(ShaderNameForMessages(shader));
    Tintrix::SubProgram* subProgram = NewObjectWithLabel<Tintrix::SubProgram>(kMemShader, shaderName, record.m_GpuProgramType, record.m_ProgramCode, properties, record.m_KeywordSet);

    // Targets 13 to 28 become attributes 0 to 15, so target 15 sets attribute 2. Channels with
    // another target or with source -1 are skipped.
    for (const ShaderBindChannel& channel : record.m_Channels.m_Channels)
    {
        if (channel.source != -1 && channel.target >= 13 && channel.target <= 28)
            subProgram->SetAttribute(channel.source, channel.target - 13);
    }
    // The record's source map is only a fallback: a mask that already differs from -1 is kept.
    if (subProgram->GetChannelMask() == -1)
        subProgram->SetChannelMask(record.m_Channels.m_SourceMap);

    GpuProgramParameters& parameters = subProgram->GetParameters();
    // Both indices are -1 because these values belong to no constant buffer and no struct.
    AddProgramValueParams(parameters, record.m_MatrixParams, record.m_VectorParams, -1, -1, properties);
    AddConstantBuffers(record, parameters, properties, shader);

    for (const SerializedSubProgram::TextureParameter& texture : record.m_TextureParams)
        parameters.AddTextureParam(texture.m_Name.c_str(), texture.m_Index, texture.m_SamplerIndex, texture.m_MultiSampled, texture.m_Dim, properties);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The check reads the program's own texture list, so it has to follow the loop that fills it.
    // Too many textures reject the whole program rather than drop the surplus.
    if (!WithinLimit(parameters.textures.size(), caps.maxTextureUnits, kOnceTextureLimit,
            "Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics device.", shader))
    {
        DeleteObjectWithLabel(subProgram, kMemShader);
        return nullptr;
    }

    for (const SerializedSubProgram::UAVParameter& uav : record.m_UAVParams)
        parameters.AddUAVParam(uav.m_Name.c_str(), uav.m_Index, uav.m_OriginalIndex, properties);
    if (!WithinLimit(parameters.uavs.size(), caps.maxRandomWriteTargets, kOnceRandomWriteLimit,
            "Shader '%s' uses %d random write textures, more than the %d supported by the current graphics device.", shader))
    {
        DeleteObjectWithLabel(subProgram, kMemShader);
        return nullptr;
    }

    parameters.samplers.reserve(record.m_Samplers.size());
    // Packs the sampler into the upper 32 bits and the bind point into the lower: sampler 3 at
    // bind point 2 gives 0x0000000300000002. The uint32_t cast keeps a negative bind point out of
    // the upper half.
    for (const SerializedSubProgram::SamplerParameter& sampler : record.m_Samplers)
        parameters.samplers.push_back((static_cast<uint64_t>(sampler.sampler) << 32) | static_cast<uint32_t>(sampler.bindPoint));

    for (const SerializedSubProgram::BufferBinding& buffer : record.m_BufferParams)
        parameters.AddBufferParam(buffer.m_Name.c_str(), buffer.m_Index, properties, -1, -1);

    // Comes after all parameters have been added; a new kind of parameter belongs above this call.
    parameters.MakeReady();
    return subProgram;
}
}

namespace Tintrix
{
// Tells a missing tag from an unknown one: without a LIGHTMODE tag the default applies, but a
// value that matches no known mode gives kShaderLightModeNeverExecuted, not the default.
int32_t GetLightModeFromTags(const SerializedTagMap& tags, int32_t defaultMode)
{
    const ShaderTagID value = tags.Find(ShaderTag::LIGHTMODE);
    if (value.id == 0)
        return defaultMode;
    for (int32_t mode = 0; mode < kShaderLightModeCount; ++mode)
    {
        if (GetShaderLightModeTag(mode) == value)
            return mode;
    }
    return kShaderLightModeNeverExecuted;
}
}

bool CheckGpuProgramTypeSupport(int32_t programType, const Shader* shader)
{
    (void)shader;
    return ShouldSkipGpuProgramType(programType) == 0;
}

// Adds vectors before matrices. Matrices take their row count from the record but are always given
// 4 columns. An index of -1 means outside any constant buffer or struct.
void AddProgramValueParams(GpuProgramParameters& parameters, const dynamic_array<SerializedSubProgram::MatrixParameter>& matrices,
    const dynamic_array<SerializedSubProgram::VectorParameter>& vectors, int32_t cbIndex, int32_t structIndex,
    GpuProgramParameters::NameSet* propertyList)
{
    for (const SerializedSubProgram::VectorParameter& vector : vectors)
        parameters.AddVectorParam(vector.m_Name.c_str(), vector.m_Index, vector.m_ArraySize, vector.m_Type, vector.m_Dim, cbIndex, structIndex, propertyList);
    for (const SerializedSubProgram::MatrixParameter& matrix : matrices)
        parameters.AddMatrixParam(matrix.m_Name.c_str(), matrix.m_Index, matrix.m_ArraySize, matrix.m_Type, matrix.m_RowCount, 4, cbIndex, structIndex, propertyList);
}

// Null means that the record does not suit this device or that its program could not be built. A
// record read from the blob comes back through this function, so it passes the same tier,
// requirement and type checks.
Tintrix::SubProgram* Shader::CreateGpuProgramsFromBlob(const SerializedSubProgram& record, dynamic_array<int32_t>* properties, Shader* shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tiers up to 2 must equal the active one, so a tier 1 record is refused on a tier 2 device;
    // higher values are accepted on any tier.
    if (record.m_ShaderHardwareTier <= 2 && record.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    // Any required bit that the device lacks refuses the record: requirements 0110 against
    // capabilities 0011 leave 0100.
    if ((static_cast<uint32_t>(record.m_ShaderRequirements) & ~caps.shaderCapabilities) != 0)
        return nullptr;

    if (record.m_BlobIndex != kNoBlobIndex)
    {
        // Type 0 leaves the decision to the type stored in the blob entry, which is checked below.
        if (record.m_GpuProgramType != 0 && !CheckGpuProgramTypeSupport(record.m_GpuProgramType, shader))
            return nullptr;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (shader != nullptr && shader->GetSubProgramData(record.m_BlobIndex, data, size))
        {
            const int32_t entryType = GetBlobEntryProgramType(data, data + size);
            if (entryType != 0 && !CheckGpuProgramTypeSupport(entryType, shader))
                return nullptr;
            // A record of another platform's type indexes that platform's blob, not this one.
            if (entryType != 0 && record.m_GpuProgramType != 0 && entryType != record.m_GpuProgramType)
                return nullptr;
            if (SerializedSubProgram* parsed = ReadSubProgramFromBlob(data, data + size))
            {
                Tintrix::SubProgram* result = CreateGpuProgramsFromBlob(*parsed, properties, shader);
                // The parsed record is owned here and freed once the program is built, so the
                // program must not keep pointers into it.
                DeleteObjectWithLabel(parsed, kMemShader);
                return result;
            }
            LogFormatted(kLogModeScriptingWarning, ShaderInstanceID(shader), __LINE__,
                "Failed to load GpuProgram from binary shader data in '%s'.", ShaderNameForMessages(shader));
        }
        else if (CurrentRenderer() != kGfxRendererNull)
        {
            LogFormatted(kLogModeScriptingWarning, ShaderInstanceID(shader), __LINE__,
                "Failed to find expected binary shader data in '%s'.", ShaderNameForMessages(shader));
        }
    }
    // Reached without a blob index, and also after blob data was missing or could not be parsed;
    // the program is then built from the fields of the record itself.
    return CreateFromRecord(record, properties, shader);
}
