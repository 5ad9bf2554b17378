/*
 * Draws listed shader variants ahead of their first real use, so that the device has to build
 * their programs now. AddVariant collects keyword sets and light modes per shader. WarmUp opens a
 * frame if none is open, fills one small vertex chunk and swaps in fixed matrices, then
 * WarmUpVariants finds the passes that match and WarmUpPass applies and draws them. Applying must
 * come before drawing, because it yields the programs and the vertex channels that the draw needs.
 * The chunk is shared by all the draws, and the matrices and the frame state are put back at the
 * end.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
using namespace Tintrix;

enum : int32_t
{
    // Three vertices of 60 bytes make the 180 bytes that WarmUp clears. The mask 63 sets the six
    // lowest bits, one for each of the six channels of the warm-up vertex, so stride and mask have
    // to change together.
    kWarmUpVertexCount = 3,
    kWarmUpVertexStride = 60,
    kWarmUpChannelMask = 63,
    kInstanceCountStep = 32,
    kInstancingKeyword = 25,     // "INSTANCING_ON"
    kLightModeCount = 15,
};

// The warm-up vertex: position, normal, tangent, colour and texture coordinates 0 and 1.
StaticVertexFormat s_WarmUpVertexFormat(kWarmUpChannelMask);

// What every warm-up draw draws: one zeroed triangle strip of the dynamic geometry.
struct WarmUpChunk
{
    GfxDevice& device;
    DynamicVBO& vbo;
    DynamicVBOChunkHandle handle;
};

// The most instances one draw of the programs holds: the smallest array size among the structs
// of their per-instance constant buffers; -1 when they have none.
int32_t GetMaxInstanceCount(SubProgram* const programs[kPassStageCount])
{
    // -1 means that no array has been seen yet, so the first positive size replaces it instead of
    // being compared with it. Sizes 100 and 32 give 32, whichever comes first.
    int32_t maxInstances = -1;
    for (int32_t stage = 0; stage < kPassStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        for (const ConstantBuffer& buffer : programs[stage]->GetParameters().constantBuffers)
        {
            // An instancing buffer that also holds plain values is passed over; a buffer counts
            // here when its contents are structs alone.
            if (buffer.kind != kConstantBufferInstancing || !buffer.values.empty())
                continue;
            for (const StructParameter& structure : buffer.structs)
            {
                if (structure.arraySize > 0)
                    maxInstances = maxInstances < 0 ? structure.arraySize : std::min(maxInstances, structure.arraySize);
            }
        }
    }
    return maxInstances;
}

void DrawChunk(WarmUpChunk& chunk, int32_t channels)
{
    MeshVertexFormat* format = s_WarmUpVertexFormat.GetFormat();
    // The declaration depends on the channels ApplyPass reported for this pass, so it is looked up
    // for each draw and not kept in the chunk.
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(chunk.device, static_cast<uint32_t>(channels)) : nullptr;
    chunk.vbo.DrawChunk(chunk.handle, declaration, nullptr, 0);
}

// Applies the pass and draws it once; an instancing variant is drawn once per instance-count
// bucket of 32 up to the most its programs hold.
void WarmUpPass(WarmUpChunk& chunk, const Pass& pass, Shader& shader, ShaderPassContext& context)
{
    SubProgram* programs[kPassStageCount] = {};
    const int32_t channels = ApplyPass(pass, 0, shader.GetRuntime()->m_DefaultProperties, context, &shader, nullptr, programs, nullptr);
    // With -1 there is nothing to draw, and returning here leaves the device's instance count
    // untouched.
    if (channels == -1)
        return;
    // The keyword alone is not enough: the pass must have an instancing variant and the device
    // must support instancing. Otherwise the pass gets the single plain draw below.
    const bool instanced = context.keywords.IsEnabled(kInstancingKeyword) && pass.m_HasInstancingVariant != 0
        && (GetGraphicsCaps().shaderCapabilities & kShaderCapabilityInstancing) != 0;
    if (!instanced)
    {
        DrawChunk(chunk, channels);
        return;
    }
    if (Instancing::UsesInstanceCountBuckets())
    {
        // The buckets' buffers exist, sized and holding one default instance, before the draws.
        Instancing::PropsLayout layout;
        Instancing::SetupPropsFromStagePrograms(layout, programs, &shader);
        Instancing::PrepareWarmupBuffers(layout);
    }
    const int32_t maxInstances = GetMaxInstanceCount(programs);
    // The test uses the bucket's lower end, so the last, partly filled bucket is still drawn. A
    // maximum of 100 draws 32, 64, 96 and min(128, 100) = 100; a maximum of 64 stops after 64,
    // since 96 - 32 is not below 64. A maximum of -1 draws nothing.
    for (int32_t count = kInstanceCountStep; maxInstances >= 1 && count - kInstanceCountStep < maxInstances; count += kInstanceCountStep)
    {
        chunk.device.RemapConstantBuffers(nullptr, nullptr, 0, std::min(count, maxInstances));
        DrawChunk(chunk, channels);
    }
    // Puts the instance count back to 0, so that the last bucket's count does not carry over to
    // the next plain draw.
    chunk.device.RemapConstantBuffers(nullptr, nullptr, 0, 0);
}

// Every normal pass of each listed variant's light mode, in the sub-shaders within the global
// maximum LOD, applied with the variant's keywords over a copy of the global pass context.
template<class VariantMap>
void WarmUpVariants(WarmUpChunk& chunk, const VariantMap& shaders)
{
    ShaderPassContext context;
    if (const ShaderPassContext* global = GetGlobalShaderPassContext())
        context.CopyFrom(*global);
    const int32_t maximumLOD = GetGlobalMaximumShaderLOD();
    dynamic_array<const Pass*> passes(kMemTempAlloc);
    for (const auto& entry : shaders)
    {
        Shader* shader = entry.first;
        // A key can resolve to null when its shader is gone, and a shader without a runtime of its
        // own has no passes to offer here.
        if (shader == nullptr || !shader->HasOwnRuntime())
            continue;
        const RuntimeShader& runtime = *shader->GetRuntime();
        for (const ShaderVariantCollection::Variant& variant : entry.second)
        {
            if (variant.lightMode < 0 || variant.lightMode >= kLightModeCount)
                continue;
            // The array is reused between variants: setting its size to 0 drops the passes of the
            // one before.
            passes.resize_uninitialized(0);
            for (int32_t subShaderIndex = 0; subShaderIndex < runtime.GetSubShaderCount(); ++subShaderIndex)
            {
                const SubShader& subShader = runtime.GetSubShader(subShaderIndex);
                if (subShader.m_LOD > maximumLOD)
                    continue;
                for (int32_t passIndex = 0; passIndex < subShader.GetPassCount(); ++passIndex)
                {
                    const Pass* pass = subShader.GetPass(passIndex);
                    if (pass->m_LightMode == variant.lightMode)
                        passes.push_back(pass);
                }
            }
            for (const Pass* pass : passes)
            {
                if (pass->m_Kind != kPassKindNormal)
                    continue;
                // Set again for each pass, since WarmUpPass takes the context by a mutable
                // reference.
                context.keywords = variant.keywords;
                WarmUpPass(chunk, *pass, *shader, context);
            }
        }
    }
}
}

void ShaderVariantCollection::AddVariant(Shader* shader, const ShaderKeywordSet& keywords, int32_t lightMode)
{
    if (shader == nullptr)
        return;
    // Indexing creates an empty list for a shader not seen before. The light mode is not checked
    // here; WarmUpVariants skips values outside 0 to 14.
    VariantList& variants = m_Variants[PPtr<Shader>(shader)];
    for (const Variant& variant : variants)
    {
        if (variant.keywords == keywords && variant.lightMode == lightMode)
            return;
    }
    Variant variant;
    variant.keywords = keywords;
    variant.lightMode = lightMode;
    variants.push_back(variant);
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks below, so a call on an empty collection or without a device also
    // counts as the one warm-up.
    m_WarmedUp = true;
    if (m_Variants.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Remembers who opened the frame: a frame the caller had open stays open when this returns.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // The null device draws nothing, so it gets no chunk and nothing is applied.
    DynamicVBO* vbo = device.IsValidState() && device.GetRenderer() != kGfxRendererNull ? device.GetDynamicVBO() : nullptr;
    DynamicVBOChunkHandle handle;
    if (vbo != nullptr && vbo->GetChunk(kWarmUpVertexStride, kWarmUpVertexCount, 0, 0, kPrimitiveTriangleStrip, &handle))
    {
        // The vertices are written before ReleaseChunk hands them over; the handle is then used
        // for all the draws.
        std::memset(handle.vbPtr, 0, kWarmUpVertexStride * kWarmUpVertexCount);
        vbo->ReleaseChunk(handle, kWarmUpVertexCount, 0);
        WarmUpChunk chunk = {device, *vbo, handle};

        // Copies of the device's matrices, taken before the first change and written back after
        // the last draw.
        const Matrix4x4f world = device.GetWorldMatrix();
        const Matrix4x4f view = device.GetViewMatrix();
        const Matrix4x4f projection = device.GetProjectionMatrix();
        Matrix4x4f unitSquare;
        unitSquare.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(unitSquare);
        device.SetViewMatrix(Matrix4x4f::identity);
        WarmUpVariants(chunk, m_Variants);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    if (beganFrame)
        device.EndFrame();
}
