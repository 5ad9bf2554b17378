/*
 * Copies what has been rendered so far into temporary textures that later passes sample.
 * ApplyGrabPass takes the texture and copies at once; a render loop instead calls PrepareGrabPass,
 * which reserves the texture and records it in a GrabPassMap, and ApplyNamedGrabPass, which copies
 * when the pass is reached. Both ways share the file's static list of named grabs and its one
 * unnamed texture. A named grab is reused until ReleaseGrabPassTextures or ResetGrabPassTextures
 * empties the list, while an unnamed one is taken anew. A grab name of -1 stands for the unnamed
 * grab, bound as "_GrabTexture".
 */
#include "Runtime/Shaders/Tintrix/GrabPass.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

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
const float kUnitScale[2] = { 1.0f, 1.0f };
const float kZeroOffset[2] = { 0.0f, 0.0f };

// The latest unnamed grab. At most one is held: taking the next one releases it first.
RenderTexture* s_TemporaryGrab = nullptr;
// Named grabs taken so far, one entry per name, because a name is looked up before a new texture
// is added.
dynamic_array<NamedGrab> s_NamedGrabs(kMemShader);

int32_t GrabTextureName()
{
    // A function-local static, so the name is looked up once, on the first call, and not during
    // static initialization.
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

int32_t GrabNameOf(const Pass& pass)
{
    return pass.m_GrabTextureName == -1 ? GrabTextureName() : pass.m_GrabTextureName;
}

int32_t ResolvedGrabName(int32_t grabName)
{
    return grabName == -1 ? GrabTextureName() : grabName;
}
}

GrabPassMap::GrabPassMap(MemLabelId label)
    : m_Label(label)
    , m_Grabs(label)
{
}

GrabPassMap::~GrabPassMap()
{
    // The map owns its records and frees them under the label they were allocated with. The
    // textures belong to the render buffer manager and are not released here.
    for (PreparedGrab* grab : m_Grabs)
        DeleteObjectWithLabel(grab, m_Label);
}

PreparedGrab* GrabPassMap::Find(int32_t name) const
{
    for (PreparedGrab* grab : m_Grabs)
    {
        if (grab->name == name)
            return grab;
    }
    return nullptr;
}

PreparedGrab& GrabPassMap::Add(int32_t name)
{
    // Records are allocated singly and the array holds pointers, so a reference returned earlier
    // stays valid when the array grows.
    PreparedGrab* grab = NewObjectWithLabel<PreparedGrab>(m_Label, m_Label);
    grab->name = name;
    m_Grabs.push_back(grab);
    return *grab;
}

void MakeGrabTextureDesc(const Camera& camera, RenderTextureDescriptor& outDesc, RectInt& outCopyRect)
{
    outDesc = RenderTextureDescriptor();
    outDesc.depthFormat = 0;
    // With an active render texture the grab takes its size, dimension and format and covers it
    // completely; without one, the camera's pixel rectangle and default format are used.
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
        // The device scales a dynamic-scale texture itself: the description keeps the full size.
        outCopyRect = camera.GetPixelRectInt(false);
        outDesc.width = outCopyRect.width;
        outDesc.height = outCopyRect.height;
        outDesc.colorFormat = camera.GetDefaultColorFormat();
        if (camera.GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution)
            outDesc.flags |= RenderTextureDescriptor::kFlagDynamicScale;
    }
    // Colour that is not in the device's HDR format is stored sRGB.
    if (IsGfxDevice() && outDesc.colorFormat != GetGfxDevice().GetDefaultHDRRenderTextureFormat())
        outDesc.flags |= RenderTextureDescriptor::kFlagSRGB;
}

RenderTexture* GrabIntoTemporaryTexture(const Camera& camera, int32_t grabName, bool unnamed, bool copy, bool& outReused)
{
    outReused = false;
    // Only named grabs can be shared. The texture found is returned as it is, without a new copy,
    // so later passes see the contents of the first grab.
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
        // Released before the new request, so the manager may hand the same buffer out again. The
        // pointer is cleared as well, since a failed request returns early and would otherwise
        // leave it pointing at a released buffer.
        buffers.ReleaseTempBuffer(s_TemporaryGrab);
        s_TemporaryGrab = nullptr;
    }
    RenderTexture* texture = buffers.CreateOrReuseTempBuffer(desc);
    if (texture == nullptr)
        return nullptr;
    // Recorded right after it is obtained, so that ReleaseGrabPassTextures gives it back whatever
    // happens afterwards.
    if (unnamed)
        s_TemporaryGrab = texture;
    else
        s_NamedGrabs.push_back({ grabName, texture });

    texture->SetName("GrabPass Temp");
    texture->Create();
    texture->FlipTexelSizeY(!GetGfxDevice().GetInvertProjectionMatrix());
    // PrepareGrabPass passes false here: at that time the scene is not drawn yet, and the pixels
    // are copied in ApplyNamedGrabPass.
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
    const int32_t name = ResolvedGrabName(grabName);
    bool reused = false;
    // Whether the grab is unnamed is judged by the raw argument, because the resolved name no
    // longer shows it.
    RenderTexture* texture = GrabIntoTemporaryTexture(*camera, name, grabName == -1, true, reused);
    if (texture == nullptr)
        return;
    context.properties.SetTextureWithTexelSize(ShaderTexturePropertyName(name), texture, kUnitScale, kZeroOffset);
}

