/*
 * Blends two cubemaps, or blurs one down its mip chain, by drawing full-face quads with hidden
 * shaders. Both filters fetch their materials, save the device matrices, set a unit-square
 * projection and hand a CubeFilterPassState to DrawCubeFace, which binds the target face, applies
 * the pass and draws. The state points at one property sheet, so a value set there holds for later
 * draws until it is overwritten. The blur alternates between its textures, writing odd mips to b
 * and even ones to a.
 */
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
// Indexes both the shader names and the cached materials below, so the names must stay in this
// order.
enum CubeFilterMaterial
{
    kCubeBlend = 0,
    kCubeCopy = 1,
    kCubeBlur = 2,
    kCubeFilterMaterialCount = 3,
};
const char* const kCubeFilterShaderNames[kCubeFilterMaterialCount] = { "Hidden/CubeBlend", "Hidden/CubeCopy", "Hidden/CubeBlur" };
const uint32_t kCubeFilterHideFlags = 61;
const uint32_t kCubeFacePositionAndUV = (1u << 0) | (1u << 4);
const float kCubeFaceFirstDepth = 0.99998474f;   // of the unit-square projection's -1..100

PPtr<Material> s_CubeFilterMaterials[kCubeFilterMaterialCount];

void ForgetCubeFilterMaterials(void*)
{
    for (PPtr<Material>& material : s_CubeFilterMaterials)
        material = PPtr<Material>();
}

StaticInitRegistration s_CubeFilterMaterialsCleanup(nullptr, &ForgetCubeFilterMaterials, 0);

// Null when the shader is missing; made on first use, and again once its shader went.
Material* GetCubeFilterMaterial(int32_t index)
{
    Material* cached = s_CubeFilterMaterials[index];
    // The material's own shader, not the error shader it would fall back to (nor made here).
    if (cached != nullptr && static_cast<Shader*>(PPtr<Shader>(cached->GetShaderInstanceID())) != nullptr)
        return cached;
    // A missing shader is not remembered: the lookup runs again on the next call, so a filter
    // starts working once its shader is registered.
    Shader* shader = ScriptMapper::FindShader(kCubeFilterShaderNames[index]);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kCubeFilterHideFlags);
    s_CubeFilterMaterials[index] = PPtr<Material>(material);
    return material;
}

struct CubeFilterNames
{
    CubeFilterNames()
    {
        mainTex.Init("_MainTex");
        texA.Init("_TexA");
        texB.Init("_TexB");
        // Runs parallel to ids: entry i here names the field that ids[i] points to.
        const char* const floats[] = { "_Texel", "_Level", "_Scale", "_Radius", "_value" };
        int32_t* ids[] = { &texel, &level, &scale, &radius, &value };
        for (int i = 0; i < 5; ++i)
        {
            FastPropertyName name;
            name.Init(floats[i]);
            *ids[i] = name.index;
        }
    }
    ShaderTexturePropertyName mainTex, texA, texB;
    int32_t texel, level, scale, radius, value;
};

const CubeFilterNames& CubeFilterPropertyNames()
{
    static const CubeFilterNames s_Names;
    return s_Names;
}

// Corner directions of each face, faces +X, -X, +Y, -Y, +Z, -Z.
const float kCubeFaceCorners[6][4][3] = {
    { { 1, 1, 1 }, { 1, 1, -1 }, { 1, -1, -1 }, { 1, -1, 1 } },
    { { -1, 1, -1 }, { -1, 1, 1 }, { -1, -1, 1 }, { -1, -1, -1 } },
    { { -1, 1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { -1, 1, 1 } },
    { { -1, -1, 1 }, { 1, -1, 1 }, { 1, -1, -1 }, { -1, -1, -1 } },
    { { -1, 1, 1 }, { 1, 1, 1 }, { 1, -1, 1 }, { -1, -1, 1 } },
    { { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, -1 }, { 1, -1, -1 } },
};

// Applies the state's pass from the material's first subshader, then lays the state's own values
// over the material's. DrawCubeFace calls this before each quad, which is when changes to the
// material or the sheet take effect.
void ApplyCubeFilterPass(GfxDevice& device, CubeFilterPassState& state)
{
    SharedMaterialData* data = state.material->EnsurePropertiesUpToDate();
    if (data == nullptr)
        return;
    const Tintrix::RuntimeShader* runtime = data->shader != nullptr ? data->shader->GetRuntime() : nullptr;
    ShaderPassContext* context = GetGlobalShaderPassContext();
    ShaderPassContext fallback;
    if (runtime != nullptr && runtime->GetSubShaderCount() > 0 && state.pass < runtime->GetSubShader(0).GetPassCount())
    {
        if (data->ApplyPass(context != nullptr ? *context : fallback, data->shader, *runtime->GetSubShader(0).GetPass(state.pass), nullptr, nullptr, nullptr) >= 0)
            state.appliedPass = state.pass;
    }
    data->Release();
    if (state.properties != nullptr)
        device.SetShaderPropertiesCopied(*state.properties);
}

// The blur's copy of the source level into the destination's mip for each face in the mask.
void DrawMaskedFaces(GfxDevice& device, CubeFilterPassState& state, RenderTexture* destination, int32_t mip, uint32_t faceMask, float& z)
{
    // z is the caller's running depth. Each drawn face lowers it by 1/65536 and a skipped face
    // leaves it alone, so it carries on from one mip to the next.
    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1u << face)) == 0)
            continue;
        DrawCubeFace(device, state, destination, mip, face, z);
        z -= 1.0f / 65536.0f;
    }
}

