/*
 * Keeps track of the GLSL program in use and sends it what a draw needs. SetShadersThreadable
 * selects a program with its parameters, SetShaderPropertiesCopied adds further values, and
 * BeforeDrawCall makes the program current and uploads the built-in matrices that changed. The
 * current program and its parameters are set and cleared together, and a null program means that
 * there is nothing to upload or bind attributes for. Creation and destruction are wrapped as well,
 * to avoid compiling a failed source again and to drop pointers to a program that is going away.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>

#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/GLVertexAttributes.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/Logging/LogSystem.h"

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

namespace
{
typedef void (*UniformMatrix4fvProc)(GLint, GLsizei, GLboolean, const GLfloat*);

// Two sources with equal 128-bit hashes count as the same one; the text itself is neither kept nor
// compared.
std::pair<uint64_t, uint64_t> HashSource(const dynamic_array<uint8_t>& source)
{
    const XXH128_hash_t hash = XXH3_128bits(source.data(), source.size());
    return { hash.high64, hash.low64 };
}

// Gives null for a missing program, for one of another kind and for one that failed to build. The
// kind is tested before the cast because static_cast does no check of its own.
GlslGpuProgramGLES* AsUsableGlslProgram(GpuProgram* program)
{
    if (program == nullptr || program->kind != kGpuProgramKindGLSL || !program->IsSupported())
        return nullptr;
    return static_cast<GlslGpuProgramGLES*>(program);
}
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* program, GpuProgramParameters* parameters, const uint8_t* preparedValues)
{
    GlslGpuProgramGLES* glsl = AsUsableGlslProgram(program);
    // A null program is an ordinary request to unbind and a program of another kind unbinds
    // without a message; only a GLSL program that failed to build is reported.
    if (program != nullptr && program->kind == kGpuProgramKindGLSL && glsl == nullptr)
        LogFormatted(kLogModeError, 0, __LINE__, "GLES: the shader program could not be built; its draws are skipped");
    if (glsl != nullptr && parameters != nullptr)
    {
        m_CurrentProgram = glsl;
        m_CurrentParameters = parameters;
        // Comes before ApplyParameters, which is given the same constant buffer object as a
        // target; clearing afterwards could discard what it had just bound.
        m_ConstantBuffers->ClearBindings();
        if (preparedValues != nullptr)
            glsl->ApplyParameters(m_ApplyCounter, preparedValues, *parameters, true, ParameterTargets());
        // Moves on even when no values were passed, so the next apply carries a different number
        // from this one.
        ++m_ApplyCounter;
    }
    else
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
    // Runs for an unbind too: without parameters each location becomes -1, which makes
    // UploadBuiltinMatrix skip the slot.
    for (int32_t slot = 0; slot < kBuiltinUniformCount; ++slot)
    {
        BuiltinMatrixUniformGLES& uniform = m_BuiltinUniforms[slot];
        const BuiltinMatrixSlot* reflected = m_CurrentParameters != nullptr ? &m_CurrentParameters->builtinMatrixSlots[slot] : nullptr;
        uniform.location = reflected != nullptr ? reflected->index : -1;
        uniform.isVectorArray = reflected != nullptr && reflected->vectorized != 0;
    }
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr)
        return;
    // Empties the staging array from the previous call, so that the emptiness test below speaks of
    // this sheet alone.
    m_PropertyStaging.resize_uninitialized(0);
    m_CurrentParameters->PrepareValues(properties, m_PropertyStaging);
    // The program takes nothing from this sheet, so the apply is skipped and the counter stays
    // where it is.
    if (m_PropertyStaging.empty())
        return;
    m_CurrentProgram->ApplyParameters(m_ApplyCounter, m_PropertyStaging.data(), *m_CurrentParameters, false, ParameterTargets());
    ++m_ApplyCounter;
}

namespace
{
// Binding -1 marks a counter without a storage block of its own.
uint32_t BufferBindingWord(int32_t binding)
{
    // A plain cast would turn -1 into 0xFFFFFFFF, so the marker is replaced by 0x7FFFFFFF; other
    // bindings pass through unchanged.
    return binding == -1 ? 0x7FFFFFFFu : uint32_t(binding);
}

int32_t PackCounterWord(const BufferParameter& parameter)
{
    // Puts the first word in the low 16 bits and the second in the high 16: words 3 and 2 give
    // 0x00020003. The mask keeps upper bits of the first word out of the second one's half.
    return int32_t((uint32_t(parameter.words[0]) & 0xFFFFu) | (uint32_t(parameter.words[1]) << 16));
}
}

GlslParameterTargets GfxDeviceGLES::ParameterTargets()
{
    GlslParameterTargets targets;
    targets.constantBuffers = m_ConstantBuffers;
    targets.device = this;
    // The lambda captures nothing and gets the device through the context pointer set below, so
    // these targets must not outlive the device.
    targets.bindBuffer = [](void* context, const BufferParameter& parameter, uint32_t handle) {
        GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(context);
        device->BindRandomWriteBuffer(device->FindBufferById(handle), BufferBindingWord(parameter.index), PackCounterWord(parameter), true, false);
    };
    targets.bindBufferContext = this;
    return targets;
}

// Returns the packed word of the first buffer parameter with this binding, in the same form that
// ParameterTargets passes on, or -1 if no program is set or no parameter matches.
int32_t GfxDeviceGLES::RandomWriteCounterWord(int32_t binding) const
{
    if (m_CurrentParameters == nullptr)
        return -1;
    for (const BufferParameter& parameter : m_CurrentParameters->buffers)
    {
        if (parameter.index == binding)
            return PackCounterWord(parameter);
    }
    return -1;
}

bool GfxDeviceGLES::IsShaderActive(int32_t shaderStage)
{
    if (m_CurrentProgram == nullptr)
        return false;
    // Stages are numbered from 1; 0 and numbers above 5 count as inactive.
    switch (shaderStage)
    {
        case 1: return m_CurrentProgram->HasStage(kGlslVertex);
        case 2: return m_CurrentProgram->HasStage(kGlslFragment);
        case 3: return m_CurrentProgram->HasStage(kGlslHull);
        case 4: return m_CurrentProgram->HasStage(kGlslDomain);
        case 5: return m_CurrentProgram->HasStage(kGlslGeometry);
        default: return false;
    }
}

// Remembers GLSL sources that failed to build, so that asking for one again costs a hash and a
// lookup and not another compile. Types outside the GLSL range go straight to the base class.
GpuProgram* GfxDeviceGLES::CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
{
    if (type < kGpuProgramGLSLFirst || type > kGpuProgramGLSLLast)
        return GfxThreadableDevice::CreateGpuProgram(type, source, params);
    const std::pair<uint64_t, uint64_t> hash = HashSource(source);
    if (m_FailedGlslSources.count(hash) != 0)
    {
        // An empty text makes the unsupported program the first attempt made, without a compile.
        const dynamic_array<uint8_t> nothing(kMemTempAlloc);
        return GfxThreadableDevice::CreateGpuProgram(type, nothing, params);
    }
    GpuProgram* program = GfxThreadableDevice::CreateGpuProgram(type, source, params);
    // Only a program that exists but is unsupported marks its source as failed; a null result
    // leaves the set alone.
    if (program != nullptr && !program->IsSupported())
        m_FailedGlslSources.insert(hash);
    return program;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // Cleared before the base class destroys the program, so the next draw finds null and not a
    // dangling pointer.
    if (program != nullptr && program == m_CurrentProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
    }
    // GL may hand the name out again: the next program gets every matrix.
    m_BuiltinMatricesProgram = 0;
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    GlslGpuProgramGLES* glsl = AsUsableGlslProgram(program);
    // Naming is optional: without label support, or for a program that is not usable GLSL, the
    // call does nothing.
    if (glsl != nullptr && m_Api.GetFeatures().hasObjectLabels)
        glsl->SetDebugName(name);
}

void GfxDeviceGLES::UploadBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix)
{
    const BuiltinMatrixUniformGLES& uniform = m_BuiltinUniforms[slot];
    if (uniform.location < 0)
        return;
    // No null check is needed for the program, since BeforeDrawCall returns before its uploads
    // when there is none.
    const GlslProgramVariant* variant = m_CurrentProgram->GetCurrentVariant();
    // Each linked variant has uniform locations of its own, so they take precedence; the reflected
    // one serves only while there is no variant.
    const GLint location = variant != nullptr ? variant->builtinLocations[slot] : uniform.location;
    if (location < 0)
        return;
    // Some programs declare the matrix as an array of four vec4. Either way the same 16 floats are
    // sent, here as 4 vectors of 4.
    if (uniform.isVectorArray)
    {
        if (m_Api.gl.glUniform4fv)
            m_Api.gl.glUniform4fv(location, 4, matrix.m_Data);
    }
    else
        CallGL<UniformMatrix4fvProc>(m_Api.gl.glUniformMatrix4fv, location, 1, GLboolean(0), matrix.m_Data);
}

// Target binding and barriers come first and happen even without a program. The early return
// leaves the matrix change flags set, so a change made while no program was bound still reaches
// the next one that draws.
void GfxDeviceGLES::BeforeDrawCall()
{
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->BindPendingTarget(false);
    BindRandomWriteTargets();
    FlushPendingBarriers();
    GetWorldViewMatrix();
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr)
        return;
    m_CurrentProgram->Use(m_ApplyCounter, *m_CurrentParameters, 0);

    // A program that just became current has not seen the matrices set while another one was:
    // it gets all of them.
    const GlslProgramVariant* variant = m_CurrentProgram->GetCurrentVariant();
    // Compares the GL name of the variant and not the program object, so a switch between variants
    // of one program also counts as a change.
    const GLuint program = variant != nullptr ? variant->program : 0;
    const bool programChanged = program != m_BuiltinMatricesProgram;
    m_BuiltinMatricesProgram = program;
    // Sets both bits, 1 for the view and 2 for the projection, so that the block below uploads
    // each matrix.
    if (programChanged)
        m_TransformChanged |= 3;

    const Matrix4x4f* matrices = m_BuiltinParams.matrices;
    if (m_WorldMatrixChanged || programChanged)
    {
        UploadBuiltinMatrix(kBuiltinUniformObjectToWorld, m_WorldMatrix);
        // The inverse is worked out only if the program has a uniform for it, which saves the
        // inversion for the others.
        if (m_BuiltinUniforms[kBuiltinUniformWorldToObject].location >= 0)
        {
            Matrix4x4f inverse;
            m_WorldMatrix.InvertAffine(&inverse);
            UploadBuiltinMatrix(kBuiltinUniformWorldToObject, inverse);
        }
    }
    if (m_TransformChanged != 0)
    {
        if (m_TransformChanged & 1)
        {
            UploadBuiltinMatrix(kBuiltinUniformMatrixV, matrices[kBuiltinMatrixView]);
            UploadBuiltinMatrix(kBuiltinUniformMatrixInvV, matrices[kBuiltinMatrixInverseView]);
        }
        if (m_TransformChanged & 2)
            UploadBuiltinMatrix(kBuiltinUniformProjection, matrices[kBuiltinMatrixProjection]);
        // Depends on both view and projection, so it goes out for either bit: with a value of 2,
        // the projection and this product are sent and the two view matrices are not.
        UploadBuiltinMatrix(kBuiltinUniformMatrixVP, matrices[kBuiltinMatrixViewProjection]);
        ClearTransformChanged();
    }
    m_WorldMatrixChanged = false;
    m_ConstantBuffers->UploadAndBind(2, false);
}

void GfxDeviceGLES::AfterDrawCall()
{
}

void GfxDeviceGLES::BindAttributesForDraw(const VertexChannelsInfo& channels, const VertexStreamSource* streams, int32_t streamCount,
    int32_t firstVertex, int32_t defaultStreamVertexCount)
{
    if (m_CurrentProgram == nullptr)
        return;
    GLVertexStream glStreams[kMaxVertexStreamsGLES] = {};
    // Streams beyond the fixed array are left out, and the clamped count is what goes on to
    // BindVertexAttributes.
    const int32_t count = std::min<int32_t>(streamCount, kMaxVertexStreamsGLES);
    for (int32_t index = 0; index < count; ++index)
    {
        // A stream without a buffer keeps its place with name 0, so the indices of the streams
        // after it do not shift.
        glStreams[index].buffer = streams[index].buffer != nullptr ? static_cast<BufferGLES*>(streams[index].buffer)->GetGLName() : 0;
        glStreams[index].stride = streams[index].stride;
    }
    GLVertexStream defaults = {0, 0};
    // A count of zero means that the draw asks for no default stream, and the defaults stay at
    // name 0 and stride 0.
    if (defaultStreamVertexCount != 0)
    {
        GfxBuffer* buffer = GetDefaultVertexBuffer(0, defaultStreamVertexCount);
        if (buffer != nullptr)
            defaults = {static_cast<BufferGLES*>(buffer)->GetGLName(), buffer->desc.stride};
    }
    BindVertexAttributes(m_Api, uint32_t(m_CurrentProgram->channelMask), channels.channels, glStreams, count, firstVertex, defaults);
}

// Only reports and does not stop the draw. Programs without a geometry stage have no expected
// topology and are passed over.
void GfxDeviceGLES::CheckGeometryTopology(int32_t topology)
{
    if (m_CurrentProgram == nullptr || !m_CurrentProgram->HasStage(kGlslGeometry) || m_CurrentProgram->GetGeometryInputTopology() == topology)
        return;
    if (m_ReportedTopologyMismatch)
        return;
    // Set at the first mismatch, so that a draw repeated every frame does not flood the log.
    m_ReportedTopologyMismatch = true;
    LogFormatted(kLogModeError, 0, __LINE__, "The given primitive topology does not match with the topology expected by the geometry shader");
}