bool PrepareGrabPass(GrabPassMap& grabs, const Pass& pass, const Camera* camera)
{
    const int32_t name = GrabNameOf(pass);
    // One record per name and map: further passes with this name share the first one and need no
    // camera.
    if (grabs.Find(name) != nullptr)
        return true;
    if (camera == nullptr)
        return false;
    const bool unnamed = pass.m_GrabTextureName == -1;
    bool reused = false;
    RenderTexture* texture = GrabIntoTemporaryTexture(*camera, name, unnamed, false, reused);
    if (texture == nullptr)
        return false;
    // A multisampled texture is filled through its resolve surface, if it has one, as that is the
    // surface shaders sample; otherwise the colour surface is the target.
    RenderSurfaceBase* surface = texture->GetDescriptor().samples > 1 && texture->GetResolveSurface() != nullptr ? texture->GetResolveSurface()
                                                                                                              : texture->GetColorSurface();
    if (surface == nullptr)
        return false;

    // No XR display device exists here, so the copy is always the camera's pixel rectangle.
    RectInt rect = camera->GetPixelRectInt(false);
    ClipRectToRenderTexture(*texture, rect.x, rect.y, rect.width, rect.height);
    // Added after all the failure exits, so a record in the map has both a texture and a surface.
    PreparedGrab& grab = grabs.Add(name);
    grab.texture = texture;
    grab.surface = surface;
    grab.rect = rect;
    // A reused named texture counts as filled, so ApplyNamedGrabPass binds it without copying; a
    // new one starts unfilled.
    grab.flags = static_cast<uint8_t>((unnamed ? PreparedGrab::kUnnamed : 0) | (reused ? PreparedGrab::kFilled : 0));
    const ShaderTexturePropertyName property(name);
    grab.sheet.SetTextureWithTexelSize(property, texture, kUnitScale, kZeroOffset);
    // Also set globally, if there is a global context, so the texture can be found outside the
    // context that later applies the pass.
    if (ShaderPassContext* global = GetGlobalShaderPassContext())
        global->properties.CopyTexturePropertyFrom(property, grab.sheet);
    return true;
}

void ApplyNamedGrabPass(int32_t grabName, ShaderPassContext& context, const GrabPassMap& grabs)
{
    const int32_t name = ResolvedGrabName(grabName);
    PreparedGrab* grab = grabs.Find(name);
    if (grab == nullptr || grab->texture == nullptr)
        return;
    // An unnamed grab is copied on each call, to pick up what was drawn since the last one. A
    // named grab is copied the first time, then just bound.
    if ((grab->flags & PreparedGrab::kUnnamed) != 0 || (grab->flags & PreparedGrab::kFilled) == 0)
    {
        GrabIntoRenderSurface(grab->surface, nullptr, grab->rect.x, grab->rect.y, grab->rect.width, grab->rect.height);
        grab->flags |= PreparedGrab::kFilled;
    }
    context.properties.CopyTexturePropertyFrom(ShaderTexturePropertyName(name), grab->sheet);
}

void ReleaseGrabPassTextures()
{
    RenderBufferManager& buffers = GetRenderBufferManager();
    // Gives the textures back before the pointers are dropped; GrabPassMap records made earlier
    // still point at them and must not be applied afterwards.
    buffers.ReleaseTempBuffer(s_TemporaryGrab);
    s_TemporaryGrab = nullptr;
    for (const NamedGrab& grab : s_NamedGrabs)
        buffers.ReleaseTempBuffer(grab.texture);
    s_NamedGrabs.clear_dealloc();
}

// Forgets the textures without giving them back to the buffer manager, which is the difference
// from ReleaseGrabPassTextures.
void ResetGrabPassTextures()
{
    s_TemporaryGrab = nullptr;
    s_NamedGrabs.clear_dealloc();
}
}
