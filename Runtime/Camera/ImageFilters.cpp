#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
const char* const kBlitShaderNames[kBuiltinBlitMaterialCount] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
};
const uint32_t kBuiltinHideFlags = 61;
// A texture whose device texture is larger than its data.
const int32_t kLightmapFormatPaddedTexture = 6;
const int32_t kDimension3D = 3;
const int32_t kDimension2DArray = 5;
const int32_t kDimensionCubeArray = 6;

// Held by id: the materials outlive no scene, but a test or shut-down may destroy them.
PPtr<Material> s_BlitMaterials[kBuiltinBlitMaterialCount];

void ForgetBlitMaterials(void*)
{
    for (PPtr<Material>& material : s_BlitMaterials)
        material = PPtr<Material>();
}

StaticInitRegistration s_BlitMaterialsCleanup(nullptr, &ForgetBlitMaterials, 0);

struct BlitVertex
{
    float position[3];
    float uv[2];
};

MeshVertexFormat& GetBlitVertexFormat()
{
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    layout.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat32, 2};
    return GetMeshVertexFormat(layout);
}

struct BlitNames
{
    BlitNames()
    {
        mainTex.Init("_MainTex");
        const char* cameraTextures[4] = {"_CameraDepthTexture_ST", "_CameraDepthNormalsTexture_ST", "_LastCameraDepthTexture_ST",
            "_LastCameraDepthNormalsTexture_ST"};
        for (int32_t index = 0; index < 4; ++index)
        {
            FastPropertyName name;
            name.Init(cameraTextures[index]);
            cameraTextureST[index] = name.index;
        }
    }

    ShaderTexturePropertyName mainTex;
    int32_t cameraTextureST[4];
};

const BlitNames& GetBlitNames()
{
    static const BlitNames s_Names;
    return s_Names;
}

bool IsMultisampled(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDescriptor().samples > 1;
}

void SetBlitRenderTarget(RenderTexture* destination, int32_t depthSlice, uint32_t flags, int32_t cubeFace)
{
    RenderTexture* active = RenderTexture::GetActive(0);
    if ((flags & ImageFilters::kBlitSetTarget) == 0 && !IsMultisampled(active))
        return;
    uint32_t bindFlags = 0;
    if ((flags & ImageFilters::kBlitBindFlag1) != 0)
        bindFlags |= 1;
    if (IsMultisampled(active))
        bindFlags |= 2;
    RenderTexture* created = RenderTexture::CreateIfNeeded(destination);
    if (created == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceBase* color = device.GetBackBufferColorSurface();
        RenderTexture::SetActiveMRT(1, &color, device.GetBackBufferDepthSurface(), nullptr, 0, cubeFace, 0, bindFlags);
        return;
    }
    const int32_t dimension = created->GetDimension();
    const bool sliced = dimension == kDimension2DArray || dimension == kDimension3D || dimension == kDimensionCubeArray;
    RenderTexture::SetActive(created, 0, cubeFace, sliced ? depthSlice : 0, bindFlags);
}

// Writes the unit quad; false when no vertex memory can be had.
bool WriteBlitQuad(DynamicVBO& vbo, const Texture* source, DynamicVBOChunkHandle& chunk)
{
    float u0 = 0.0f, v0 = 0.0f, width = 1.0f, height = 1.0f;
    bool flipped = false;
    if (source != nullptr)
    {
        if (source->GetLightmapFormat() == kLightmapFormatPaddedTexture && source->GetGPUWidth() > 0 && source->GetGPUHeight() > 0)
        {
            width = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGPUWidth());
            height = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGPUHeight());
        }
        flipped = source->GetTexelSize().y < 0.0f;
    }
    const float vBottom = flipped ? v0 + height : v0;
    const float vTop = flipped ? v0 : v0 + height;
    const float u1 = u0 + width;
    if (!vbo.GetChunk16(sizeof(BlitVertex), 4, 0, kPrimitiveQuads, &chunk) || chunk.vbPtr == nullptr)
        return false;
    BlitVertex* vertices = static_cast<BlitVertex*>(chunk.vbPtr);
    vertices[0] = BlitVertex{{0.0f, 0.0f, 0.1f}, {u0, vBottom}};
    vertices[1] = BlitVertex{{0.0f, 1.0f, 0.1f}, {u0, vTop}};
    vertices[2] = BlitVertex{{1.0f, 1.0f, 0.1f}, {u1, vTop}};
    vertices[3] = BlitVertex{{1.0f, 0.0f, 0.1f}, {u1, vBottom}};
    vbo.ReleaseChunk(chunk, 4, 0);
    return true;
}
}

