/*
 * Turns serialized shader programs into objects of the running back end and destroys them again.
 * Creation goes from the type code through the current renderer to the GLSL or Metal class, and
 * null means that no program was made. The skip functions answer from the same type ranges without
 * building anything, so a caller can pass over foreign programs first. A type added to the factory
 * therefore has to be added to the skip test as well.
 */
#include "Runtime/GfxDevice/Programs/GpuProgram.h"

#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/Tintrix/Program.h"

namespace
{
bool IsGLSLType(int32_t type)
{
    // Both ends belong to the range, so the codes 2 to 8 count as GLSL.
    return type >= kGpuProgramGLSLFirst && type <= kGpuProgramGLSLLast;
}

bool IsOpenGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

// Types of other platforms that the factory passes over without a word.
bool IsOtherPlatformType(int32_t type)
{
    return type == 1 || (type >= 9 && type <= 12) || (type >= 15 && type <= 22) || type == 25;
}

// "shader 'Name' pass 'Pass'" as far as the creation record names them, for a Metal program's
// messages; empty without names.
std::string MetalProgramOwner(const GpuProgramCreationParams& params)
{
    // With both names the result reads "shader 'A' pass 'B'"; with only the pass it is "pass 'B'",
    // as the space is added only after a first part.
    std::string owner;
    if (params.programName != nullptr && !params.programName->empty())
        owner += std::string("shader '") + params.programName->c_str() + "'";
    if (params.passName != nullptr && !params.passName->empty())
        owner += std::string(owner.empty() ? "" : " ") + "pass '" + params.passName->c_str() + "'";
    return owner;
}

bool IsGLSLTypeSupported(int32_t renderer, int32_t type)
{
    // The renderer is tested first, so the capabilities are asked only on an OpenGL renderer. Both
    // must agree, since a context may support only some of the GLSL types.
    return IsOpenGLESRenderer(renderer) && GetGraphicsCaps().SupportsGLSLProgramType(type);
}

int32_t CurrentRenderer()
{
    // Without a device the null renderer is used: the factory then returns null for GLSL and Metal
    // types, while the skip test returns 0.
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
}
}

GpuProgram::GpuProgram()
{
    // Zero is a valid attribute index, so unused channels need -1 instead.
    for (int32_t& attribute : attributeIndices)
        attribute = -1;
}

GpuProgramCreationParams::GpuProgramCreationParams()
{
    for (int32_t& attribute : attributeIndices)
        attribute = -1;
}

GpuProgramCreationParams::~GpuProgramCreationParams()
{
    delete parameters;
}

GpuProgramParameters* GpuProgramCreationParams::CreateParameters()
{
    // The earlier set dies here, so a pointer from a previous call must no longer be used. The new
    // one lives only as long as this record.
    delete parameters;
    parameters = new GpuProgramParameters();
    return parameters;
}

// The caller owns the returned program and must be ready for null.
GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
{
    if (IsGLSLType(type))
        return IsGLSLTypeSupported(renderer, type) ? new GlslGpuProgramGLES(source, params) : nullptr;

    if (type == kGpuProgramMetalVertex || type == kGpuProgramMetalFragment)
    {
        if (renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = nullptr;
        // An empty vertex program gets a dummy object instead of a compile attempt; an empty
        // fragment program still goes to Create. The owner text is a temporary that lives until
        // Create returns.
        if (type == kGpuProgramMetalVertex && source.size() == 0)
            program = new GpuProgramDummyMetal();
        else
            program = GpuProgramMetal::Create(type, source, MetalProgramOwner(params).c_str());
        if (program == nullptr)
            return nullptr;
        // Create is not given the creation record, so the vertex channel data is copied over here.
        // The GLSL class receives the whole record in its constructor.
        program->channelMask = params.channelMask;
        for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
            program->attributeIndices[channel] = params.attributeIndices[channel];
        return program;
    }

    if (IsOtherPlatformType(type))
        return nullptr;

    // Codes that reach this point, such as 0, 13 or 26, are in none of the ranges above.
    LogFormatted(kLogModeError, 0, __LINE__, "%s", "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Vorel version.");
    return nullptr;
}

GpuProgram* CreateGpuProgramForType(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
{
    return CreateGpuProgramForRenderer(CurrentRenderer(), type, source, params);
}

int32_t ShouldSkipGpuProgramTypeForRenderer(int32_t renderer, int32_t type)
{
    // With no real renderer nothing is skipped, whatever the type.
    if (renderer == kGfxRendererNull)
        return 0;
    if (IsGLSLType(type))
        return IsGLSLTypeSupported(renderer, type) ? 0 : 1;
    if (type == kGpuProgramMetalVertex || type == kGpuProgramMetalFragment)
        return renderer == kGfxRendererMetal ? 0 : 1;
    // The codes 13 and 14 are skipped here, although the factory would log them as unrecognised. A
    // caller that asks first therefore gets no error for them.
    if (IsOtherPlatformType(type) || type == 13 || type == 14)
        return 1;
    return 0;
}

int32_t ShouldSkipGpuProgramType(int32_t type)
{
    return ShouldSkipGpuProgramTypeForRenderer(CurrentRenderer(), type);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
{
    // The choice depends on the renderer of the current device, not on the object this is called
    // on.
    return CreateGpuProgramForType(type, source, params);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::DestroySubProgram(Tintrix::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // This device destroys the GPU program too: the render thread runs this for the threaded
    // client, and the sub-program's own release would go to the current device, that client.
    if (GpuProgram* program = subProgram->TakeGpuProgram())
        DestroyGpuProgram(program);
    DeleteObjectWithLabel(subProgram, kMemShader);
}
