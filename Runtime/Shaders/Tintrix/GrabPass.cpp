#include "Runtime/Shaders/Tintrix/GrabPass.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Tintrix
{
namespace
{
struct NamedGrab
{
    int32_t name;
    RenderTexture* texture;
};

const int32_t kBilinearFilter = 1;

RenderTexture* s_TemporaryGrab = nullptr;
dynamic_array<NamedGrab> s_NamedGrabs(kMemShader);

int32_t GrabTextureName()
{
    static const int32_t name = [] {
        FastPropertyName property;
        property.Init("_GrabTexture");
        return property.index;
    }();
    return name;
}

RenderTexture* FindNamedGrab(int32_t name)
{
    for (const NamedGrab& grab : s_NamedGrabs)
    {
        if (grab.name == name)
            return grab.texture;
    }
    return nullptr;
}
}

void MakeGrabTextureDesc(const Camera& camera, RenderTextureDescriptor& outDesc, RectInt& outCopyRect)
{
    outDesc = RenderTextureDescriptor();
    outDesc.depthFormat = 0;
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        const RenderTextureDescriptor& activeDesc = active->GetDescriptor();
        outDesc.width = activeDesc.width;
        outDesc.height = activeDesc.height;
        outDesc.volumeDepth = activeDesc.volumeDepth;
        outDesc.dimension = activeDesc.dimension;
        outDesc.colorFormat = activeDesc.colorFormat;
        if (active->UsesDynamicScaleOnDevice())
            outDesc.flags |= RenderTextureDescriptor::kFlagDynamicScale;
        outCopyRect = RectInt(0, 0, activeDesc.width, activeDesc.height);
    }
    else
    {
        // Cameras have no dynamic-scale setting, so a camera's grab never follows the scale.
        outCopyRect = camera.GetPixelRectInt(false);
        outDesc.width = outCopyRect.width;
        outDesc.height = outCopyRect.height;
        outDesc.colorFormat = camera.GetDefaultColorFormat();
    }
    // The device's default render-texture format is its back buffer's.
    if (IsGfxDevice() && outDesc.colorFormat != GetGfxDevice().GetDefaultRenderTextureFormat())
        outDesc.flags |= RenderTextureDescriptor::kFlagSRGB;
}

RenderTexture* GrabIntoTemporaryTexture(const Camera& camera, int32_t grabName, bool unnamed, bool copy, bool& outReused)
{
    outReused = false;
    if (!unnamed)
    {
        if (RenderTexture* taken = FindNamedGrab(grabName))
        {
            outReused = true;
            return taken;
        }
    }

    RenderTextureDescriptor desc;
    RectInt copyRect;
    MakeGrabTextureDesc(camera, desc, copyRect);
    RenderBufferManager& buffers = GetRenderBufferManager();
    if (unnamed)
    {
        buffers.ReleaseTempBuffer(s_TemporaryGrab);
        s_TemporaryGrab = nullptr;
    }
    RenderTexture* texture = buffers.CreateOrReuseTempBuffer(desc);
    if (texture == nullptr)
        return nullptr;
    if (unnamed)
        s_TemporaryGrab = texture;
    else
        s_NamedGrabs.push_back({ grabName, texture });

    texture->SetName("GrabPass Temp");
    texture->Create();
    texture->FlipTexelSizeY(!texture->RequiresProjectionFlip());
    if (copy)
        texture->GrabPixels(copyRect.x, copyRect.y, copyRect.width, copyRect.height);
    texture->SetFilterMode(kBilinearFilter);
    return texture;
}

void ApplyGrabPass(int32_t grabName, ShaderPassContext& context)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const bool unnamed = grabName == -1;
    const int32_t name = unnamed ? GrabTextureName() : grabName;
    bool reused = false;
    RenderTexture* texture = GrabIntoTemporaryTexture(*camera, name, unnamed, true, reused);
    if (texture == nullptr)
        return;
    const float scale[2] = { 1.0f, 1.0f };
    const float offset[2] = { 0.0f, 0.0f };
    context.properties.SetTextureWithTexelSize(ShaderTexturePropertyName(name), texture, scale, offset);
}

void ReleaseGrabPassTextures()
{
    RenderBufferManager& buffers = GetRenderBufferManager();
    buffers.ReleaseTempBuffer(s_TemporaryGrab);
    s_TemporaryGrab = nullptr;
    for (const NamedGrab& grab : s_NamedGrabs)
        buffers.ReleaseTempBuffer(grab.texture);
    s_NamedGrabs.clear_dealloc();
}

void ResetGrabPassTextures()
{
    s_TemporaryGrab = nullptr;
    s_NamedGrabs.clear_dealloc();
}
}