// Leaves its material, texture, level and zero radius behind in the shared state, which is why the
// blur sets all of its own values again for each mip.
void CopyLevel(GfxDevice& device, CubeFilterPassState& state, RenderTexture* source, RenderTexture* destination, int32_t mip, float level, uint32_t faceMask, float& z)
{
    state.material = GetCubeFilterMaterial(kCubeCopy);
    state.properties->SetTexture(CubeFilterPropertyNames().mainTex, source);
    state.properties->SetFloat(CubeFilterPropertyNames().level, level, 0);
    state.properties->SetFloat(CubeFilterPropertyNames().radius, 0.0f, 0);   // the copy shares the blur's program
    DrawMaskedFaces(device, state, destination, mip, faceMask, z);
}

// The mip level (of the blurred chain) whose blur matches mip d's roughness d / 6.
float RoughnessLevel(int32_t d, int32_t size)
{
    // For size 128 and d 3, roughness is 0.5, h about 68.6 and k stops at 6, so the level is 5 +
    // 4.6 / 64, about 5.07.
    const float roughness = static_cast<float>(d) / 6.0f;
    const float h = std::pow(roughness, 1.9f) * static_cast<float>(size) * 2.0f;
    if ((size >> d) < 2)
        return 7.0f;
    int32_t k = 0;
    // Finds the power of two that h is measured from, 2^8 at most. For size 128 and d 6, h is 256,
    // k reaches 8 and the level is 7.
    while (k < 8 && std::ldexp(1.0f, k + 1) <= h)
        ++k;
    const float low = std::ldexp(1.0f, k);
    return static_cast<float>(k - 1) + (h - low) / (std::ldexp(1.0f, k + 1) - low);
}
}