Material* GetBlitMaterial(int32_t index)
{
    if (index < 0 || index >= kBuiltinBlitMaterialCount)
        return nullptr;
    if (Material* cached = s_BlitMaterials[index])
        return cached;
    Shader* shader = ScriptMapper::FindShader(kBlitShaderNames[index]);
    if (shader == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Unable to blit. Shader is not yet initialized!");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, kBuiltinHideFlags);
    s_BlitMaterials[index] = PPtr<Material>(material);
    return material;
}

void ImageFilters::Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, const Vector2f& scale,
    const Vector2f& offset, uint32_t flags)
{
    if (!IsGfxDevice())
        return;
    if (source == nullptr)
    {
        if (destination == nullptr)
            return;
        RenderTexture* created = RenderTexture::CreateIfNeeded(destination);
        if (created == nullptr)
            return;
        RenderTexture::SetActive(created);
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        const RectInt viewport = camera != nullptr && camera->IsRendering() ? camera->GetPixelRectInt()
            : RectInt(0, 0, created->GetDataWidth(), created->GetDataHeight());
        GetGfxDevice().SetViewport(viewport);
        return;
    }
    if (static_cast<Texture*>(destination) == source)
        return;
    Material* material = GetBlitMaterial(source->IsDepthSampled() ? kBlitCopyDepth : kBlitCopy);
    if (material != nullptr)
        BlitWithMaterial(context, source, destination, depthSlice, *material, -1, flags, -1, scale, offset);
}

void ImageFilters::BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, Material& material,
    int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    SharedMaterialData* data = material.EnsurePropertiesUpToDate();
    if (data == nullptr)
        return;
    if ((flags & kBlitSetMainTex) == 0 && material.HasProperty(GetBlitNames().mainTex.texture))
        flags |= kBlitSetMainTex;
    BlitPasses(context, source, destination, depthSlice, *data, material.GetName(), data->shader, pass, flags, cubeFace, scale, offset);
    data->Release();
}

void ImageFilters::BlitPasses(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice,
    const SharedMaterialData& material, const char* materialName, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace,
    const Vector2f& scale, const Vector2f& offset)
{
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || !IsGfxDevice())
        return;
    const Tintrix::SubShader& subShader = runtime->GetSubShader(0);
    const int32_t passCount = subShader.GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
            materialName != nullptr ? materialName : "", passCount);
        return;
    }

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(false);
    const int32_t savedStereoMode = device.GetSinglePassStereoMode();
    if (savedStereoMode != 0)
        device.SetSinglePassStereo(0);

    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.UpdateViewProjectionMatrix();

    SetBlitRenderTarget(destination, depthSlice, flags, cubeFace);

    ShaderPropertySheet sheet(kMemTempAlloc);
    const BlitNames& names = GetBlitNames();
    if ((flags & kBlitSetMainTex) != 0)
        sheet.SetTextureWithTexelSize(names.mainTex, source, &scale.x, &offset.x);
    // No XR device here: every eye covers the whole target.
    const Vector4f eyeScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    for (int32_t name : names.cameraTextureST)
        sheet.SetVector(name, eyeScaleOffset, 0);

    DynamicVBO* vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (vbo != nullptr && WriteBlitQuad(*vbo, source, chunk))
    {
        VertexDeclaration* declaration = GetBlitVertexFormat().GetVertexDeclaration(device, (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0));
        const int32_t first = pass == -1 ? 0 : pass;
        const int32_t last = pass == -1 ? passCount : pass + 1;
        for (int32_t index = first; index < last; ++index)
        {
            if (material.ApplyPass(context, shader, *subShader.GetPass(index), nullptr, nullptr) < 0)
                continue;
            device.SetShaderPropertiesCopied(sheet);
            vbo->DrawChunk(chunk, declaration, nullptr, 0);
        }
    }

    if (savedStereoMode != 0)
        device.SetSinglePassStereo(savedStereoMode);
    device.SetWireframe(savedWireframe);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.UpdateViewProjectionMatrix();
}