void DrawCubeFace(GfxDevice& device, CubeFilterPassState& state, RenderTexture* destination, int32_t mip, int32_t face, float z)
{
    if (face < 0 || face > 5)
        return;
    RenderTexture::SetActive(destination, mip, face, 0);
    ApplyCubeFilterPass(device, state);
    const float(&corners)[4][3] = kCubeFaceCorners[face];
    // (0, 0) c0, (0, 1) c3, (1, 1) c2, (1, 0) c1.
    const float positions[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    // Takes the corners in the order that matches positions: the third vertex, (1, 1), gets corner
    // 2, which on face +X is the direction (1, -1, -1).
    const int32_t cornerOf[4] = { 0, 3, 2, 1 };
    device.ImmediateBegin(kPrimitiveQuads, kCubeFacePositionAndUV);
    for (int32_t i = 0; i < 4; ++i)
    {
        const float* direction = corners[cornerOf[i]];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(positions[i][0], positions[i][1], z);
    }
    device.ImmediateEnd();
}

int32_t BlendCubemap(Texture* a, Texture* b, RenderTexture* destination, float factor)
{
    Material* material = GetCubeFilterMaterial(kCubeBlend);
    if (material == nullptr || !IsGfxDevice())
        return 0;
    // With a material and a device at hand, a null destination returns 1 without drawing.
    if (destination == nullptr)
        return 1;
    GfxDevice& device = GetGfxDevice();
    ShaderPropertySheet properties(kMemTempAlloc);
    properties.SetTexture(CubeFilterPropertyNames().texA, a);
    properties.SetTexture(CubeFilterPropertyNames().texB, b);
    properties.SetFloat(CubeFilterPropertyNames().value, std::clamp(factor, 0.0f, 1.0f), 0);
    {
        DeviceMatricesState savedMatrices(device);
        SetOrthoProjectionUnitSquare(device, -1.0f, 100.0f);
        device.SetWorldMatrix(Matrix4x4f::identity);
        CubeFilterPassState state { material, 0, -1, &properties, &device };
        // Without mips the loop below stops after mip 0. With them, a width of 4 gives mips 0, 1
        // and 2, so 18 quads.
        const bool mips = (destination->GetDescriptor().flags & RenderTextureDescriptor::kFlagMipMap) != 0 && GetGraphicsCaps().hasRenderTextureMips;
        for (int32_t mip = 0; (destination->GetDataWidth() >> mip) > 0; ++mip)
        {
            properties.SetFloat(CubeFilterPropertyNames().level, static_cast<float>(mip), 0);
            // Just inside the near plane: a quad on it is clipped away.
            for (int32_t face = 0; face < 6; ++face)
                DrawCubeFace(device, state, destination, mip, face, kCubeFaceFirstDepth);
            if (!mips)
                break;
        }
        RenderTexture::SetActive(nullptr);
    }
    return 1;
}

uint32_t ConvolveCubemap(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int32_t firstMip, int32_t lastMip, bool finalPass)
{
    // Both materials are fetched before anything is changed, so a missing shader leaves the
    // textures' filter modes and the device state as they were.
    if (a == nullptr || b == nullptr || GetCubeFilterMaterial(kCubeCopy) == nullptr || GetCubeFilterMaterial(kCubeBlur) == nullptr || !IsGfxDevice())
        return 0xFFFFFFFFu;
    GfxDevice& device = GetGfxDevice();
    // Mode 0 is point and 2 trilinear filtering. Below, a goes to 2 only when the mask has face 5,
    // and b only in the final pass.
    a->SetFilterMode(0);
    b->SetFilterMode(0);
    const bool frameBegun = !device.IsInsideFrame();
    if (frameBegun)
        device.BeginFrame();
    ShaderPropertySheet properties(kMemTempAlloc);
    {
        DeviceMatricesState savedMatrices(device);
        SetOrthoProjectionUnitSquare(device, -1.0f, 100.0f);
        device.SetWorldMatrix(Matrix4x4f::identity);
        CubeFilterPassState state { nullptr, 0, -1, &properties, &device };
        const int32_t size = a->GetDataWidth();
        float z = kCubeFaceFirstDepth;
        bool reachedOnePixel = false;
        // For size 1 the body never runs, so reachedOnePixel stays false and the final pass is
        // skipped as well.
        for (int32_t mip = 1; size >= 2 && (size >> mip) >= 1 && mip <= lastMip; ++mip)
        {
            if (mip >= firstMip)
            {
                state.material = GetCubeFilterMaterial(kCubeBlur);
                // The texel size belongs to the mip being written, the level to the one being
                // read: size 8 and mip 1 give 0.25 and 0.
                properties.SetFloat(CubeFilterPropertyNames().texel, 1.0f / static_cast<float>(size >> mip), 0);
                properties.SetFloat(CubeFilterPropertyNames().scale, 1.0f, 0);
                properties.SetFloat(CubeFilterPropertyNames().radius, 3.0f, 0);
                properties.SetFloat(CubeFilterPropertyNames().level, static_cast<float>(mip - 1), 0);
                // Mip 1 goes from a to b, mip 2 from b to a, mip 3 from a to b, so each step reads
                // the level that the step before it wrote.
                const bool odd = (mip & 1) != 0;
                properties.SetTexture(CubeFilterPropertyNames().mainTex, odd ? a : b);
                DrawMaskedFaces(device, state, odd ? b : a, mip, faceMask, z);
            }
            else if (a != b && mip == firstMip - 1 && (mip & 1) != 0 && (flags & 1u) == 0)
            {
                // An even firstMip reads b's level just above it, which this call has not blurred.
                // With firstMip 2, a's mip 1 is copied into b here so that mip 2 has its source.
                CopyLevel(device, state, a, b, mip, static_cast<float>(mip), faceMask, z);
            }
            // Set again on each turn, so it ends up describing the last mip visited: size 8 gives
            // true with lastMip 3 and false with lastMip 2.
            reachedOnePixel = (size >> mip) == 1;
        }
        if (reachedOnePixel && finalPass)
        {
            // Completes b, which so far holds only the odd blurred mips, with the even ones and
            // those below firstMip. It has to come before the next loop, which overwrites a's mips
            // from 1 on.
            for (int32_t mip = 0; (size >> mip) >= 1; ++mip)
                if (mip < firstMip || (mip & 1) == 0)
                    CopyLevel(device, state, a, b, mip, static_cast<float>(mip), faceMask, z);
            // RoughnessLevel returns fractional levels, which trilinear filtering mixes from two
            // mips.
            b->SetFilterMode(2);
            for (int32_t mip = 1; (size >> mip) >= 1; ++mip)
                CopyLevel(device, state, b, a, mip, RoughnessLevel(mip, size), faceMask, z);
        }
        RenderTexture::SetActive(nullptr);
    }
    if ((faceMask & (1u << 5)) != 0)
        a->SetFilterMode(2);
    if (frameBegun)
        device.EndFrame();
    return (faceMask >> 5) & 1u;
}
